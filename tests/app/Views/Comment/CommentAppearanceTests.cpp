#include <gtest/gtest.h>

#include "Navigation/Screens/Community.h"
#include "platform/ui/drawing/Color.h"
#include "support/SampleScreenTest.h"

namespace {

// The family's screens in the light appearance, filled by the sample back end.
class CommentAppearanceTest : public testsupport::SampleScreenTest {};

TEST_F(CommentAppearanceTest, ThePostsCommentsInTheLightAppearance) {
    showTabs(ui::UserInterfaceStyle::Light, 0);
    push(Screens::makeCommentDetail(2001));
    snapshot("comment/light-comments.png");
}

} // namespace
