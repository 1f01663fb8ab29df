/*
 * Checks the page that shows a user's own membership, from the reply to its texts on screen.
 * open() sets the status reply and pushes the page, pageTexts() reads the labels back as one list,
 * and the tests compare that list whole, so order and duplicates count too. leave() returns to the
 * first screen, which lets one test open the page several times on the same stack. Where the order
 * of replies and navigation matters, a gate holds the reply until the test lets it go.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Views/Vip/MyVipStatusViewController.h"
#include "Views/Vip/VipRenewViewController.h"
#include "platform/ui/controls/Label.h"
#include "support/PostScreenTest.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;

constexpr const char* vipStatusPath = "/vip/status";

// The status page pushed above a plain first screen, its status answered as given.
class MyVipStatusTest : public posttest::PostScreenTest {
protected:
    // The request log is cleared first, so that the wait for one request means this page's own and
    // not that of an earlier open. The first screen is made once and reused by later calls. With
    // waitForReply false the caller does its own waiting, as the tests with a held reply do.
    void open(MockReply status, bool waitForReply = true) {
        backend().clearRequests();
        backend().on("GET", vipStatusPath, std::move(status));
        if (!navigation) show(std::make_shared<ui::ViewController>());
        navigation->pushViewController(std::make_shared<MyVipStatusViewController>(), false);
        harness->advance(0.1);
        if (waitForReply) waitForRequests("GET", vipStatusPath, 1);
    }
    void leave() {
        navigation->popToRootViewController(false);
        harness->advance(0.5);
    }
    // The texts of the page below the navigation bar, top to bottom.
    std::vector<std::string> pageTexts() const {
        std::vector<std::string> texts;
        // Empty labels, the page's title and labels that start within the top 100 points are left
        // out. The order is the one findAll gives, with no sorting here. A button's text counts as
        // well, which is why the expected lists end with "续费".
        for (ui::Label* label : harness->findAll<ui::Label>())
            if (!label->text().empty() && label->text() != "我的会员" &&
                ScreenHarness::frameInWindow(*label).minY() > 100)
                texts.push_back(label->text());
        return texts;
    }
};

TEST_F(MyVipStatusTest, ShowsTheLevelNameTheExpiryAsSentAndTheBenefitsInOrder) {
    const json benefits = json::array({"专属标识", "积分加成", "商城折扣"});
    struct Case {
        const char* name;
        MockReply reply;
        std::vector<std::string> texts;
    };
    // A missing or null expiry reads as permanent at levels 1 and 3, but as not opened at level 0.
    // An empty string still counts as an expiry and leaves the bare prefix "到期时间: ". The level's
    // name comes from the reply, as level 9 with a name of its own shows. Replies come both bare
    // and in the envelope, and both have to be understood.
    const Case cases[] = {
        {"no expiry: a permanent membership",
         MockReply::json({{"level", 3}, {"level_name", "钻石会员"}, {"benefits", benefits}}),
         {"钻石会员", "永久会员", "✓ 专属标识", "✓ 积分加成", "✓ 商城折扣"}},
        {"a null expiry, in the envelope",
         MockReply::envelope(
             {{"level", 1}, {"level_name", "白银会员"}, {"expire_at", nullptr}, {"benefits", json::array()}}),
         {"白银会员", "永久会员"}},
        {"a timestamp stays as sent",
         MockReply::envelope({{"level", 9},
                              {"level_name", "自定义等级"},
                              {"expire_at", "2026-12-31T23:59:59Z"},
                              {"benefits", json::array({"一"})}},
                             200),
         {"自定义等级", "到期时间: 2026-12-31T23:59:59Z", "✓ 一"}},
        {"no membership and no end: not opened, not permanent",
         MockReply::envelope({{"level", 0}, {"level_name", "普通用户"}, {"benefits", json::array()}}),
         {"普通用户", "未开通"}},
        {"an empty expiry",
         MockReply::json({{"level", 2}, {"level_name", "黄金会员"}, {"expire_at", ""}, {"benefits", json::array()}}),
         {"黄金会员", "到期时间: "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.reply);
        EXPECT_EQ(navigation->topViewController()->title(), "我的会员");
        // The renewal button closes the list in each case, so it is added here and not repeated in
        // the table.
        std::vector<std::string> expected = c.texts;
        expected.push_back("续费");
        EXPECT_EQ(pageTexts(), expected);
        leave();
    }
    open(MockReply::envelope(
        {{"level", 2}, {"level_name", "黄金会员"}, {"expire_at", "2027-01-30 23:59:59"}, {"benefits", benefits}}));
    EXPECT_TRUE(harness->snapshot("vip/status.png"));
}

TEST_F(MyVipStatusTest, AReplyItCannotReadSaysSoQuietlyWithARetry) {
    struct Case {
        const char* name;
        MockReply reply;
    };
    // Each reply has one defect and is otherwise complete: the benefits are missing, the
    // envelope's code is 1003, or the level is "3" as text. So it is that single defect which has
    // to lead to the failure page.
    const Case cases[] = {
        {"no benefits", MockReply::envelope({{"level", 3}, {"level_name", "钻石会员"}})},
        {"a refusal in the envelope",
         MockReply::envelope({{"level", 3}, {"level_name", "钻石会员"}, {"benefits", json::array()}}, 1003, "未登录")},
        {"a textual level", MockReply::json({{"level", "3"}, {"level_name", "钻石会员"}, {"benefits", json::array()}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.reply);
        settle();
        EXPECT_TRUE(harness->shows("重试")) << "no blank page: the failure with a retry";
        EXPECT_FALSE(harness->shows("续费")) << "no renewal of a membership the page does not know";
        EXPECT_TRUE(harness->toastTexts().empty()) << "and no toast";
        // The level's name is in all three replies and must not show through. None of them has an
        // expiry either, and that absence must not be read as a permanent membership.
        EXPECT_FALSE(harness->findByText("钻石会员"));
        EXPECT_FALSE(harness->findByText("永久会员"));
        leave();
    }
}

// Back from a renewal the page reads the status again and shows the renewed one, its benefits once;
// the first load's reply, held until after that, is dropped.
TEST_F(MyVipStatusTest, BackFromARenewalThePageShowsTheStatusOfNow) {
    // An empty list of plans is enough, as the test just passes through the renewal screen.
    backend().on("GET", "/vip/plans", MockReply::envelope(json::array()));
    auto gate = std::make_shared<testsupport::MockGate>();
    open(MockReply::envelope({{"level", 0}, {"level_name", "普通用户"}, {"benefits", json::array()}}).heldUntil(gate),
         false);
    // The first reply has to be waiting at the gate before the page is left; otherwise there would
    // be no older reply to arrive late.
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    ASSERT_TRUE(harness->tap("续费"));
    harness->advance(0.5);
    ASSERT_EQ(navigation->topViewController()->title(), "续费会员");
    // This answers requests from now on; the reply at the gate still carries level 0.
    backend().on("GET", vipStatusPath,
                 MockReply::envelope({{"level", 2},
                                      {"level_name", "黄金会员"},
                                      {"expire_at", "2027-03-15 23:59:59"},
                                      {"benefits", json::array({"专属标识", "积分加成"})}}));
    navigation->popViewController(false);
    harness->advance(0.5);
    waitFor([&] { return harness->findByText("到期时间: 2027-03-15 23:59:59") != nullptr; }, "the renewed status");
    // The gate opens after the renewed status is on screen, so the old reply is certain to come
    // last. Were it applied, the page would fall back to "普通用户" and "未开通".
    gate->open();
    EXPECT_TRUE(harness->waitUntilQuiet());
    harness->advance(0.5);
    EXPECT_EQ(pageTexts(), (std::vector<std::string>{"黄金会员", "到期时间: 2027-03-15 23:59:59", "✓ 专属标识",
                                                     "✓ 积分加成", "续费"}));
    // One request from the first load and one from the way back.
    EXPECT_EQ(backend().requests("GET", vipStatusPath).size(), 2u);
}

TEST_F(MyVipStatusTest, RenewingWorksBeforeAnyReply) {
    auto reply = std::make_shared<testsupport::MockGate>();
    open(MockReply(MockReply::json({{"level", 1}, {"level_name", "白银会员"}, {"benefits", json::array()}}))
             .heldUntil(reply),
         false);
    // The request is out but its reply is held, so the tap on "续费" meets a page that knows no
    // status yet.
    ASSERT_TRUE(backend().waitForRequests(1));
    ASSERT_TRUE(harness->tap("续费"));
    harness->advance(0.5);
    EXPECT_TRUE(dynamic_cast<VipRenewViewController*>(navigation->topViewController()));
    EXPECT_EQ(navigation->topViewController()->title(), "续费会员");
    // The first pop leaves the renewal screen and the second the status page, so the reply is let
    // go when its page is off the stack.
    navigation->popViewController(false);
    navigation->popViewController(false);
    harness->advance(0.5);
    reply->open();
    // Once the back end has let the reply go, it is on its way and is waited for.
    ASSERT_TRUE(harness->waitUntil([&] { return backend().heldReplyCount() == 0; }));
    ASSERT_TRUE(harness->waitForRepliesOnTheirWay());
    EXPECT_EQ(navigation->viewControllers().size(), 1u) << "a reply for a page that has gone changes nothing";
}

TEST_F(MyVipStatusTest, TheRetryReadsTheStatusAgain) {
    open(MockReply::envelope(nullptr, 500, "会员服务繁忙"));
    settle();
    EXPECT_TRUE(harness->shows("会员服务繁忙"));
    // The new reply has to be in place before the tap, or the retry would get the failure again.
    backend().on("GET", vipStatusPath,
                 MockReply::envelope({{"level", 1}, {"level_name", "白银会员"}, {"benefits", json::array()}}));
    ASSERT_TRUE(harness->tap("重试"));
    // The count includes the failed first load, so the retry is the second request.
    waitForRequests("GET", vipStatusPath, 2);
    settle();
    EXPECT_EQ(pageTexts(), (std::vector<std::string>{"白银会员", "永久会员", "续费"}));
}

} // namespace
