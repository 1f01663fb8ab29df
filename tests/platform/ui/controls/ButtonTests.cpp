/*
 * Checks which image and background a button shows in each state, and where it puts its image and
 * title. Both tests run a table over a single button, so a row also checks the change from the
 * state the row before it left.
 */
#include <gtest/gtest.h>

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"

namespace {

using ui::ControlState;

TEST(ButtonTest, ImagesAndBackgroundsFallBackToTheNormalState) {
    ui::Button button(ui::ButtonType::Custom);
    auto normal = ui::Image::fromColor(ui::Color::white(), {10, 10});
    auto selected = ui::Image::fromColor(ui::Color::redColor(), {10, 10});
    auto pressed = ui::Image::fromColor(ui::Color::gray(), {40, 20});
    button.setImage(normal);
    button.setImage(selected, ControlState::Selected);
    // No background is set for the normal state, so rows without highlighting expect null and not
    // some other state's picture.
    button.setBackgroundImage(pressed, ControlState::Highlighted);
    // Image and background are looked up separately. With selected and highlighted both on,
    // nothing is registered for the pair, so the image comes from Selected and the background from
    // Highlighted.
    struct Case {
        bool selected, highlighted, enabled;
        std::shared_ptr<ui::Image> image, background;
    } cases[] = {
        {false, false, true, normal, nullptr},  {false, true, true, normal, pressed},
        {true, false, true, selected, nullptr}, {true, true, true, selected, pressed},
        {false, false, false, normal, nullptr},
    };
    for (const auto& c : cases) {
        button.setSelected(c.selected);
        button.setHighlighted(c.highlighted);
        button.setEnabled(c.enabled);
        EXPECT_EQ(button.currentImage(), c.image);
        EXPECT_EQ(button.imageView().image(), c.image);
        EXPECT_EQ(button.currentBackgroundImage(), c.background);
    }
}

TEST(ButtonTest, ContentAlignmentAndInsetsPlaceTheImageAndTitle) {
    ui::Button button(ui::ButtonType::System);
    button.setTitle("关注");
    button.setImage(ui::Image::fromColor(ui::Color::white(), {20, 20}));
    button.setImagePadding(4);
    button.setContentEdgeInsets({0, 10, 0, 10});
    const ui::Size natural = button.intrinsicContentSize();
    const double titleWidth = button.titleLabel().intrinsicContentSize().width;
    // Image 20, gap 4, the title, and 10 of inset on either side.
    EXPECT_DOUBLE_EQ(natural.width, 20 + 4 + titleWidth + 20);
    button.setFrame({0, 0, 200, 44});
    // natural.width - 20 is the content without its insets. With a title 36 wide it is 60, so the
    // image starts at 10, at (200 - 60) / 2 = 70, or at 190 - 60 = 130. The title follows 24
    // later, past the image and the gap.
    struct Case {
        ui::ContentHorizontalAlignment alignment;
        double imageX;
    } cases[] = {
        {ui::ContentHorizontalAlignment::Left, 10},
        {ui::ContentHorizontalAlignment::Center, (200 - (natural.width - 20)) / 2},
        {ui::ContentHorizontalAlignment::Right, 190 - (natural.width - 20)},
    };
    for (const auto& c : cases) {
        button.setContentHorizontalAlignment(c.alignment);
        EXPECT_NEAR(button.imageRect().minX(), c.imageX, 1e-9);
        EXPECT_NEAR(button.titleRect().minX(), c.imageX + 24, 1e-9);
    }
}

} // namespace
