#include <gtest/gtest.h>

#include "Navigation/Screens/Community.h"
#include "platform/ui/drawing/Color.h"
#include "support/SampleScreenTest.h"

namespace {

// The family's screens in the light appearance, filled by the sample back end.
class PostAppearanceTest : public testsupport::SampleScreenTest {};

TEST_F(PostAppearanceTest, APostAndTheComposerInTheLightAppearance) {
    showTabs(ui::UserInterfaceStyle::Light, 0);
    push(Screens::makePostDetail(2001));
    snapshot("post/light-post.png");
    popToRoot();
    push(Screens::makePostEditor());
    snapshot("post/light-editor.png");
}

} // namespace
