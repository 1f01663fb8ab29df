#include <gtest/gtest.h>

#include <memory>

#include "Views/Match/MyMatchesViewController.h"
#include "platform/ui/drawing/Color.h"
#include "support/SampleScreenTest.h"

namespace {

// The family's screens in the light appearance, filled by the sample back end.
class MatchAppearanceTest : public testsupport::SampleScreenTest {};

TEST_F(MatchAppearanceTest, TheFamilyInTheLightAppearance) {
    showTabs(ui::UserInterfaceStyle::Light, 4);
    push(std::make_shared<MyMatchesViewController>());
    snapshot("match/light-my-matches.png");
}

} // namespace
