/*
 * Checks that an image made from a named symbol keeps that name through tinting, resizing and
 * reconfiguring, and that buttons and image views report the name of the image they currently
 * show. Plain bitmaps serve as the contrast, with an empty name.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/images/Image.h"

namespace {

using ui::Image;

TEST(ImageSymbolTest, TheSymbolNameSurvivesEveryDerivedImage) {
    auto heart = Image::systemName("heart.fill", 22, ui::FontWeight::Medium);
    ASSERT_TRUE(heart);
    EXPECT_EQ(heart->symbolName(), "heart.fill");
    EXPECT_EQ(heart->symbolPointSize(), 22);
    EXPECT_EQ(heart->symbolWeight(), ui::FontWeight::Medium);

    const auto tinted = heart->withTintColor(ui::Color::redColor());
    const auto original = heart->withRenderingMode(Image::RenderingMode::AlwaysOriginal);
    const auto resized = heart->resized({40, 40});
    // Built from the tinted copy, not from the first heart, so the checks below also show that a
    // new size and weight keep the tint.
    const auto bigger = tinted->withSymbolConfiguration(30, ui::FontWeight::Bold);
    for (const auto& image : {tinted, original, resized, bigger}) EXPECT_EQ(image->symbolName(), "heart.fill");
    EXPECT_GT(bigger->size().width, heart->size().width);
    EXPECT_EQ(bigger->paletteColor(), ui::Color::redColor());
    EXPECT_EQ(bigger->symbolWeight(), ui::FontWeight::Bold);

    const auto bitmap = Image::fromColor(ui::Color::blueColor(), {2, 2});
    EXPECT_EQ(bitmap->symbolName(), "");
    // A bitmap has no symbol to draw again, so asking for 30 points leaves it at 2 x 2.
    EXPECT_EQ(bitmap->withSymbolConfiguration(30)->size(), bitmap->size());
}

TEST(ImageSymbolTest, ViewsTellWhichSymbolTheyShow) {
    ui::Button like(ui::ButtonType::System);
    like.setImage(Image::systemName("heart"));
    like.setImage(Image::systemName("heart.fill"), ui::ControlState::Selected);
    EXPECT_EQ(like.currentImage()->symbolName(), "heart");
    like.setSelected(true);
    EXPECT_EQ(like.currentImage()->symbolName(), "heart.fill");
    // Read straight after setSelected, with no layout asked for in between, so the inner view must
    // already have the new image.
    EXPECT_EQ(like.imageView().image()->symbolName(), "heart.fill");

    ui::ImageView icon(Image::systemName("gift.fill")->withTintColor(ui::Color::white()));
    EXPECT_EQ(icon.currentImage()->symbolName(), "gift.fill");
}

} // namespace
