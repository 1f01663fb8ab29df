#include <gtest/gtest.h>

#include <memory>

#include "Views/Tournament/TournamentListViewController.h"
#include "platform/ui/drawing/Color.h"
#include "support/SampleScreenTest.h"

namespace {

// The family's screens in the light appearance, filled by the sample back end.
class TournamentAppearanceTest : public testsupport::SampleScreenTest {};

TEST_F(TournamentAppearanceTest, TheFamilyInTheLightAppearance) {
    showTabs(ui::UserInterfaceStyle::Light, 2);
    push(std::make_shared<TournamentListViewController>());
    snapshot("tournament/light-tournaments.png");
}

} // namespace
