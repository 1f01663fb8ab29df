#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/drawing/GraphicsContext.h"
#include "platform/ui/views/View.h"

namespace {

// The selected segment's own fill, a few points inside its rounded corner, in either appearance.
TEST(SegmentedControlTests, TheSelectedFillKeepsTheWhiteTitleReadableInTheDark)
{
    struct Case {
        ui::UserInterfaceStyle style;
        ui::PixelBuffer::Rgba fill;
    };
    const Case cases[] = {
        {ui::UserInterfaceStyle::Light, {255, 255, 255, 255}},
        {ui::UserInterfaceStyle::Dark, {0x63, 0x63, 0x66, 255}},
    };
    for (const Case& c : cases) {
        auto control = std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"一", "二"});
        control->setFrame({0, 0, 200, 32});
        control->setSelectedSegmentIndex(0);
        control->setOverrideUserInterfaceStyle(c.style);
        ui::GraphicsContext context(control->bounds().size, 1);
        context.setUserInterfaceStyle(c.style);
        control->draw(context, control->bounds());
        EXPECT_EQ(context.pixels().pixel(6, 16), c.fill) << static_cast<int>(c.style);
    }
}

} // namespace
