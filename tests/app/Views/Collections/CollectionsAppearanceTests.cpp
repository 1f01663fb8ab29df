#include <gtest/gtest.h>

#include "Navigation/Screens/Community.h"
#include "platform/ui/drawing/Color.h"
#include "support/SampleScreenTest.h"

namespace {

// The family's screens in the light appearance, filled by the sample back end.
class CollectionsAppearanceTest : public testsupport::SampleScreenTest {};

TEST_F(CollectionsAppearanceTest, TheCollectionsInTheLightAppearance) {
    showTabs(ui::UserInterfaceStyle::Light, 4);
    push(Screens::makeCollections());
    snapshot("collections/light-collections.png");
}

} // namespace
