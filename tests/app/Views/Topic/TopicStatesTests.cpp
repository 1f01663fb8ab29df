#include <gtest/gtest.h>

#include <memory>

#include "Views/Topic/TopicDetailViewController.h"
#include "support/StateScreenTest.h"

namespace {

// A topic, opened from the Home tab, in the states users meet.
class TopicStatesTest : public testsupport::StateScreenTest {};

TEST_F(TopicStatesTest, TheScreenOffline)
{
    goOffline();
    showInTab(std::make_shared<TopicDetailViewController>(7), 0);
    EXPECT_TRUE(letRepeatsRunOutUntilToast("网络错误"));
    EXPECT_TRUE(harness->snapshot("topic/state-offline.png"));
}

} // namespace
