"""One module per family of API paths; each registers its handlers with `backend.router.route`.

Every module in this folder is imported at start-up, in name order. A module may define
`setup(store, options)`, called once after the state is seeded (to draw media, start timers...).
"""

import importlib
import pkgutil


def load_all():
    """Imports every family module; returns them in name order."""
    modules = []
    for info in sorted(pkgutil.iter_modules(__path__), key=lambda i: i.name):
        modules.append(importlib.import_module(f"{__name__}.{info.name}"))
    return modules
