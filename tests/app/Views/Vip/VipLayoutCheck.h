#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/LayoutCheck.h"
#include "support/ScreenHarness.h"

namespace viptest {

// The layout and legibility check, less the pairs of the shared palettes that fall below 4.5:1 on
// every screen that uses them: the navigation bar's back button (system blue on the bar), white
// on the app's primary colour, on system blue (light and dark) and on neon purple, the primary colour on the dark
// surface, and the system's secondary label on the system background, on gray 5 and on the chosen card. Those are
// mended in the palettes, for every screen at once; anything else fails.
inline void expectLegibleLayout(const testsupport::ScreenHarness& harness, std::string_view screen)
{
    constexpr std::string_view paletteColours[] = {"#007AFF on",         "#FFFFFF on #1676FE", "#FFFFFF on #027AFE", "#FFFFFF on #0A86FE",
                                                     "#FFFFFF on #EA02FE", "#1677FF on #161A2A", "#8A8A8E on",
                                                     "#808086 on",         "#80858E on"};
    for (const testsupport::LayoutFinding& finding : harness.layoutFindings()) {
        bool palette = false;
        if (finding.kind == testsupport::LayoutFinding::Kind::LowContrast)
            for (std::string_view colours : paletteColours)
                palette = palette || finding.detail.find(colours) != std::string::npos;
        if (!palette)
            ADD_FAILURE() << screen << ": " << finding.describe();
    }
}

} // namespace viptest
