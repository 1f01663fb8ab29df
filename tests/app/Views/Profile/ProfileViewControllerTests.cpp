/*
 * Checks the Me tab as a whole: its cards are filled by four loads (profile, statistics,
 * membership, balance), and its entries lead to other screens. The fixture registers the four
 * replies, shows the tab and waits until all have been asked for and answered. Gates hold replies
 * back where the order of arrival or an overlap of two rounds matters. Request counts prove how
 * often the tab was read, so tests that reopen it or compare totals depend on when the recorded
 * requests were last cleared. A derived fixture repeats one open-and-return check for each entry.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Views/Profile/EditProfileViewController.h"
#include "Views/Profile/ProfileViewController.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/lists/ScrollView.h"
#include "support/PostScreenTest.h"
#include "support/StateSnapshots.h"

namespace {

using nlohmann::json;
using posttest::MockReply;
using testsupport::ScreenHarness;

// vip_level is 2, while the membership replies below use 1 or 3, so the card's words show which
// answer they came from. The tests expect this user to read as 已认证.
const json sampleUser = {{"id", 7},
                         {"nickname", "夜行者"},
                         {"bio", "白金段位"},
                         {"vip_level", 2},
                         {"verified_at", "2026-01-15 10:00:00"},
                         {"auth_type", "gold"}};
// Each tile's figure is different, so a value shown in the wrong tile is caught. The 800 points
// also differ from the balances used below.
const json sampleStats = {
    {"post_count", 12}, {"follower_count", 34}, {"following_count", 5}, {"total_points", 800}, {"check_in_days", 0}};

// The level decides the card's name: the tests expect 1 to read 白银会员 and 3 to read 钻石会员.
json status(int level) { return {{"is_vip", 1}, {"level", level}, {"total_days", 30}, {"remaining_days", 12}}; }

json balance(int points) { return {{"balance", 9.5}, {"points", points}, {"total_recharge", 0}, {"total_spent", 0}}; }

class ProfileTabTest : public posttest::PostScreenTest {
protected:
    // The Me tab with the four loads answered as given.
    void open(MockReply profile, MockReply stats, MockReply status, MockReply balance) {
        // All four replies are in place before the tab is shown, because showing it starts the
        // loads.
        backend().on("GET", "/user/profile", std::move(profile));
        backend().on("GET", "/user/stats", std::move(stats));
        backend().on("GET", "/vip/status", std::move(status));
        backend().on("GET", "/user/balance", std::move(balance));
        show(std::make_shared<ProfileViewController>());
    }
    // The usual starting point: membership level 3 and a balance of 120 points, with the four
    // loads finished on return.
    void openAnswered() {
        open(MockReply::envelope(sampleUser), MockReply::envelope(sampleStats), MockReply::envelope(status(3)),
             MockReply::envelope(balance(120)));
        waitForAllLoads();
    }
    void waitForAllLoads() {
        // Waits for the requests to be sent before waiting for quiet, since a tab that has not
        // asked yet would look quiet too. The count covers every path since the last clear, so
        // earlier requests would satisfy it too soon.
        waitFor([&] { return backend().requestCount() >= 4; }, "the four loads");
        EXPECT_TRUE(harness->waitUntilQuiet());
    }
    // The count shown above a tile's caption.
    std::string tileValue(const char* caption) {
        // Climbs from the caption to its tile and returns the first other text there, or "?" when
        // the caption is not on the screen.
        ui::View* title = harness->findByText(caption);
        if (!title || !title->superview()) return "?";
        for (const auto& sub : title->superview()->subviews())
            if (sub.get() != title)
                if (auto text = ScreenHarness::text(*sub)) return *text;
        return "?";
    }
    std::string topTitle() { return navigation->topViewController()->title(); }
    // Popping makes the tab appear again, which starts a new round of its four loads; callers that
    // need the answers wait for them afterwards.
    void goBack() {
        navigation->popViewController(false);
        harness->advance(0.5);
    }
};

TEST_F(ProfileTabTest, TheFourLoadsFillTheCards) {
    openAnswered();
    for (const char* path : {"/user/profile", "/user/stats", "/vip/status", "/user/balance"})
        EXPECT_EQ(backend().requests("GET", path).size(), 1u) << path;
    for (const char* text : {"夜行者", "白金段位", "钻石会员", "0/100 升级", "已认证", "数据看板", "查看您的数据统计"})
        EXPECT_TRUE(harness->findByText(text)) << text;
    EXPECT_EQ(tileValue("关注"), "5");
    EXPECT_EQ(tileValue("粉丝"), "34");
    EXPECT_EQ(tileValue("获赞"), "12") << "the likes tile shows the post count";
    // The tab shows no navigation bar of its own; the entry tests check that it comes back for a
    // pushed screen.
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    EXPECT_TRUE(harness->snapshot("profile/me-tab.png"));
}

// Two loads carry points: the statistics say 800 and the balance says 120. The tile keeps
// whichever was written last, so the order of the answers decides what it reads.
TEST_F(ProfileTabTest, RepliesInEitherOrderAndThePointsTileWrittenLastWins) {
    // The membership status and the balance answer together.
    enum Load { profile, statistics, balances };
    struct Case {
        const char* name;
        std::vector<Load> order;
        const char* points;
    };
    // In the first case 800 is written and then 120 replaces it. In the second the balance has
    // already put 120 there, and the profile's arrival brings the statistics' 800 back. In the
    // third the statistics themselves come last, so 800 stays.
    const Case cases[] = {
        {"statistics, profile, then balance", {statistics, profile, balances}, "120"},
        {"statistics, balance, then profile", {statistics, balances, profile}, "800"},
        {"profile, balance, then statistics", {profile, balances, statistics}, "800"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case opens a new tab in the same test, so the requests of the case before are
        // dropped first.
        backend().clearRequests();
        // Indexed by Load, so there must be one gate per enumerator, with profile as 0, statistics
        // as 1 and balances as 2.
        const std::vector<std::shared_ptr<testsupport::MockGate>> gates = {std::make_shared<testsupport::MockGate>(),
                                                                           std::make_shared<testsupport::MockGate>(),
                                                                           std::make_shared<testsupport::MockGate>()};
        // The membership and balance replies share a gate, so four held replies are released in
        // three steps.
        open(MockReply::envelope(sampleUser).heldUntil(gates[profile]),
             MockReply::envelope(sampleStats).heldUntil(gates[statistics]),
             MockReply::envelope(status(1)).heldUntil(gates[balances]),
             MockReply::envelope(balance(120)).heldUntil(gates[balances]));
        ASSERT_TRUE(backend().waitForHeldReplies(4));
        for (Load load : c.order) {
            gates[load]->open();
            // Each answer is fully taken in before the next gate opens; without this wait the
            // replies could land in another order than the case names.
            ASSERT_TRUE(harness->waitUntilQuiet());
        }
        EXPECT_EQ(tileValue("积分"), c.points);
        EXPECT_EQ(tileValue("粉丝"), "34") << "statistics that come late still fill the card";
        EXPECT_TRUE(harness->findByText("白银会员"));
    }
}

TEST_F(ProfileTabTest, AFailedProfileSaysWhyWithARetryInPlaceOfItsCards) {
    // The statistics succeed here while the other three fail. Their card must stay away
    // nonetheless, because it is shown only with a profile.
    open(MockReply::envelope(nullptr, 500, "资料加载失败"), MockReply::envelope(sampleStats),
         MockReply::envelope(nullptr, 500, "会员失败"), MockReply::envelope(nullptr, 500, "余额失败"));
    waitForAllLoads();
    EXPECT_FALSE(toastShows("资料加载失败")) << "the failure page says it, once";
    // Exactly one, so the words are neither missing nor repeated elsewhere on the page.
    EXPECT_EQ(harness->findAllByText("资料加载失败").size(), 1u) << "the failure page says it, once";
    EXPECT_TRUE(harness->shows("--")) << "the name not had reads as not known";
    EXPECT_FALSE(toastShows("会员失败"));
    EXPECT_FALSE(toastShows("余额失败"));
    // No card of the account stands in for what was not had: the error's words and a retry do.
    EXPECT_TRUE(harness->shows("重试"));
    EXPECT_FALSE(harness->shows("认证状态"));
    EXPECT_FALSE(harness->shows("未认证"));
    EXPECT_FALSE(harness->shows("粉丝"));
    // The gear and the fixed entries stay.
    EXPECT_TRUE(harness->find<ui::Button>(
        [](const ui::Button& b) { return ScreenHarness::symbolName(b) == "gearshape.fill"; }));
    EXPECT_TRUE(harness->findByText("账号安全"));
    EXPECT_TRUE(testsupport::snapshotState(*harness, "profile/me-tab-failed", true));

    // Only the three failed replies are replaced. The statistics keep the reply given at the
    // start, which is why 34 followers appear after the retry.
    backend().on("GET", "/user/profile", MockReply::envelope(sampleUser));
    backend().on("GET", "/vip/status", MockReply::envelope(status(3)));
    backend().on("GET", "/user/balance", MockReply::envelope(balance(120)));
    ASSERT_TRUE(harness->tap("重试"));
    // The failed request and the one the retry sent.
    waitFor([&] { return backend().requests("GET", "/user/profile").size() == 2; }, "the profile again");
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_FALSE(harness->shows("重试"));
    EXPECT_TRUE(harness->findByText("夜行者"));
    EXPECT_TRUE(harness->findByText("已认证"));
    EXPECT_EQ(tileValue("粉丝"), "34");
}

// Back on the tab, what another screen changed shows (a nickname edited above it), and the answers
// of a round that a later one superseded never land over the later one's.
TEST_F(ProfileTabTest, ShownAgainTheTabIsReadAgainAndALateEarlierRoundIsDropped) {
    auto first = std::make_shared<testsupport::MockGate>();
    json before = sampleUser;
    // The earlier round differs from the later one in name, followers (1 against 34), points (5
    // against 120) and level (1 against 3), so a late answer from any of its four loads would
    // show.
    before["nickname"] = "改名之前";
    json statsBefore = sampleStats;
    statsBefore["follower_count"] = 1;
    open(MockReply::envelope(before).heldUntil(first), MockReply::envelope(statsBefore).heldUntil(first),
         MockReply::envelope(status(1)).heldUntil(first), MockReply::envelope(balance(5)).heldUntil(first));
    // The first round must be held at the backend before the replies are replaced below, or it
    // would be given the new answers.
    ASSERT_TRUE(backend().waitForHeldReplies(4));

    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    harness->advance(0.5);
    backend().on("GET", "/user/profile", MockReply::envelope(sampleUser));
    backend().on("GET", "/user/stats", MockReply::envelope(sampleStats));
    backend().on("GET", "/vip/status", MockReply::envelope(status(3)));
    backend().on("GET", "/user/balance", MockReply::envelope(balance(120)));
    goBack();
    waitFor([&] { return backend().requests("GET", "/user/profile").size() == 2; }, "the tab read again");
    ASSERT_TRUE(harness->waitUntilQuiet());
    // The new round has already filled the tab while the first is still held, so what is released
    // next is certain to be late.
    EXPECT_TRUE(harness->findByText("夜行者"));

    first->open();
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_TRUE(harness->findByText("夜行者"));
    EXPECT_FALSE(harness->findByText("改名之前"));
    EXPECT_EQ(tileValue("粉丝"), "34");
    EXPECT_EQ(tileValue("积分"), "120");
    EXPECT_TRUE(harness->findByText("钻石会员"));
}

// Two rounds are held in turn, the first succeeding and the second failing. Each gets a pull while
// it is still out, and in both cases the round in progress has to end the spinner.
TEST_F(ProfileTabTest, APullAsksAgainOnceAtATimeAndItsSpinnerEndsOnEveryOutcome) {
    auto first = std::make_shared<testsupport::MockGate>();
    open(MockReply::envelope(sampleUser).heldUntil(first), MockReply::envelope(sampleStats).heldUntil(first),
         MockReply::envelope(status(1)).heldUntil(first), MockReply::envelope(balance(120)).heldUntil(first));
    ASSERT_TRUE(backend().waitForHeldReplies(4));
    auto& page = *harness->find<ui::ScrollView>();
    harness->pullToRefresh(page);
    EXPECT_EQ(backend().requestCount(), 4u) << "a pull while the first round is out sends nothing";
    first->open();
    ASSERT_TRUE(harness->waitUntil([&] { return !page.refreshControl()->isRefreshing(); }))
        << "the round that was out ends the spinner";
    EXPECT_EQ(tileValue("粉丝"), "34");

    // A round whose every load fails ends it too, and keeps what the last one showed.
    auto second = std::make_shared<testsupport::MockGate>();
    // Registered only after the first round has ended, so these failures can reach the second
    // round alone.
    for (const char* path : {"/user/profile", "/user/stats", "/vip/status", "/user/balance"})
        backend().on("GET", path, MockReply::envelope(nullptr, 500, "稍后再试").heldUntil(second));
    harness->pullToRefresh(page);
    ASSERT_TRUE(backend().waitForHeldReplies(4));
    EXPECT_TRUE(page.refreshControl()->isRefreshing());
    harness->pullToRefresh(page);
    second->open();
    ASSERT_TRUE(harness->waitUntil([&] { return !page.refreshControl()->isRefreshing(); }));
    ASSERT_TRUE(harness->waitUntilQuiet());
    // Four from opening the tab and four from the first of the two later pulls.
    EXPECT_EQ(backend().requestCount(), 8u) << "one round per pull, none for the pull during it";
    // The failed round leaves the earlier answers on show, unlike a failure on first opening,
    // where there is nothing to keep.
    EXPECT_TRUE(harness->findByText("夜行者"));
    EXPECT_TRUE(harness->findByText("白银会员"));
    EXPECT_EQ(tileValue("粉丝"), "34");
}

// One case per entry: each opens its screen over the tab with the navigation bar shown, and coming
// back hides the bar again and reads the tab again, once.
class ProfileEntryTest : public ProfileTabTest {
protected:
    // Takes the text to tap and the title of the screen it must open. The two often differ, and
    // one screen may be reached from several entries.
    void opensItsScreen(const char* tap, const char* title) {
        openAnswered();
        ui::View* entry = harness->findByText(tap);
        ASSERT_TRUE(entry);
        // Entries further down the page are outside the window until scrolled to, and a tap needs
        // the entry in view.
        harness->scrollTo(entry);
        ASSERT_TRUE(harness->tap(entry));
        harness->advance(0.5);
        ASSERT_EQ(navigation->viewControllers().size(), 2u);
        EXPECT_EQ(topTitle(), title);
        EXPECT_FALSE(navigation->isNavigationBarHidden());
        // The opened screen may ask for some of the same paths, as the membership centre does with
        // the balance. Its loads must finish before the counts are taken, or they would be
        // mistaken for the tab's own.
        ASSERT_TRUE(harness->waitUntilQuiet());
        std::vector<std::size_t> expected = tabLoads();
        // Coming back should add exactly one request per path: with counts of 1, 1, 1 and 2 after
        // the membership centre, 2, 2, 2 and 3 are expected.
        for (std::size_t& count : expected) ++count;
        goBack();
        EXPECT_TRUE(navigation->isNavigationBarHidden());
        ASSERT_TRUE(harness->waitUntilQuiet());
        EXPECT_EQ(tabLoads(), expected) << "coming back reads the tab again";
    }
    // How often each of the tab's four loads was asked for.
    std::vector<std::size_t> tabLoads() {
        // Keeps the order of the paths, so two results can be compared whole and a load sent twice
        // or left out shows in its place.
        std::vector<std::size_t> counts;
        for (const char* path : {"/user/profile", "/user/stats", "/vip/status", "/user/balance"})
            counts.push_back(backend().requests("GET", path).size());
        return counts;
    }
};

TEST_F(ProfileEntryTest, Following) { opensItsScreen("关注", "关注列表"); }
TEST_F(ProfileEntryTest, Followers) { opensItsScreen("粉丝", "粉丝列表"); }
TEST_F(ProfileEntryTest, Points) { opensItsScreen("积分", "积分记录"); }
TEST_F(ProfileEntryTest, MembershipCard) { opensItsScreen("钻石会员", "会员中心"); }
TEST_F(ProfileEntryTest, VerificationStatus) { opensItsScreen("认证状态", "认证中心"); }
TEST_F(ProfileEntryTest, Dashboard) { opensItsScreen("数据看板", "数据看板"); }
TEST_F(ProfileEntryTest, Favourites) { opensItsScreen("收藏", "我的收藏"); }
TEST_F(ProfileEntryTest, History) { opensItsScreen("历史", "浏览历史"); }
TEST_F(ProfileEntryTest, Wallet) { opensItsScreen("钱包", "我的钱包"); }
TEST_F(ProfileEntryTest, Orders) { opensItsScreen("订单", "我的订单"); }
TEST_F(ProfileEntryTest, CustomerService) { opensItsScreen("客服", "客服帮助"); }
TEST_F(ProfileEntryTest, Help) { opensItsScreen("帮助", "帮助中心"); }
// A separate entry from 认证状态 above: that one opens 认证中心, this one 实名认证.
TEST_F(ProfileEntryTest, Verification) { opensItsScreen("认证", "实名认证"); }
TEST_F(ProfileEntryTest, Steam) { opensItsScreen("Steam", "Steam 绑定"); }
TEST_F(ProfileEntryTest, PointsMall) { opensItsScreen("积分商城", "积分商城"); }
TEST_F(ProfileEntryTest, CreatorCentre) { opensItsScreen("创作者中心", "创作者收益后台"); }
// Leads to the same screen as the 数据看板 card.
TEST_F(ProfileEntryTest, DataCentre) { opensItsScreen("数据中心", "数据看板"); }
TEST_F(ProfileEntryTest, AccountSecurity) { opensItsScreen("账号安全", "账号安全"); }
TEST_F(ProfileEntryTest, NotificationSettings) { opensItsScreen("通知设置", "消息通知"); }
TEST_F(ProfileEntryTest, PrivacySettings) { opensItsScreen("隐私设置", "隐私设置"); }
TEST_F(ProfileEntryTest, About) { opensItsScreen("关于我们", "关于我们"); }

TEST_F(ProfileTabTest, TheWalletEntryOpensTheWalletWithItsBalanceAndRecords) {
    openAnswered();
    // Registered after the tab has loaded but before the tap, which is when the wallet asks for
    // its records.
    backend().on("GET", "/recharge/records",
                 MockReply::envelope(json::array({{{"id", 1},
                                                   {"user_id", 7},
                                                   {"amount", 30},
                                                   {"bonus", 0},
                                                   {"payment_method", "alipay"},
                                                   {"status", 2},
                                                   {"created_at", "2026-01-02 10:00:00"}}})));
    // Counting starts again here, so the single request awaited below can only come from the
    // wallet.
    backend().clearRequests();
    ui::View* entry = harness->findByText("钱包");
    ASSERT_TRUE(entry);
    harness->scrollTo(entry);
    ASSERT_TRUE(harness->tap(entry));
    waitFor([&] { return backend().requests("GET", "/recharge/records").size() == 1; }, "the wallet's records");
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(topTitle(), "我的钱包");
    // The balance reply's 9.5 is written with two decimals.
    EXPECT_TRUE(harness->findByText("¥9.50")) << "the wallet's card, not a placeholder";
    EXPECT_TRUE(harness->findByText("支付宝 充值"));
}

TEST_F(ProfileTabTest, TheMembershipCardOpensTheCentreWithItsOwnLoads) {
    openAnswered();
    ui::View* card = harness->findByText("钻石会员");
    ASSERT_TRUE(card);
    harness->scrollTo(card);
    ASSERT_TRUE(harness->tap(card));
    // One request came from the tab and the second from the centre, so the centre does not rely on
    // what the tab had read.
    waitFor([&] { return backend().requests("GET", "/user/balance").size() == 2; }, "the centre's balance");
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(topTitle(), "会员中心");
    EXPECT_TRUE(harness->findByText("¥9.50")) << "the centre's balance tile, not a placeholder";
    EXPECT_TRUE(harness->findByText("会员服务中"));
    EXPECT_TRUE(harness->findByText("立即开通/续费会员"));
}

TEST_F(ProfileTabTest, TheGearAndTheAvatarOpenSettingsAndTheEditor) {
    openAnswered();
    // The gear carries no text to search for, so it is found by its symbol.
    auto* gear =
        harness->find<ui::Button>([](const ui::Button& b) { return ScreenHarness::symbolName(b) == "gearshape.fill"; });
    ASSERT_TRUE(gear);
    harness->tap(gear);
    harness->advance(0.5);
    EXPECT_EQ(topTitle(), "设置");
    goBack();

    // Found by its traits, as an image that takes touches and is 80 wide. A change to the avatar's
    // size on the tab makes this lookup fail.
    auto* avatar = harness->find<ui::ImageView>(
        [](const ui::ImageView& v) { return v.isUserInteractionEnabled() && v.frame().width() == 80; });
    ASSERT_TRUE(avatar);
    harness->tap(avatar);
    harness->advance(0.5);
    auto* editor = dynamic_cast<EditProfileViewController*>(navigation->topViewController());
    ASSERT_TRUE(editor) << "the editor is pushed";
    // The editor receives the user already loaded by the tab; id 7 is the sample user's.
    ASSERT_TRUE(editor->user);
    EXPECT_EQ(editor->user->id, 7);
}

TEST_F(ProfileTabTest, TheLikesSheetOffersThreeScreensAndCancel) {
    openAnswered();
    struct Case {
        const char* action;
        const char* title;
    };
    // 积分明细 opens a screen titled 积分记录, so the action and the title are kept apart. A null title
    // marks the action that opens nothing.
    const Case cases[] = {
        {"浏览历史", "浏览历史"}, {"我的收藏", "我的收藏"}, {"积分明细", "积分记录"}, {"取消", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        // Choosing an action closes the sheet, so each case opens it again from the tile.
        ASSERT_TRUE(harness->tap("获赞"));
        harness->advance(0.5);
        ui::AlertController* sheet = harness->alert();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->title(), "获赞详情");
        EXPECT_EQ(sheet->message(), "获赞明细列表正在完善中,当前可查看下列相关数据:");
        ASSERT_EQ(sheet->actions().size(), 4u);
        ASSERT_TRUE(harness->chooseAlertAction(c.action));
        harness->advance(0.5);
        if (!c.title) {
            // Cancelling leaves the tab alone on the stack, so this case skips the return below,
            // which would have nothing to pop.
            EXPECT_EQ(navigation->viewControllers().size(), 1u);
            continue;
        }
        EXPECT_EQ(topTitle(), c.title);
        goBack();
    }
}

} // namespace
