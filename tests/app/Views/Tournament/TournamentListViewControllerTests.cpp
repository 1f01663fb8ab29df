/*
 * Shows the tournament list on canned replies and reads the cards back as text, segment by
 * segment. The fixture keeps a pointer to the screen's grid, set when the screen is opened, and
 * the card helpers work through it, so a test opens the screen before it reads cards. One reply
 * feeds all three segments: switching filters what is already loaded, while a refresh, a pull, a
 * retry or a return from a tournament asks the back end again. Request counts are running totals
 * within a test, which is how a test tells the first load from later ones.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Constants/AppColors.h"
#include "EsportsScreenTest.h"
#include "Views/Common/LoadingView.h"
#include "Views/Common/Toast.h"
#include "Views/Tournament/TournamentDetailViewController.h"
#include "Views/Tournament/TournamentListViewController.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "support/MockBackend.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;

// Prize and team count are the same for each tournament, so the expected card texts "奖金: 50000"
// and "24支队伍" come from here. A test that needs other figures overwrites the keys afterwards.
json tournament(int64_t id, const std::string& name, const std::string& status) {
    return {{"id", id},         {"name", name},        {"game_name", "CS2"},
            {"status", status}, {"prize_pool", 50000}, {"current_participants", 24}};
}

// One of each status the centre meets, in this order.
json mixedReply() {
    // The badge test matches its expected badges to these by position, so a change in the order
    // here needs the same change there.
    json list = json::array({tournament(1, "进行赛", "ongoing"), tournament(2, "即将赛", "upcoming"),
                             tournament(3, "报名赛", "registering"), tournament(4, "结束赛", "ended"),
                             tournament(5, "大写赛", "Ended"), tournament(6, "取消赛", "cancelled")});
    return list;
}

// Shows the list in a tab and reads its cards. The helpers below dereference the grid found by
// open(), so open() has to come first.
class TournamentListTest : public EsportsScreenTest {
protected:
    // Waits for the first request of the test, not for one more than before, so it is meant to be
    // called once per test. The grid is looked up here and kept, so later checks reach it even
    // while it is hidden.
    void open(MockReply reply) {
        backend().on("GET", "/tournament/list", std::move(reply));
        auto screen = std::make_shared<TournamentListViewController>();
        showInTab(screen);
        grid = firstIn<ui::CollectionView>(*screen->view());
        waitForRequests("GET", "/tournament/list", 1);
    }
    // Hidden or not.
    ui::CollectionView& cards() const { return *grid; }
    // Not owned: it points into the view of the screen that open() shows, and is null until then.
    ui::CollectionView* grid = nullptr;
    // Stands in for a tap on the segment: the index is set first and the event sent by hand
    // afterwards, so whoever handles the event finds the new index in place.
    void switchTo(int segment) {
        auto* control = harness->find<ui::SegmentedControl>();
        control->setSelectedSegmentIndex(segment);
        control->sendActions(ui::ControlEvent::ValueChanged);
        harness->layout();
    }
    // The texts of card `item`: badge, game, name, prize, teams.
    std::vector<std::string> cardTexts(int item) {
        // The grid may have no cell for a card that is out of sight, so the card is scrolled to
        // the top and laid out before its cell is asked for. If there is still none, the result is
        // empty.
        cards().scrollToItem(ui::IndexPath::forItem(item, 0), ui::CollectionViewScrollPosition::Top, false);
        harness->layout();
        auto cell = cards().cellForItemAt(ui::IndexPath::forItem(item, 0));
        return cell ? textsIn(*cell) : std::vector<std::string>{};
    }
    // The name is the third text of a card, hence index 2. A card without a cell gives no texts,
    // and at() then throws instead of letting the test pass on a missing card. Reading the names
    // leaves the grid scrolled to the last card.
    std::vector<std::string> names() {
        std::vector<std::string> shown;
        for (int item = 0; item < cards().numberOfItems(0); ++item) shown.push_back(cardTexts(item).at(2));
        return shown;
    }
    bool emptyStateShows() const { return labelShowing("暂无赛事") != nullptr; }
};

TEST_F(TournamentListTest, SegmentsFilterTheReplyLocallyAndBadgesFollowTheStatus) {
    open(MockReply::envelope(mixedReply()));
    const auto query = backend().requests("GET", "/tournament/list").back();
    EXPECT_EQ(query.queryValue("page"), "1");
    EXPECT_EQ(query.queryValue("page_size"), "20");
    // No status goes out with the request, so the back end is not asked to filter and the segments
    // have to do it themselves.
    EXPECT_EQ(query.queryValue("status"), std::nullopt);

    struct Segment {
        int index;
        std::vector<std::string> names;
    };
    // A tournament still to start, taking sign-ups or not, is under "进行中"; a state word reads
    // alike in any case.
    const Segment segments[] = {
        {0, {"进行赛", "即将赛", "报名赛"}},
        {1, {"结束赛", "大写赛"}},
        {2, {"进行赛", "即将赛", "报名赛", "结束赛", "大写赛", "取消赛"}},
    };
    // The first segment takes three of the six and the second two; the cancelled tournament
    // belongs to neither and shows only under the last, which holds the whole reply.
    for (const Segment& segment : segments) {
        SCOPED_TRACE(segment.index);
        switchTo(segment.index);
        EXPECT_EQ(names(), segment.names);
        EXPECT_FALSE(emptyStateShows());
    }
    EXPECT_EQ(backend().requests("GET", "/tournament/list").size(), 1u) << "switching sends nothing";

    struct Badge {
        const char* text;
        ui::Color fill;
    };
    // One badge for each card in reply order. "upcoming" and "registering" share a badge, "Ended"
    // gets the same one as "ended", and a status without wording of its own, "cancelled", is shown
    // as it was sent in the primary colour.
    const Badge badges[] = {{"进行中", AppColors::success()},      {"即将开始", AppColors::warning()},
                            {"即将开始", AppColors::warning()},    {"已结束", AppColors::textTertiary()},
                            {"已结束", AppColors::textTertiary()}, {"cancelled", AppColors::primary()}};
    // Relies on the loop above having left the last segment selected: only there do all six cards
    // show, in the order of the reply.
    for (int item = 0; item < 6; ++item) {
        SCOPED_TRACE(item);
        const std::vector<std::string> texts = cardTexts(item);
        ASSERT_EQ(texts.size(), 5u);
        EXPECT_EQ(texts[0], badges[item].text);
        const ui::Label* badge = labelIn(*cards().cellForItemAt(ui::IndexPath::forItem(item, 0)), badges[item].text);
        ASSERT_TRUE(badge);
        EXPECT_EQ(badge->backgroundColor(), badges[item].fill);
    }
    // Reading the badges left the grid at the sixth card, so the segment and the scroll position
    // are set back before the picture is taken.
    switchTo(0);
    cards().scrollToItem(ui::IndexPath::forItem(0, 0), ui::CollectionViewScrollPosition::Top, false);
    harness->layout();
    EXPECT_TRUE(harness->snapshot("tournament/centre.png"));
    expectTheTrophyWhole(*cards().cellForItemAt(ui::IndexPath::forItem(0, 0)));
}

// A card made for the grid is laid out once before the grid gives it its size: its constraints
// hold at any size, so the layout breaks none and says nothing (it wrote a conflict of each new
// card's badge to the error stream).
TEST_F(TournamentListTest, NewCardsLayOutWithoutBreakingAConstraint) {
    // The capture has to start before the screen opens, because the first layout of the cards is
    // what may write to the error stream.
    testing::internal::CaptureStderr();
    open(MockReply::envelope(mixedReply()));
    ASSERT_TRUE(harness->waitUntilQuiet());
    // Read while the capture is still running, so the layout done for this card is covered as
    // well. Its five texts, checked below, show that a card really was made; without one the
    // silence would prove nothing.
    const std::vector<std::string> first = cardTexts(0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(first.size(), 5u);
    EXPECT_EQ(said.find("Unable to satisfy constraints"), std::string::npos) << said;
}

// A prize pool and a team count the reply leaves out, or sends as null, are 0, as zeros that were sent.
TEST_F(TournamentListTest, ACardShowsItsFiguresAsDigitsAndAMissingGameAsAWord) {
    // Lacks the game as well as both figures: the figures fall back to 0 and the game to the word
    // "游戏". The two tournaments after it keep their game and differ only in sending 0 or null.
    json bare = {{"id", 9}, {"name", "草根杯"}, {"status", "ongoing"}};
    json zeros = tournament(3, "零元杯", "ongoing");
    zeros["prize_pool"] = 0;
    zeros["current_participants"] = 0;
    json nulls = tournament(4, "空白杯", "ongoing");
    nulls["prize_pool"] = nullptr;
    nulls["current_participants"] = nullptr;
    open(MockReply::envelope(json::array({tournament(1, "新春杯", "ongoing"), bare, zeros, nulls})));
    EXPECT_EQ(cardTexts(0), (std::vector<std::string>{"进行中", "CS2", "新春杯", "奖金: 50000", "24支队伍"}));
    EXPECT_EQ(cardTexts(1), (std::vector<std::string>{"进行中", "游戏", "草根杯", "奖金: 0", "0支队伍"}));
    EXPECT_EQ(cardTexts(2), (std::vector<std::string>{"进行中", "CS2", "零元杯", "奖金: 0", "0支队伍"}));
    EXPECT_EQ(cardTexts(3), (std::vector<std::string>{"进行中", "CS2", "空白杯", "奖金: 0", "0支队伍"}));
}

TEST_F(TournamentListTest, AnEmptyReplyOffersARefreshAndAFailedOneARetry) {
    open(MockReply::envelope(json::array()));
    // Each segment is tried, since an empty reply must give the empty state everywhere. The loop
    // ends on the last segment, which shows everything, and that is why six cards are expected
    // after the refresh.
    for (int segment : {0, 1, 2}) {
        switchTo(segment);
        EXPECT_TRUE(emptyStateShows()) << segment;
        EXPECT_FALSE(ScreenHarness::isVisible(cards()));
    }
    harness->expectLegibleLayout("tournament-centre-empty");

    // Nothing failed: the empty state offers no retry, and its refresh loads again.
    EXPECT_FALSE(harness->findByText("重试"));
    // The new reply is registered before the tap, because the refresh sends its request straight
    // from the button.
    backend().on("GET", "/tournament/list", MockReply::envelope(mixedReply()));
    ASSERT_TRUE(harness->tap("刷新"));
    waitForRequests("GET", "/tournament/list", 2);
    EXPECT_EQ(cards().numberOfItems(0), 6);
    EXPECT_FALSE(emptyStateShows());

    // A failed pull empties every segment and offers the error placeholder's retry.
    switchTo(1);
    // The pull starts from the second segment and the other two are checked afterwards, so a
    // failure is seen to clear all three and not just the one on show.
    backend().on("GET", "/tournament/list", MockReply::envelope(nullptr, 500, "赛事服务维护中"));
    harness->pullToRefresh(cards());
    waitForRequests("GET", "/tournament/list", 3);
    EXPECT_TRUE(waitForFailurePage());
    EXPECT_EQ(cards().numberOfItems(0), 0);
    EXPECT_FALSE(ScreenHarness::isVisible(cards()));
    EXPECT_TRUE(harness->findByText("重试"));
    harness->expectLegibleLayout("tournament-centre-failed");
    for (int segment : {0, 2}) {
        switchTo(segment);
        EXPECT_EQ(cards().numberOfItems(0), 0) << segment;
    }
    Toast::hide();
    // The loop above ended on the last segment, so a successful retry brings back all six cards,
    // as the refresh did. This is request 4, after the opening, the refresh and the pull.
    backend().on("GET", "/tournament/list", MockReply::envelope(mixedReply()));
    ASSERT_TRUE(harness->tap("重试"));
    waitForRequests("GET", "/tournament/list", 4);
    EXPECT_EQ(cards().numberOfItems(0), 6);
    EXPECT_TRUE(harness->find<LoadingView>() == nullptr) << "no overlay is left";
}

TEST_F(TournamentListTest, ATapUnderEndedOpensTheFilteredTournament) {
    // Ids are chosen so that a wrong index shows: under the second segment the cards are 4 and 8,
    // so item 1 is tournament 8, while item 1 of the unfiltered reply is tournament 4.
    open(MockReply::envelope(json::array(
        {tournament(1, "进行赛", "ongoing"), tournament(4, "结束赛", "ended"), tournament(8, "又结束赛", "ended")})));
    // The pattern answers for whichever tournament is opened, so a wrong one would not fail here;
    // the path checked at the end tells which was asked for.
    backend().on("GET", "/tournaments/{id}", MockReply::envelope(nullptr));
    switchTo(1);
    cards().layoutIfNeeded();
    auto cell = cards().cellForItemAt(ui::IndexPath::forItem(1, 0));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(harness->tap(cell.get()));
    harness->advance(0.5);
    EXPECT_EQ(navigation->topViewController()->title(), "赛事详情");
    waitForRequests("GET", "/tournaments/{id}", 1);
    EXPECT_EQ(backend().requests("GET", "/tournaments/{id}").back().path, "/tournaments/8");
}

// Back from a tournament (where a team may have signed up), the centre reads its page again and
// shows the new count, without covering the cards meanwhile.
TEST_F(TournamentListTest, BackFromATournamentTheCentreShowsItsTeamsAsTheyAreNow) {
    json signedUp = tournament(3, "报名赛", "registering");
    signedUp["current_participants"] = 25;
    auto reading = std::make_shared<testsupport::MockGate>();
    open(MockReply::envelope(json::array({tournament(3, "报名赛", "registering")})));
    // Registered after the first load, so only the reading on the way back gets it. It is held at
    // the gate to leave time to look at the screen while that reading is under way.
    backend().on("GET", "/tournament/list", MockReply(MockReply::envelope(json::array({signedUp}))).heldUntil(reading));
    backend().on("GET", "/tournaments/{id}", MockReply::envelope(nullptr));
    EXPECT_EQ(cardTexts(0).at(4), "24支队伍");
    openAndComeBack(cards().cellForItemAt(ui::IndexPath::forItem(0, 0)).get(), "赛事详情");
    waitForRequests("GET", "/tournament/list", 2);
    EXPECT_EQ(cardTexts(0).at(4), "24支队伍") << "the cards stay while the page is read again";
    EXPECT_FALSE(harness->find<LoadingView>()) << "and are not covered";
    reading->open();
    ASSERT_TRUE(harness->waitForRepliesOnTheirWay());
    // The reply has arrived by now, but the cards are read only after a layout pass, so that they
    // show the new count of 25.
    harness->layout();
    EXPECT_EQ(cardTexts(0).at(4), "25支队伍");
}

TEST_F(TournamentListTest, ASupersededLoadIsDropped) {
    auto firstReply = std::make_shared<testsupport::MockGate>();
    // The first load is still waiting for its reply when open() returns: its request has been
    // counted, but no card has come from it.
    open(MockReply(MockReply::envelope(json::array({tournament(1, "旧赛", "ongoing")}))).heldUntil(firstReply));
    backend().on("GET", "/tournament/list", MockReply::envelope(json::array({tournament(2, "新赛", "ongoing")})));
    // Starts a second load while the first is pending. Its reply is not held, so the later request
    // is answered first, the reverse of the order in which they were sent.
    harness->pullToRefresh(cards());
    waitForRequests("GET", "/tournament/list", 2);
    EXPECT_EQ(names(), std::vector<std::string>{"新赛"});
    // The first reply names a different tournament, so if it were applied now "旧赛" would take the
    // place of "新赛". The last check covers the loading overlay, which must not be left behind by
    // the load that was dropped.
    firstReply->open();
    ASSERT_TRUE(harness->waitForRepliesOnTheirWay());
    harness->layout();
    EXPECT_EQ(names(), std::vector<std::string>{"新赛"}) << "the late reply of the first load is dropped";
    EXPECT_TRUE(harness->find<LoadingView>() == nullptr);
}

} // namespace
