/*
 * Checks that symbol names resolve to images and that the drawn glyphs have ink and the right
 * colour. Each drawing test looks an image up by name, draws it into a GraphicsContext and judges
 * the pixels read back. One test walks the bundled table itself, so an entry added there is
 * covered without a change here.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>

#include "platform/ui/drawing/GraphicsContext.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/images/SymbolImage.h"
#include "platform/ui/views/View.h"

using ui::Color;
using ui::Image;

namespace {

// Alpha above 100 of 255 counts as ink, so faint edge pixels alone do not make a drawing pass.
int inkedPixels(const ui::PixelBuffer& pixels) {
    int n = 0;
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x) n += pixels.pixel(x, y).a > 100;
    return n;
}

TEST(SymbolImageTest, UnknownNamesGiveNoImage) {
    for (const char* name : {"no.such.symbol", "", "heart.fill.extra", "HEART.FILL"})
        EXPECT_EQ(Image::systemName(name), nullptr) << name;
    // Without a name that resolves, a lookup returning null for everything would pass this test.
    EXPECT_NE(Image::systemName("heart.fill"), nullptr);
}

TEST(SymbolImageTest, EveryTableEntryDrawsAGlyph) {
    std::ifstream in(Image::resourcesDirectory() / "SymbolMap.json");
    ASSERT_TRUE(in) << "the bundle holds the symbol table";
    const auto table = nlohmann::json::parse(in);
    ASSERT_GT(table.size(), 100u);
    for (const auto& [name, entry] : table.items()) {
        auto symbol = Image::systemName(name, 20);
        ASSERT_TRUE(symbol) << name;
        ui::GraphicsContext context(symbol->size(), 2);
        context.drawImage(*symbol, ui::Rect({0, 0}, symbol->size()), ui::ContentMode::ScaleToFill, Color::black());
        EXPECT_GT(inkedPixels(context.pixels()), 20) << name << " (" << entry["glyph"] << ") draws nothing";
    }
}

TEST(SymbolImageTest, SymbolDrawsInItsTintOrPaletteColour) {
    auto heart = Image::systemName("heart.fill", 24, ui::FontWeight::Bold);
    ASSERT_TRUE(heart);
    EXPECT_TRUE(heart->isSymbol());
    EXPECT_TRUE(heart->isTemplate());
    EXPECT_NEAR(heart->size().width, 24 * 1.2, 1);

    // A tint set with withTintColor beats the one given to drawImage, so blue wins over red; with
    // neither, the glyph is black.
    struct Case {
        std::shared_ptr<Image> image;
        std::optional<Color> tint;
        ui::PixelBuffer::Rgba expected;
    } cases[] = {
        {heart, Color(1, 0, 0), {255, 0, 0, 255}},
        {heart->withTintColor(Color(0, 0, 1)), Color(1, 0, 0), {0, 0, 255, 255}},
        {heart, std::nullopt, {0, 0, 0, 255}},
    };
    for (const auto& c : cases) {
        ui::GraphicsContext context(ui::Size{40, 40}, 3);
        context.drawImage(*c.image, ui::Rect(0, 0, 40, 40), ui::ContentMode::ScaleAspectFit, c.tint);
        // At scale 3 the 40-point canvas is 120 pixels wide, so (60, 60) is its centre.
        const auto pixels = context.pixels();
        // The heart's middle is solid.
        EXPECT_EQ(pixels.pixel(60, 60), c.expected);
        EXPECT_EQ(pixels.pixel(1, 1).a, 0) << "the box around the glyph stays clear";
    }
}

} // namespace
