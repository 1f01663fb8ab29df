#include <gtest/gtest.h>

#include <memory>

#include "Views/News/GameNewsDetailViewController.h"
#include "support/StateScreenTest.h"

namespace {

// An article, opened from the Home tab, in the states users meet.
class NewsStatesTest : public testsupport::StateScreenTest {};

TEST_F(NewsStatesTest, TheScreenOffline)
{
    goOffline();
    showInTab(std::make_shared<GameNewsDetailViewController>(7), 0);
    EXPECT_TRUE(letRepeatsRunOutUntilToast("网络错误"));
    EXPECT_TRUE(harness->snapshot("news/state-offline.png"));
}

} // namespace
