/*
 * Drives the VIP view model against a loopback back end and checks the order of its callbacks, the
 * member a load writes and which of two competing status replies counts. A test scripts a reply
 * with backend().on, starts a request on the model, runs the loop until the fixture's log is long
 * enough and then compares log and model. Replies are handled while the loop runs, so the wait has
 * to come before the checks. Where two requests overlap, gates hold the replies so that the test,
 * not timing, picks the order.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "ViewModels/VipViewModel.h"
#include "ViewModelTest.h"

namespace {

using nlohmann::json;
using viewmodeltest::MockReply;

// The two day counts are fixed because no test here reads them; level and is_vip are what the
// cases vary.
json status(int level, bool isVip = true) {
    return {{"is_vip", isVip}, {"level", level}, {"total_days", 30}, {"remaining_days", 12}};
}

json balance(double amount, int points) {
    return {{"balance", amount}, {"points", points}, {"total_recharge", 0}, {"total_spent", 0}};
}

class VipViewModelTest : public viewmodeltest::ViewModelTest<VipViewModel> {};

// The title follows the level even when is_vip is false: level 2 with false still gives "黄金会员".
// Levels outside 1 to 5, such as 6 and -1, fall back to the title shown with no status.
TEST_F(VipViewModelTest, LevelTitlesByLevelOnly) {
    EXPECT_EQ(model->levelTitle(), "普通用户") << "no status";
    struct Case {
        int level;
        bool isVip;
        const char* title;
    };
    const Case cases[] = {{0, true, "普通用户"}, {1, true, "白银会员"}, {2, false, "黄金会员"}, {3, true, "钻石会员"},
                          {4, true, "星耀会员"}, {5, true, "至尊会员"}, {6, true, "普通用户"},  {-1, true, "普通用户"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        backend().on("GET", "/vip/status", MockReply::envelope(status(c.level, c.isVip)));
        log.clear();
        model->loadVipStatus();
        // A status load reports no loading, so its whole run is two lines; clearing the log before
        // the call keeps the count per case.
        ASSERT_TRUE(waitForLog(2)) << testing::PrintToString(log);
        EXPECT_EQ(log, (std::vector<std::string>{"success", "update"}));
        EXPECT_EQ(model->levelTitle(), c.title);
    }
}

TEST_F(VipViewModelTest, LoadsReplaceTheirOwnMemberAndFailuresKeepIt) {
    backend().on(
        "GET", "/vip/packages",
        MockReply::envelope(json::array(
            {{{"id", 1}, {"name", "月卡"}, {"level", 1}, {"price", 30}, {"duration_days", 30}, {"points_bonus", 0}}})));
    model->loadPackages();
    ASSERT_TRUE(waitForLog(4)) << testing::PrintToString(log);
    EXPECT_EQ(log, (std::vector<std::string>{"loading", "loaded", "success", "update"}));
    ASSERT_EQ(model->packages.size(), 1u);

    log.clear();
    // The same path is scripted again, so the next load meets the failure while the model still
    // holds the package from the first one.
    backend().on("GET", "/vip/packages", MockReply::envelope(nullptr, 500, "维护中"));
    model->loadPackages();
    ASSERT_TRUE(waitForLog(3)) << testing::PrintToString(log);
    EXPECT_EQ(log, (std::vector<std::string>{"loading", "loaded", "error 维护中"}));
    EXPECT_EQ(model->packages.size(), 1u) << "a failure keeps the list";

    log.clear();
    backend().on("GET", "/user/balance", MockReply::envelope(balance(12.5, 300)));
    backend().on("GET", "/vip/benefits",
                 MockReply::envelope(json::array(
                     {{{"id", 2}, {"name", "专属标识"}, {"description", "d"}, {"icon", "star"}, {"min_level", 1}}})));
    model->loadBalance();
    model->loadBenefits();
    // Four lines cover both loads, which are out together. Their replies may come in either order,
    // so the count is waited for and the text is not compared.
    ASSERT_TRUE(waitForLog(4)) << testing::PrintToString(log);
    ASSERT_TRUE(model->balance);
    EXPECT_EQ(model->balance->points, 300);
    EXPECT_EQ(model->benefits.size(), 1u);
    EXPECT_FALSE(model->vipStatus) << "each load writes only its own member";

    log.clear();
    model->selectPackage(42);
    ASSERT_TRUE(waitForLog(1)) << testing::PrintToString(log);
    EXPECT_EQ(log, (std::vector<std::string>{"update"}));
    EXPECT_EQ(model->selectedPackageId, 42) << "kept though no package has that id";
}

// The completion runs between "loading" and "loaded", before success or error is reported. The
// cases share one model, so the status carries over: level 3, then level 2, then a failure that
// leaves level 2 and its title.
TEST_F(VipViewModelTest, SubscriptionAnswersBeforeTheCallbacksAndKeepsTheBalance) {
    backend().on("GET", "/user/balance", MockReply::envelope(balance(100.0, 5)));
    // A known balance of 100.0 is loaded first, so that the loop below can tell whether a
    // subscription touches it.
    model->loadBalance();
    ASSERT_TRUE(waitForLog(2)) << testing::PrintToString(log);

    struct Case {
        const char* name;
        MockReply reply;
        bool withCompletion;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"success", MockReply::envelope(status(3)), true, {"loading", "answer yes", "loaded", "success", "update"}},
        {"success without a completion",
         MockReply::envelope(status(2, false)),
         false,
         {"loading", "loaded", "success", "update"}},
        {"failure",
         MockReply::envelope(nullptr, 400, "余额不足，请先充值"),
         true,
         {"loading", "answer no", "loaded", "error 余额不足，请先充值"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        backend().on("POST", "/vip/subscribe", c.reply);
        // Stays empty when the case wants no completion. Calling an empty std::function throws, so
        // the view model has to test it before answering.
        std::function<void(bool)> completion;
        if (c.withCompletion) completion = [this](bool ok) { log.push_back(ok ? "answer yes" : "answer no"); };
        model->subscribeVip(7, completion);
        ASSERT_TRUE(waitForLog(c.expected.size())) << testing::PrintToString(log);
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(model->balance->balance, 100.0) << "the balance is not asked for again";
    }
    EXPECT_EQ(model->levelTitle(), "黄金会员") << "a failure keeps the last status";
    // The loop passes the same package id in each case, so looking at the first request is enough.
    const auto sent = backend().requests("POST", "/vip/subscribe");
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].json(), (json{{"package_id", 7}, {"pay_method", "balance"}}));
}

// A purchase answers with the status it made. A status read sent before it is older, so its reply
// is dropped whenever it comes; one sent after it is newer and counts, whichever is answered first.
TEST_F(VipViewModelTest, APurchaseSupersedesAStatusReadSentBeforeIt) {
    struct Case {
        const char* name;
        bool readSentFirst;
        bool readAnsweredFirst;
        const char* title;
    };
    // The purchase answers level 3. A read sent before it answers level 0, which must not replace
    // level 3, so the title stays "钻石会员"; a read sent after it answers level 5, which must win
    // even when it is answered first.
    const Case cases[] = {
        {"read sent first, answered after the purchase", true, false, "钻石会员"},
        {"read sent first, answered before the purchase", true, true, "钻石会员"},
        {"read sent after the purchase, answered after it", false, false, "至尊会员"},
        {"read sent after the purchase, answered before it", false, true, "至尊会员"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh model per case, so that a status left by the previous case cannot satisfy the
        // checks.
        resetModel();
        auto read = std::make_shared<testsupport::MockGate>();
        auto purchase = std::make_shared<testsupport::MockGate>();
        // The read sent first knows nothing of the purchase; the one sent after it has the server's
        // later word.
        const json readStatus = c.readSentFirst ? status(0, false) : status(5);
        backend().on("GET", "/vip/status", MockReply::envelope(readStatus).heldUntil(read));
        backend().on("POST", "/vip/subscribe", MockReply::envelope(status(3)).heldUntil(purchase));
        // Empty means the completion has not run, which a plain bool could not tell from a refused
        // purchase.
        std::optional<bool> bought;
        const auto send = [&](bool theRead) {
            if (theRead) model->loadVipStatus();
            else model->subscribeVip(3, [&bought](bool ok) { bought = ok; });
        };
        send(c.readSentFirst);
        // The first request must be at the back end before the second is sent, or their order
        // there would be open.
        ASSERT_TRUE(backend().waitForHeldReplies(1));
        send(!c.readSentFirst);
        ASSERT_TRUE(backend().waitForHeldReplies(2));

        (c.readAnsweredFirst ? read : purchase)->open();
        // The first reply is fully handled before the second gate opens; otherwise both could
        // arrive together and the case would not test its order.
        ASSERT_TRUE(harness->waitUntilQuiet());
        (c.readAnsweredFirst ? purchase : read)->open();
        ASSERT_TRUE(harness->waitUntilQuiet());
        EXPECT_EQ(bought, true);
        EXPECT_EQ(model->levelTitle(), c.title);
        ASSERT_TRUE(model->vipStatus);
        EXPECT_TRUE(model->vipStatus->isVip);
        // A read dropped as outdated does not count as a failed one either.
        EXPECT_FALSE(model->vipStatusFailed);
    }
}

// The completion goes unanswered once the view model is destroyed: it is not called with false in
// place of the lost result.
TEST_F(VipViewModelTest, RepliesForAGoneViewModelChangeNothing) {
    auto subscribed = std::make_shared<testsupport::MockGate>();
    backend().on("POST", "/vip/subscribe", MockReply::envelope(status(1)).heldUntil(subscribed));
    bool answered = false;
    model->subscribeVip(1, [&](bool) { answered = true; });
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    // The model goes while the reply is held at the gate, so the reply is certain to arrive after
    // its end.
    model.reset();
    subscribed->open();
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_FALSE(answered);
    EXPECT_TRUE(log.empty());
}

} // namespace
