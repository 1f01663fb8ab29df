#include <gtest/gtest.h>

#include "Navigation/Screens/Community.h"
#include "platform/ui/drawing/Color.h"
#include "support/SampleScreenTest.h"

namespace {

// The family's screens in the light appearance, filled by the sample back end.
class TopicAppearanceTest : public testsupport::SampleScreenTest {};

TEST_F(TopicAppearanceTest, ATopicInTheLightAppearance) {
    showTabs(ui::UserInterfaceStyle::Light, 1);
    push(Screens::makeTopicDetail(301));
    snapshot("topic/light-topic.png");
}

} // namespace
