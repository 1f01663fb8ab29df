/*
 * Pins the stock wording of two string tables: texts meant to match must stay identical, and those
 * worded differently must keep their difference.
 */
#include <gtest/gtest.h>

#include <string>

#include "Constants/EmptyStateStrings.h"
#include "Constants/ToastMessages.h"

TEST(StockTextsTest, WordingThatDiffersOnPurpose) {
    EXPECT_STREQ(EmptyStateStrings::networkError, "网络异常，请检查网络后重试");
    EXPECT_STREQ(ToastMessages::networkError, "网络异常，请检查网络");
    // Compared with each other, not with a literal, so the pair may be reworded together but never
    // apart.
    EXPECT_STREQ(EmptyStateStrings::serverError, ToastMessages::serverError);
    EXPECT_STREQ(EmptyStateStrings::timeoutError, ToastMessages::timeoutError);

    EXPECT_STREQ(ToastMessages::logoutSuccess, "退出登录");
    EXPECT_STREQ(ToastMessages::contentReported, "举报成功");
    EXPECT_STREQ(ToastMessages::giftNotStarted, "活动尚未开始");

    EXPECT_EQ(std::string(ToastMessages::loading), "加载中...") << "three full stops, not an ellipsis";
    EXPECT_EQ(std::string(ToastMessages::loadingMore), "加载更多...");
    EXPECT_NE(std::string(EmptyStateStrings::noPosts).find("，"), std::string::npos) << "full-width comma";
}
