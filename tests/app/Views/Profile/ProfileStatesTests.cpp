/*
 * Puts the gift centre, the event centre and the Me tab into their empty, loading, failed,
 * offline, expired and overlong states, and checks both the words shown and a stored picture of
 * each. Two fixtures share the work: one for the two centres, which pins the time zone, and one
 * for the Me tab, which signs in first and then opens it inside the tab bar. Tests set the
 * backend's replies or cut the connection before opening the screen, since the loads start with
 * it. Pictures are taken only after the awaited requests, text or spinner have settled, so that
 * they do not catch a screen halfway.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Services/NetworkService.h"
#include "ViewModels/EventCenterViewModel.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/LoadingView.h"
#include "Views/Profile/EventCenterViewController.h"
#include "Views/Profile/GiftCenterViewController.h"
#include "Views/Profile/ProfileViewController.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Locale.h"
#include "platform/core/TimeZone.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/lists/ScrollView.h"
#include "support/PostScreenTest.h"
#include "support/StateScreenTest.h"
#include "support/StateSnapshots.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;
using testsupport::snapshotState;
using testsupport::waitThroughRetries;

// Forty characters, as a long pack or event name reads.
constexpr const char* stateLongName = "王者荣耀周年庆限定至尊礼包（含限定皮肤体验卡、金币与钻石若干以及专属头像框）";

// The gift centre and the event centre in the states users meet.
class ProfileStatesTest : public posttest::PostScreenTest {
protected:
    // With the zone pinned, dates read the same in the pictures whatever zone the machine is in.
    void SetUp() override {
        PostScreenTest::SetUp();
        core::TimeZone::setCurrent(core::TimeZone::named("UTC"));
    }
    // The zone is set globally, not per screen, so it is cleared again for the tests that follow.
    void TearDown() override {
        core::TimeZone::setCurrent(std::nullopt);
        PostScreenTest::TearDown();
    }
    // The first reply feeds segment 0, the gifts on offer, and the second feeds segment 1, the
    // gifts already claimed. Both are in place before the screen shows, because it asks for both
    // lists on opening.
    void openGiftCentre(MockReply offered, MockReply claimed) {
        backend().on("GET", "/tool/gifts", std::move(offered));
        backend().on("GET", "/gift/my", std::move(claimed));
        navigation.reset();
        show(std::make_shared<GiftCenterViewController>());
    }
    // Sets the index and then sends ValueChanged itself, as a tap would, so that the screen learns
    // of the change and swaps its list.
    void switchTo(int segment) {
        auto* control = harness->find<ui::SegmentedControl>();
        control->setSelectedSegmentIndex(segment);
        control->sendActions(ui::ControlEvent::ValueChanged);
        harness->layout();
    }
    // True looks for the failure page, false for the empty page. Hidden ones do not count, so a
    // view that merely exists in the tree gives false.
    bool visible(bool error) const {
        if (error) return harness->find<ErrorView>([](const ErrorView& v) { return ScreenHarness::isVisible(v); });
        return harness->find<EmptyStateView>([](const EmptyStateView& v) { return ScreenHarness::isVisible(v); });
    }
};

TEST_F(ProfileStatesTest, GiftCentreWithNothingInEitherSegment) {
    openGiftCentre(MockReply::envelope(json::array()), MockReply::envelope(json::array()));
    // Both lists are awaited although only the first is on show, because the second segment is
    // pictured below without any further wait.
    waitForRequests("GET", "/tool/gifts", 1);
    waitForRequests("GET", "/gift/my", 1);
    EXPECT_TRUE(visible(false));
    EXPECT_TRUE(snapshotState(*harness, "gift-centre/empty", true));
    switchTo(1);
    EXPECT_TRUE(harness->shows("还没有领取过礼包"));
    EXPECT_TRUE(snapshotState(*harness, "gift-centre/mine-empty"));
}

TEST_F(ProfileStatesTest, GiftCentreOffline) {
    // Moves requests off the mock backend before the screen opens, so the empty lists registered
    // on the next line are never served. Were they served, the empty page would show instead of
    // the failure.
    NetworkService::setBaseURLOverride("http://127.0.0.1:1/api/v1");
    openGiftCentre(MockReply::envelope(json::array()), MockReply::envelope(json::array()));
    // Both lists fail, each after its own repeats: the picture waits for the second as well, whose
    // loading overlay still shows over the first one's failure until then.
    EXPECT_TRUE(waitThroughRetries(*harness, [&] { return visible(true) && !harness->find<LoadingView>(); }));
    EXPECT_FALSE(visible(false)) << "a failure is not an empty list";
    EXPECT_TRUE(snapshotState(*harness, "gift-centre/offline", true));
}

// 9999999999 does not fit in 32 bits, so a count read into a narrower type would show a wrong
// figure. The code of 30 characters has no space to break at, which tests the width of its row.
// The second gift, with ordinary values, shows both sizes in one picture.
TEST_F(ProfileStatesTest, GiftCentreWithALongNameAndTenDigitCounts) {
    openGiftCentre(MockReply::envelope(json::array({{{"id", 1},
                                                     {"name", stateLongName},
                                                     {"title", stateLongName},
                                                     {"description", stateLongName},
                                                     {"codes_count", 9999999999},
                                                     {"used_count", 1}},
                                                    {{"id", 2},
                                                     {"name", "新手礼包"},
                                                     {"title", "新手礼包"},
                                                     {"description", "金币 ×1000"},
                                                     {"codes_count", 10},
                                                     {"used_count", 3}}})),
                   MockReply::envelope(json::array({{{"id", 1},
                                                     {"gift_name", stateLongName},
                                                     {"code", "QV8K2M77XPQV8K2M77XPQV8K2M77XP"},
                                                     {"status", 0},
                                                     {"received_at", "2026-12-01 10:00:00"},
                                                     {"description", stateLongName}}})));
    waitForRequests("GET", "/tool/gifts", 1);
    waitForRequests("GET", "/gift/my", 1);
    EXPECT_TRUE(snapshotState(*harness, "gift-centre/long", true));
    switchTo(1);
    EXPECT_TRUE(snapshotState(*harness, "gift-centre/mine-long", true));
}

TEST_F(ProfileStatesTest, EventCentreEmptyAndLong) {
    // No reply is registered for this screen: it starts with no events, and the test later fills
    // its view model by hand.
    auto screen = std::make_shared<EventCenterViewController>();
    show(screen);
    harness->advance(0.1);
    EXPECT_TRUE(visible(false)) << "no event: the list says so";
    EXPECT_TRUE(snapshotState(*harness, "event-centre/empty", true));

    // The fixed locale and GMT make the parsed times independent of the machine, and GMT agrees
    // with the fixture's UTC, so 14:30 parsed here is still 14:30 when shown.
    core::DateFormatter formatter("yyyy-MM-dd HH:mm", core::Locale::posix());
    formatter.setTimeZone(core::TimeZone::gmt());
    EventItem event;
    event.id = 1;
    event.title = stateLongName;
    event.description = std::string(stateLongName) + "，报名从速，名额有限，先到先得。";
    event.status = 1;
    event.type = 1;
    // parse gives an optional that is dereferenced unchecked, so the text has to match the
    // formatter's pattern exactly.
    event.startTime = *formatter.parse("2026-03-05 14:30");
    event.endTime = *formatter.parse("2026-03-07 20:00");
    // The event goes straight into the screen's own view model; loadEvents follows, and after the
    // next advance the list must have replaced the empty page.
    screen->model().events = {event};
    screen->model().loadEvents();
    harness->advance(0.1);
    EXPECT_FALSE(visible(false));
    EXPECT_TRUE(snapshotState(*harness, "event-centre/long", true));

    // A segment none of the events is in says so too.
    switchTo(3);
    EXPECT_TRUE(visible(false));
}

// The Me tab in the states users meet.
class MeTabStatesTest : public testsupport::StateScreenTest {
protected:
    // Signing in comes before any test opens the tab. The expired case starts from this account
    // too and ends its session afterwards.
    void SetUp() override {
        StateScreenTest::SetUp();
        signIn(Account::signedIn);
    }
    // Registered replies, or the loss of the connection, must come before this call, as the tab
    // starts its loads when shown.
    void openTab() {
        showInTab(std::make_shared<ProfileViewController>(), 4);
        settle();
    }
    // The four loads answered as the sample account's, with `figure` for every count.
    void answer(const std::string& nickname, int64_t figure) {
        backend().on(
            "GET", "/user/profile",
            MockReply::envelope({{"id", 7}, {"nickname", nickname}, {"bio", "白金段位，主玩打野"}, {"vip_level", 2}}));
        backend().on("GET", "/user/stats",
                     MockReply::envelope({{"post_count", figure},
                                          {"follower_count", figure},
                                          {"following_count", figure},
                                          {"total_points", figure},
                                          {"check_in_days", 0}}));
        backend().on("GET", "/vip/status",
                     MockReply::envelope({{"is_vip", 1}, {"level", 2}, {"total_days", 30}, {"remaining_days", 12}}));
        // The points here equal total_points above. Both answers write the points tile, so giving
        // them one figure makes the result independent of which lands last.
        backend().on(
            "GET", "/user/balance",
            MockReply::envelope({{"balance", 9.5}, {"points", figure}, {"total_recharge", 0}, {"total_spent", 0}}));
    }
    // The counts of the statistics card, from the leading tile.
    std::vector<std::string> counts() {
        // Finds each caption and reads the other text in the same tile. A tile that is missing
        // gives "?", which differs from the "--" the screen itself shows for a count not known
        // yet.
        std::vector<std::string> values;
        for (const char* caption : {"关注", "粉丝", "获赞", "积分"}) {
            ui::View* title = harness->findByText(caption);
            std::string value = "?";
            // Without a caption or a parent the loop runs over an empty list, so nothing null is
            // followed and the "?" stays.
            for (const auto& sub : title && title->superview() ? title->superview()->subviews()
                                                               : std::vector<std::shared_ptr<ui::View>>{})
                if (auto text = ScreenHarness::text(*sub); text && sub.get() != title) value = *text;
            values.push_back(value);
        }
        return values;
    }
    // Dereferences the lookup without a check, so the tab must already be open.
    ui::ScrollView& page() { return *harness->find<ui::ScrollView>(); }
    // One entry for each of the four captions that counts() reads.
    const std::vector<std::string> unknown{"--", "--", "--", "--"};
};

TEST_F(MeTabStatesTest, BeforeTheLoadsAnswerNothingReadsAsNone) {
    // One gate holds all four replies, so the tab stays in its loading state until the test lets
    // them go together.
    auto gate = std::make_shared<testsupport::MockGate>();
    for (const char* path : {"/user/profile", "/user/stats", "/vip/status", "/user/balance"})
        backend().on("GET", path, MockReply::envelope(nullptr, 500, "稍后再试").heldUntil(gate));
    openTab();
    // All four requests are out and unanswered at this point, which is the state the next checks
    // and the picture describe.
    ASSERT_TRUE(backend().waitForHeldReplies(4));
    harness->layout();
    EXPECT_EQ(counts(), unknown) << "a count not known yet is not 0";
    EXPECT_TRUE(harness->shows("正在加载会员信息")) << "the membership card says what it knows";
    EXPECT_TRUE(snapshotState(*harness, "profile/me-loading", true));
    gate->open();
    ASSERT_TRUE(harness->waitUntilQuiet());
    // A failed load is no account: its words and a retry take the place of the cards it feeds.
    EXPECT_TRUE(harness->shows("稍后再试"));
    EXPECT_TRUE(harness->shows("重试"));
    // The statistics card itself has gone, not just its figures.
    EXPECT_FALSE(harness->shows("关注"));
}

TEST_F(MeTabStatesTest, TheTabOffline) {
    // Cut off before the tab opens, so that its first round already fails.
    goOffline();
    openTab();
    // The failed requests are repeated first, so the words appear only once those repeats are used
    // up.
    EXPECT_TRUE(letRepeatsRunOutUntilShown("网络错误")) << "the page says the network failed, once";
    EXPECT_TRUE(snapshotState(*harness, "profile/me-offline-toast", true));
    // Once the toast has gone the page still says why it is empty, with a retry in the place of
    // the cards the profile feeds.
    harness->advance(5);
    // With the toast gone, any network error text found below must come from the page itself.
    EXPECT_FALSE(toastShows("网络错误"));
    EXPECT_TRUE(harness->shows("--")) << "the name not had reads as not known";
    EXPECT_TRUE(harness->findContainingText("网络错误"));
    EXPECT_TRUE(harness->shows("重试"));
    EXPECT_FALSE(harness->shows("关注")) << "counts that could not be had are not shown";
    EXPECT_FALSE(page().refreshControl()->isRefreshing());
    EXPECT_TRUE(snapshotState(*harness, "profile/me-offline", true));

    // Back online, a pull asks for all four again, and what comes takes the notices' place.
    NetworkService::setBaseURLOverride(backend().baseURL());
    answer("夜行者", 42);
    harness->pullToRefresh(page());
    ASSERT_TRUE(harness->waitUntil([&] { return !page().refreshControl()->isRefreshing(); }))
        << "the spinner ends with the round";
    // One each, because the offline attempts never reached the backend and only the pull's round
    // is counted.
    for (const char* path : {"/user/profile", "/user/stats", "/vip/status", "/user/balance"})
        EXPECT_EQ(backend().requests("GET", path).size(), 1u) << path;
    EXPECT_TRUE(harness->shows("夜行者"));
    EXPECT_FALSE(harness->shows("--"));
    // Level 2 in the membership reply reads as 黄金会员.
    EXPECT_TRUE(harness->shows("黄金会员"));
    EXPECT_FALSE(harness->shows("会员信息加载失败"));
    // The likes tile takes post_count, which is 42 here as well, so all four agree.
    EXPECT_EQ(counts(), (std::vector<std::string>{"42", "42", "42", "42"}));
    // The page slides back up once the spinner has gone, and the pull's bounce comes to rest.
    harness->advance(1);
    harness->advance(5);
    // At rest at the top: an offset left over from the pull would shift the whole picture.
    EXPECT_EQ(page().contentOffset().y, page().minimumContentOffset().y);
    EXPECT_TRUE(snapshotState(*harness, "profile/me-back-online"));
}

TEST_F(MeTabStatesTest, ALongNameAndTenDigitCounts) {
    answer(longName, longFigure);
    openTab();
    ASSERT_TRUE(harness->waitUntilQuiet());
    harness->layout();
    // Compared with the plain decimal digits, so a count that is shortened or grouped with
    // separators fails.
    const std::string figure = std::to_string(longFigure);
    EXPECT_EQ(counts(), (std::vector<std::string>{figure, figure, figure, figure})) << "written out in full";
    EXPECT_TRUE(snapshotState(*harness, "profile/me-long", true));
}

TEST_F(MeTabStatesTest, TheSessionExpired) {
    expireSession();
    // All four loads are refused, since any one that succeeded could fill a part of the page and
    // spoil the picture.
    for (const char* path : {"/user/profile", "/user/stats", "/vip/status", "/user/balance"})
        backend().on("GET", path, MockReply::envelope(nullptr, 401, "unauthorized", 401));
    openTab();
    // The words are the app's own; the reply's "unauthorized" is not what the user reads.
    EXPECT_TRUE(letRepeatsRunOutUntilShown("登录已过期，请重新登录"));
    EXPECT_TRUE(snapshotState(*harness, "profile/me-session-expired-toast", true));
    harness->advance(5);
    EXPECT_FALSE(toastShows("登录已过期，请重新登录"));
    EXPECT_TRUE(harness->shows("--")) << "the name not had reads as not known";
    EXPECT_TRUE(harness->shows("登录已过期，请重新登录")) << "the page says why it is empty, not to pull again";
    // The button offers a new sign-in where the offline page offers 重试, since repeating the loads
    // would be refused again.
    EXPECT_TRUE(harness->shows("重新登录"));
    EXPECT_FALSE(harness->shows("关注"));
    EXPECT_TRUE(snapshotState(*harness, "profile/me-session-expired", true));
}

} // namespace
