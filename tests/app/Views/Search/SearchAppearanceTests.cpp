#include <gtest/gtest.h>

#include "Navigation/Screens/Home.h"
#include "platform/ui/drawing/Color.h"
#include "support/SampleScreenTest.h"

namespace {

// The family's screens in the light appearance, filled by the sample back end.
class SearchAppearanceTest : public testsupport::SampleScreenTest {};

TEST_F(SearchAppearanceTest, ResultsInTheLightAppearance) {
    showTabs(ui::UserInterfaceStyle::Light, 0);
    push(Screens::makeSearch("王者"));
    snapshot("search/light-results.png");
}

} // namespace
