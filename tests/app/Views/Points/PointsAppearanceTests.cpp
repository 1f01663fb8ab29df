/*
 * Takes snapshots of the points screen and the mall in the light appearance, filled by the sample
 * back end. For the mall it first goes through each product card and checks for a loaded picture,
 * so cards with mere symbols cannot pass.
 */
#include <gtest/gtest.h>

#include "Navigation/Screens/Points.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/drawing/Color.h"
#include "platform/ui/lists/CollectionView.h"
#include "support/SampleBackend.h"
#include "support/SampleScreenTest.h"

namespace {

// The family's screens in the light appearance, filled by the sample back end.
class PointsAppearanceTest : public testsupport::SampleScreenTest {};

TEST_F(PointsAppearanceTest, TheFamilyInTheLightAppearance) {
    showTabs(ui::UserInterfaceStyle::Light, 4);
    push(Screens::makePoints());
    snapshot("points/light-points.png");
}

TEST_F(PointsAppearanceTest, TheMallShowsThePicturesTheBackEndServes) {
    showTabs(ui::UserInterfaceStyle::Light, 4);
    push(Screens::makePointsMall());
    auto* grid = harness->find<ui::CollectionView>();
    ASSERT_TRUE(grid);
    const int products = grid->numberOfItems(0);
    // An empty grid would skip the loop and pass without looking at one picture.
    ASSERT_GT(products, 0);
    for (int item = 0; item < products; ++item) {
        SCOPED_TRACE(item);
        auto cell = grid->cellForItemAt({0, item});
        ASSERT_TRUE(cell);
        auto* picture =
            harness->find<ui::ImageView>([&cell](const ui::ImageView& v) { return v.isDescendant(cell.get()); });
        ASSERT_TRUE(picture);
        EXPECT_TRUE(picture->image() && testsupport::ScreenHarness::symbolName(*picture).empty())
            << "the product's own picture, not the symbol";
    }
    // Ties the pictures to the back end's own media route, so pictures from elsewhere would not
    // do.
    EXPECT_TRUE(backend->sawRequest("GET /media/pictures/"));
    snapshot("points/light-mall.png");
}

} // namespace
