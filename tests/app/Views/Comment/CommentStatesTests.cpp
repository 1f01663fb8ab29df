#include <gtest/gtest.h>

#include <memory>

#include "Views/Comment/CommentDetailViewController.h"
#include "support/StateScreenTest.h"

namespace {

// A post's comments, opened from the Home tab, in the states users meet.
class CommentStatesTest : public testsupport::StateScreenTest {};

TEST_F(CommentStatesTest, TheScreenOffline)
{
    goOffline();
    showInTab(std::make_shared<CommentDetailViewController>(7), 0);
    EXPECT_TRUE(letRepeatsRunOutUntilToast("网络错误"));
    EXPECT_TRUE(harness->snapshot("comment/state-offline.png"));
}

} // namespace
