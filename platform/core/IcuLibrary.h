#pragma once

namespace core {

class OnDemandLibraries;

// ICU (its common and internationalisation libraries, which bring its data), opened when text,
// dates or numbers first need what only ICU knows (IcuEntryPoints.h), not linked: start-up maps
// none of it, while the first frame needs none of it.
OnDemandLibraries& icuLibrary();

} // namespace core
