#include <gtest/gtest.h>

#include <memory>

#include "Views/GameRecord/GameRecordDetailViewController.h"
#include "platform/ui/drawing/Color.h"
#include "support/SampleScreenTest.h"

namespace {

// The family's screens in the light appearance, filled by the sample back end.
class GameRecordAppearanceTest : public testsupport::SampleScreenTest {};

TEST_F(GameRecordAppearanceTest, AGameRecordInTheLightAppearance) {
    showTabs(ui::UserInterfaceStyle::Light, 2);
    push(std::make_shared<GameRecordDetailViewController>(1));
    snapshot("gamerecord/light-record.png");
}

} // namespace
