#pragma once

#include "Navigation/PlaceholderViewController.h"

// Screens not built yet, each under the class name the finished screen will have, so that
// navigation already opens them by it. A placeholder takes whatever its finished screen's
// constructor will take, keeps the texts among it (openedWith) and shows only its title. Tests find
// such a screen by its title or through Screens, never by its class name, so finishing one breaks
// no other feature's test.
//
// When a screen is finished, its line goes from here and its own header is included by
// Screens.cpp instead. One line per screen, in no particular order.
#define ORV_PLACEHOLDER_SCREEN(ClassName, screenTitle)                                                                 \
    class ClassName final : public PlaceholderViewController {                                                         \
    public:                                                                                                            \
        template <class... Arguments>                                                                                  \
        explicit ClassName(Arguments&&... arguments) : PlaceholderViewController(screenTitle) {                        \
            (keepText(arguments), ...);                                                                                \
        }                                                                                                              \
    }
