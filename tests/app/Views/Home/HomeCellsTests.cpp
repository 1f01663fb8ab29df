/*
 * Shows a banner cell and a quick entry cell on their own, outside the Home screen, and checks
 * which symbol and text they draw. Each test configures one cell several times over, as a reusing
 * list would, so a value left from the previous configuration would be noticed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Constants/AppColors.h"
#include "Models/BannerModels.h"
#include "Views/Home/BannerCell.h"
#include "Views/Home/QuickEntryCell.h"
#include "platform/ui/controls/ImageView.h"
#include "support/FeedScreenTest.h"

namespace {

using HomeScreen::BannerCell;
using HomeScreen::QuickEntryCell;
using testsupport::ScreenHarness;

class HomeCellsTest : public testsupport::FeedScreenTest {
protected:
    // Reads the first image view that holds an image. An empty string means that no image is set
    // at all, which is how the unknown symbol is recognised below.
    std::string shownSymbol() const {
        auto* image = harness->find<ui::ImageView>([](const ui::ImageView& v) { return v.image() != nullptr; });
        return image ? ScreenHarness::symbolName(*image) : std::string();
    }
};

TEST_F(HomeCellsTest, BannersShowASymbolWhateverTheirAddress) {
    auto cell = std::make_shared<BannerCell>(ui::Rect{{0, 0}, {358, 160}});
    harness->show(cell);
    struct Case {
        const char* title;
        const char* imageUrl;
    };
    // A banner with an address and one without must look alike: the address does not change the
    // symbol drawn.
    for (const Case& c : {Case{"有图", "http://127.0.0.1/banner.png"}, Case{"无图", ""}}) {
        SCOPED_TRACE(c.title);
        BannerAdItem banner;
        banner.title = c.title;
        banner.imageUrl = c.imageUrl;
        cell->configure(banner);
        harness->layout();
        EXPECT_TRUE(harness->findByText(c.title));
        EXPECT_EQ(shownSymbol(), "photo.fill");
    }
    cell->configurePlaceholder();
    harness->layout();
    EXPECT_TRUE(harness->findByText(BannerCell::placeholderTitle));
    EXPECT_EQ(shownSymbol(), "gamecontroller.fill");
    // The symbol is drawn whole in the middle of the banner, not blown up and cropped to fill it.
    auto* picture = harness->find<ui::ImageView>([](const ui::ImageView& v) { return v.image() != nullptr; });
    ASSERT_TRUE(picture);
    // Center draws the image at its own size, so both checks are needed: the mode rules out
    // stretching, and the height limit keeps the symbol to half of its view at most.
    EXPECT_EQ(picture->contentMode(), ui::ContentMode::Center);
    EXPECT_LE(picture->image()->size().height, picture->bounds().size.height / 2);
}

TEST_F(HomeCellsTest, AnEntryWithAnUnknownSymbolKeepsItsTile) {
    auto cell = std::make_shared<QuickEntryCell>(ui::Rect{{0, 0}, {64, 80}});
    harness->show(cell);
    // A known symbol goes first on purpose. The second configuration then has an image to clear,
    // and a cell that merely ignored the unknown name would still show the calendar.
    cell->configure("签到", "calendar.badge.checkmark", AppColors::accentGreen());
    harness->layout();
    EXPECT_EQ(shownSymbol(), "calendar.badge.checkmark");
    cell->configure("未知", "no.such.symbol", AppColors::primary());
    harness->layout();
    EXPECT_TRUE(harness->findByText("未知"));
    EXPECT_EQ(shownSymbol(), "") << "the icon is left empty";
    // The tile is recognised by its height of exactly 56, so a change of the tile's size has to be
    // made here too.
    auto* tile = harness->find<ui::View>([](const ui::View& v) { return v.frame().height() == 56; });
    ASSERT_TRUE(tile) << "the 56-point tile stays";
}

} // namespace
