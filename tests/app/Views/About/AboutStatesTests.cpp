#include <gtest/gtest.h>

#include <memory>

#include "Views/About/AboutViewController.h"
#include "platform/ui/lists/ScrollView.h"
#include "support/StateScreenTest.h"
#include "support/StateSnapshots.h"

namespace {

using testsupport::snapshotState;

// The About page, opened from the settings under the Me tab. It asks nothing of the network, so
// no state of it depends on one: what users meet is the page from top to end, in either appearance.
class AboutStatesTest : public testsupport::StateScreenTest {};

TEST_F(AboutStatesTest, ThePageFromTopToEndInBothAppearances) {
    goOffline();
    showInTab(std::make_shared<AboutViewController>(), 4);
    harness->layout();
    EXPECT_TRUE(harness->shows("应用信息")) << "the page needs no network";
    EXPECT_TRUE(snapshotState(*harness, "about/top", true));

    auto* scroll = harness->find<ui::ScrollView>();
    ASSERT_TRUE(scroll);
    scrollToEnd(*scroll);
    EXPECT_TRUE(harness->shows("许可证"));
    EXPECT_TRUE(harness->findContainingText("版权所有 保留一切权利"));
    EXPECT_TRUE(snapshotState(*harness, "about/end", true));
    EXPECT_TRUE(harness->toastTexts().empty());
}

} // namespace
