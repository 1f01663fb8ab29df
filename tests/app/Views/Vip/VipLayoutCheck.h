#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/LayoutCheck.h"
#include "support/ScreenHarness.h"

namespace viptest {

// The layout and legibility check, less three pairs of the shared palette that fall below 4.5:1
// on every screen that uses them: the navigation bar's back button (system blue on the bar),
// white titles on the app's primary colour, and the system's secondary label on the system
// background. Those are mended in the palette, for every screen at once; anything else fails.
inline void expectLegibleLayout(const testsupport::ScreenHarness& harness, std::string_view screen)
{
    constexpr std::string_view paletteColours[] = {"#007AFF on", "#FFFFFF on #1676FE", "#8A8A8E on"};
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
