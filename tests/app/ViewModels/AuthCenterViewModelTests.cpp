/*
 * Checks the authentication centre view model: which level counts as current, the status texts,
 * parallel loading and the sending of applications. The mock back end supplies applications, the
 * model derives the level from the list it has stored, and callbacks land in a shared log. Where
 * two requests run at once the log is checked by counting entries, elsewhere by exact order.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "ViewModels/AuthCenterViewModel.h"
#include "ViewModelTest.h"

namespace {

using nlohmann::json;
using viewmodeltest::MockReply;

// Varies just the fields that decide the current level; the id, user and creation time are the
// same throughout, so they cannot explain a difference between cases.
json application(const char* type, int status, const char* updatedAt) {
    return {{"id", 1},
            {"user_id", 9},
            {"auth_type", type},
            {"status", status},
            {"created_at", "2026-01-01 10:00:00"},
            {"updated_at", updatedAt}};
}

class AuthCenterViewModelTest : public viewmodeltest::ViewModelTest<AuthCenterViewModel> {};

TEST_F(AuthCenterViewModelTest, CurrentLevelIsTheApprovedOneUpdatedLast) {
    struct Case {
        const char* name;
        // Served as the reply in this order, which matters when update times are equal.
        json applications;
        AuthType current;
    };
    // Status 2 is the approved one. The latest approved entry is picked first and its type read
    // afterwards: approved "purple" from January followed by approved "none" from February gives
    // `none`, with no fall back to purple. In the mixed case yellow wins although the four blue
    // entries are newer, because none of those is approved.
    const Case cases[] = {
        {"none", json::array(), AuthType::none},
        {"later approved wins whatever the order",
         json::array({application("red", 2, "2026-03-01 00:00:00"), application("gold", 2, "2026-04-01 00:00:00")}),
         AuthType::gold},
        {"pending, reviewing, rejected and frozen never count",
         json::array({application("blue", 0, "2026-05-01 00:00:00"), application("blue", 1, "2026-05-01 00:00:00"),
                      application("blue", 3, "2026-05-01 00:00:00"), application("blue", 4, "2026-05-01 00:00:00"),
                      application("yellow", 2, "2026-01-01 00:00:00")}),
         AuthType::yellow},
        {"letter case ignored", json::array({application("GOLD", 2, "2026-01-01 00:00:00")}), AuthType::gold},
        {"latest names no level",
         json::array({application("purple", 2, "2026-01-01 00:00:00"), application("none", 2, "2026-02-01 00:00:00")}),
         AuthType::none},
        {"equal times keep the earlier in the reply",
         json::array({application("red", 2, "2026-01-01 00:00:00"), application("blue", 2, "2026-01-01 00:00:00")}),
         AuthType::red},
        {"unknown status code is pending", json::array({application("red", 7, "2026-01-01 00:00:00")}), AuthType::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One model serves all the cases, so the log is emptied here, and the size check below
        // shows that a load replaces the earlier list.
        log.clear();
        backend().on("GET", "/auth-center/applications", MockReply::envelope(c.applications));
        model->loadApplications();
        ASSERT_TRUE(waitForLog(2)) << testing::PrintToString(log);
        EXPECT_EQ(log, (std::vector<std::string>{"success", "update"}));
        EXPECT_EQ(model->currentAuth(), c.current);
        EXPECT_EQ(model->applications.size(), c.applications.size());
    }
    // The order is part of the check, since vectors compare element by element.
    EXPECT_EQ(
        AuthCenterViewModel::availableAuthTypes(),
        (std::vector<AuthType>{AuthType::yellow, AuthType::gold, AuthType::purple, AuthType::red, AuthType::blue}));
}

TEST_F(AuthCenterViewModelTest, StatusTextsByCode) {
    struct Case {
        int status;
        std::optional<std::string> own;
        const char* text;
    };
    // The first row carries its own text "x" and still expects the text for code 0, so an item's
    // own text does not override that code. A code outside 0 to 4 without a text gets the
    // fallback.
    const Case cases[] = {{0, "x", "待审核"}, {1, {}, "审核中"},       {2, {}, "已通过"},
                          {3, {}, "已驳回"},  {4, "已冻结", "已冻结"}, {9, {}, "未知状态"}};
    for (const Case& c : cases) {
        AuthApplicationItem item;
        item.status = c.status;
        item.statusText = c.own;
        EXPECT_EQ(AuthCenterViewModel::statusText(item), c.text) << c.status;
    }
}

TEST_F(AuthCenterViewModelTest, LoadsRunSideBySideAndAFailureKeepsItsList) {
    backend().on("GET", "/auth-center/levels", MockReply::envelope(nullptr, 500, "等级加载失败"));
    backend().on("GET", "/auth-center/applications",
                 MockReply::envelope(json::array({application("gold", 2, "2026-01-01 00:00:00")})));
    model->loadData();
    // Three entries: the error from the levels, and "success" and "update" from the applications.
    // The two replies may come in either order, so the checks below count entries and do not
    // compare a sequence.
    ASSERT_TRUE(waitForLog(3)) << testing::PrintToString(log);
    EXPECT_EQ(std::count(log.begin(), log.end(), "error 等级加载失败"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "success"), 1);
    EXPECT_TRUE(model->authLevels.empty());
    // The level comes from the applications, which were stored although the levels request failed.
    EXPECT_EQ(model->currentAuth(), AuthType::gold);
}

TEST_F(AuthCenterViewModelTest, OneApplicationAtATimeWithItsOutcome) {
    std::vector<bool> answers;
    // Records the result and, separately, its place among the model's callbacks.
    auto answer = [&](bool ok) {
        answers.push_back(ok);
        log.push_back("answered");
    };
    // Two replies for three calls: the refusal goes to the first call and the acceptance to the
    // third, as the second never reaches the back end.
    backend().on("POST", "/auth-center/apply",
                 std::vector<MockReply>{MockReply::envelope(nullptr, 400, "已有审核中的申请"),
                                        MockReply::envelope(application("gold", 0, "2026-01-01 00:00:00"))});
    model->applyForAuth("gold", {{"description", "材料"}}, answer);
    model->applyForAuth("gold", {{"description", "材料"}}, answer);
    ASSERT_TRUE(waitForLog(4)) << testing::PrintToString(log);
    // A single "answered" for two calls: the ignored one does not run its completion either.
    EXPECT_EQ(log, (std::vector<std::string>{"loading", "answered", "loaded", "error 已有审核中的申请"}));
    EXPECT_EQ(backend().requests("POST", "/auth-center/apply").size(), 1u) << "the second tap sent nothing";

    log.clear();
    // Goes out because the refusal ended the first application; a failure does not leave the model
    // blocked.
    model->applyForAuth("gold", {{"description", "材料"}, {"auth_type", "red"}}, answer);
    ASSERT_TRUE(waitForLog(5)) << testing::PrintToString(log);
    EXPECT_EQ(log, (std::vector<std::string>{"loading", "answered", "loaded", "success", "update"}));
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
    // The reply does contain an application, but the model leaves its list as it was, so a caller
    // has to load to see it.
    EXPECT_TRUE(model->applications.empty()) << "the new application is not listed";
    const auto sent = backend().requests("POST", "/auth-center/apply");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].json(), (json{{"auth_type", "gold"}, {"description", "材料"}}));
    EXPECT_EQ(sent[1].json()["auth_type"], "red") << "a material named auth_type replaces the level";
}

} // namespace
