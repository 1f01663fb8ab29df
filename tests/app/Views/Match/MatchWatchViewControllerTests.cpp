/*
 * Covers the live board in two layers: how one entry of the reply is read and worded, and how the
 * screen keeps, replaces or drops what it shows as replies come in. The screen tests hand
 * openBoard() a list of replies that are used up in order, the first by opening the screen and the
 * next ones by a refresh, a retry or a return to the screen. Where the timing matters, a gate
 * holds one reply back until the test opens it. Checks that something does not happen come after a
 * wait for the reply, as they would otherwise pass too early.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "MatchCentreScreenTest.h"
#include "Views/Common/Toast.h"
#include "Views/Match/LiveMatch.h"
#include "Views/Match/MatchWatchViewController.h"
#include "platform/ui/controllers/ActivityViewController.h"
#include "platform/ui/controls/Button.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;

// Stands for a key that is left out. It can't be null, because null is a value that a reply may
// really carry and that a case below sends.
const json absent = json::value_t::discarded;

json liveEntry(const json& scoreA, const json& scoreB, const std::string& status = "第三局进行中",
               int64_t viewers = 12860) {
    json entry = {{"id", 101},        {"team_a", "夜行者战队"},  {"team_b", "星辰战队"},
                  {"status", status}, {"viewer_count", viewers}, {"stream_url", "http://127.0.0.1:1/x.m3u8"}};
    // A discarded score writes no key at all, while nullptr writes the key with a null. Both read
    // as a score that is not known.
    if (!scoreA.is_discarded()) entry["score_a"] = scoreA;
    if (!scoreB.is_discarded()) entry["score_b"] = scoreB;
    return entry;
}

TEST(LiveMatchTest, TheScoreShowsWhenEitherIsKnownAndRequiredKeysFailTheEntry) {
    struct Case {
        // Shown through SCOPED_TRACE, so a failing case can be told from the others.
        const char* name;
        json entry;
        const char* info; // nullptr: does not read
    };
    // The viewer count and a numeric id are required, and an entry without them does not read. The
    // stream address is not: its case below still gives a full text.
    json withoutViewers = liveEntry(1, 1);
    withoutViewers.erase("viewer_count");
    json idAsText = liveEntry(1, 1);
    idAsText["id"] = "101";
    json withoutStream = liveEntry(1, 1);
    withoutStream.erase("stream_url");
    // A score that is missing, null or -1 becomes "-" as long as the other one is known. With 3
    // and no right score the text is "3 : -"; with neither it is "VS". The second line is the
    // status, where "live" turns into 进行中 and other text stays as it is.
    const Case cases[] = {
        {"both", liveEntry(2, 1), "夜行者战队 2 : 1 星辰战队\n第三局进行中"},
        {"only the left: the right is not known", liveEntry(3, absent), "夜行者战队 3 : - 星辰战队\n第三局进行中"},
        {"only the right, null left", liveEntry(nullptr, 4), "夜行者战队 - : 4 星辰战队\n第三局进行中"},
        {"neither", liveEntry(absent, absent), "夜行者战队 VS 星辰战队\n第三局进行中"},
        {"an empty status", liveEntry(absent, absent, ""), "夜行者战队 VS 星辰战队\n"},
        {"no stream", withoutStream, "夜行者战队 1 : 1 星辰战队\n第三局进行中"},
        {"a state word, a score not known yet", liveEntry(2, -1, "live"), "夜行者战队 2 : - 星辰战队\n进行中"},
        {"no viewer count", withoutViewers, nullptr},
        {"the id as text", idAsText, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto read = readReply(c.entry, MatchWatch::readLiveMatch);
        // An assertion that ends the test, so the text is compared only where reading went as the
        // case says.
        ASSERT_EQ(read.has_value(), c.info != nullptr);
        if (read) {
            EXPECT_EQ(read->infoText(), c.info);
        }
    }
}

class MatchWatchTest : public MatchCentreScreenTest {
protected:
    // The replies are served one per request. There should be one for the opening and one for each
    // further read that the test causes.
    void openBoard(std::vector<MockReply> replies, int64_t matchId = 0) {
        backend().on("GET", "/match/{id}/live", std::move(replies));
        screen = std::make_shared<MatchWatchViewController>();
        screen->matchId = matchId;
        open(screen, "/match/{id}/live");
    }
    void tapButton(const std::string& title) {
        // Searches by title, so a label with the same words is not taken for the button.
        ASSERT_TRUE(
            harness->tap(harness->find<ui::Button>([&](const ui::Button& b) { return b.currentTitle() == title; })));
        harness->advance(0.1);
    }
    // The panel's texts: the badge, the viewer count and the match text.
    bool panelShows(const std::string& viewers, const std::string& info) const {
        // All three have to be visible at once, so a panel with a new match text but an old viewer
        // count does not pass.
        return labelShowing("● LIVE") && labelShowing(viewers) && labelShowing(info);
    }

    std::shared_ptr<MatchWatchViewController> screen;
};

// A failed reply keeps the panel and says why; an empty list says nothing is live now, also over a
// match shown before (whose score and viewers are no longer so).
TEST_F(MatchWatchTest, TheFirstEntryFillsThePanelAFailedReplyKeepsItAndAnEmptyOneClearsIt) {
    json withoutViewers = liveEntry(1, 1);
    withoutViewers.erase("viewer_count");
    // Five replies: the first answers the opening, the other four the refreshes in the loop below.
    // They are an empty list, two entries, an entry without viewers, an empty list again, and an
    // entry without scores or status.
    openBoard({MockReply::envelope(json::array()),
               MockReply::envelope(json::array({liveEntry(3, absent), liveEntry(9, 9, "另一场", 1)})),
               MockReply::envelope(json::array({withoutViewers})), MockReply::envelope(json::array()),
               MockReply::envelope(json::array({liveEntry(absent, absent, "", 0)}))});
    EXPECT_EQ(lastPath("/match/{id}/live"), "/match/0/live") << "an unset match is 0";
    EXPECT_EQ(screen->title(), "观战");
    EXPECT_TRUE(panelShows("👁 --", "暂无直播")) << "an empty first reply says there is none, and no count";
    harness->expectLegibleLayout("match-watch-empty");
    EXPECT_TRUE(harness->snapshot("match/match-watch-empty.png"));

    struct Case {
        const char* viewers;
        const char* info;
        bool failed = false;
    };
    // One row for each refresh, in the order of the replies. The second repeats the texts of the
    // first because the reply it stands for fails and leaves the panel alone; the third shows that
    // an empty list, being a good reply, does clear it.
    const Case cases[] = {
        {"👁 12860", "夜行者战队 3 : - 星辰战队\n第三局进行中"},       // only the first of two entries
        {"👁 12860", "夜行者战队 3 : - 星辰战队\n第三局进行中", true}, // an unreadable entry fails the reply
        {"👁 --", "暂无直播"},                                         // nothing is live any more
        {"👁 0", "夜行者战队 VS 星辰战队\n"},
    };
    // Starts at 1 for the request that opening the screen made, so the first refresh waits for the
    // second request and the last for the fifth.
    std::size_t count = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.info);
        // Puts away the toast of the pass before, so a failure message found below belongs to this
        // refresh.
        Toast::hide();
        tapButton("刷新");
        waitForRequests("GET", "/match/{id}/live", ++count);
        settle();
        EXPECT_TRUE(panelShows(c.viewers, c.info));
        // The old score stays, but never passes for a fresh one.
        EXPECT_EQ(toastShows("刷新失败: 数据格式不正确"), c.failed);
        // True only after the first refresh, when the panel is filled and has not failed yet.
        if (count == 2) {
            harness->expectLegibleLayout("match-watch");
            EXPECT_TRUE(harness->snapshot("match/match-watch.png"));
        }
    }
}

// A board never filled that could not be read says why in the page's place, with a retry that
// reads it again.
TEST_F(MatchWatchTest, AFirstLoadThatFailedIsAFailurePageWithARetry) {
    openBoard({MockReply::envelope(nullptr, 500, "服务器开小差"), MockReply::envelope(json::array({liveEntry(2, 1)}))});
    settle();
    // The failure text is looked for on the page, so a toast with the same words must be gone
    // first.
    Toast::hide();
    harness->advance(1);
    EXPECT_TRUE(harness->shows("服务器开小差"));
    EXPECT_FALSE(labelShowing("加载中...")) << "the panel gives way to the failure";
    EXPECT_FALSE(labelShowing("暂无直播"));
    harness->expectLegibleLayout("match-watch-failed");
    EXPECT_TRUE(harness->snapshot("match/match-watch-failed.png"));
    ASSERT_TRUE(harness->tap("重试"));
    waitForRequests("GET", "/match/{id}/live", 2);
    ASSERT_TRUE(
        harness->waitUntil([&] { return panelShows("👁 12860", "夜行者战队 2 : 1 星辰战队\n第三局进行中"); }));
    EXPECT_FALSE(harness->shows("重试"));
}

// Shown again, the board is read again without a word: the panel stays until the answer replaces
// it, and a failure then keeps it silently.
TEST_F(MatchWatchTest, ShownAgainTheBoardIsReadAgainQuietly) {
    auto again = std::make_shared<testsupport::MockGate>();
    // One reply for the opening and one for each of the two returns to the screen. The first
    // return is held so that the panel can be looked at while the read is still open, the second
    // fails.
    openBoard({MockReply::envelope(json::array({liveEntry(1, 0)})),
               MockReply::envelope(json::array({liveEntry(2, 0)})).heldUntil(again),
               MockReply::envelope(nullptr, 500, "服务器开小差")});
    settle();
    const std::string first = "夜行者战队 1 : 0 星辰战队\n第三局进行中";
    ASSERT_TRUE(panelShows("👁 12860", first));
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    harness->advance(0.5);
    navigation->popViewController(false);
    harness->advance(0.5);
    // Makes sure that the second request has arrived and is waiting. Without this the old panel
    // might be seen simply because nothing had been asked yet.
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    EXPECT_TRUE(panelShows("👁 12860", first)) << "the panel stays while it is read again";
    again->open();
    ASSERT_TRUE(harness->waitUntil([&] { return labelShowing("夜行者战队 2 : 0 星辰战队\n第三局进行中") != nullptr; }));

    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    harness->advance(0.5);
    navigation->popViewController(false);
    harness->advance(0.5);
    waitForRequests("GET", "/match/{id}/live", 3);
    // Gives the failure time to reach the screen; the checks below are mostly for things that must
    // not appear.
    settle();
    EXPECT_TRUE(labelShowing("夜行者战队 2 : 0 星辰战队\n第三局进行中"));
    EXPECT_TRUE(harness->toastTexts().empty()) << "a quiet read's failure says nothing";
    EXPECT_FALSE(harness->shows("重试"));
}

TEST_F(MatchWatchTest, BeforeTheFirstAnswerNoCountAndNoWordThatNothingIsLive) {
    auto answered = std::make_shared<testsupport::MockGate>();
    // The gate keeps the board between its request and its answer, a state that would otherwise
    // pass too fast to be checked.
    openBoard({MockReply::envelope(json::array({liveEntry(2, 1)})).heldUntil(answered)});
    EXPECT_TRUE(panelShows("👁 --", "加载中..."));
    EXPECT_FALSE(labelShowing("暂无直播"));
    answered->open();
    ASSERT_TRUE(
        harness->waitUntil([&] { return panelShows("👁 12860", "夜行者战队 2 : 1 星辰战队\n第三局进行中"); }));
}

TEST_F(MatchWatchTest, AnOlderReplyArrivingLastIsDroppedAndTheToastEndsWithTheData) {
    auto older = std::make_shared<testsupport::MockGate>();
    // The opening gets 1 : 0, the first refresh the held 2 : 0, the second refresh 3 : 0 at once.
    // The answers therefore arrive in the order 1, 3, 2, and the last to come must not win.
    openBoard({MockReply::envelope(json::array({liveEntry(1, 0)})),
               MockReply::envelope(json::array({liveEntry(2, 0, "旧比分")})).heldUntil(older),
               MockReply::envelope(json::array({liveEntry(3, 0, "新比分")}))});
    const std::string newest = "夜行者战队 3 : 0 星辰战队\n新比分";
    tapButton("刷新");
    // The second tap must wait until the first refresh has been received, or the held reply could
    // go to the wrong request.
    waitForRequests("GET", "/match/{id}/live", 2);
    EXPECT_TRUE(toastShows("刷新中...")) << "while the data is on its way";

    tapButton("刷新");
    waitForRequests("GET", "/match/{id}/live", 3);
    ASSERT_TRUE(harness->waitUntil([&] { return labelShowing(newest) != nullptr; }));
    harness->advance(0.3);
    EXPECT_TRUE(harness->toastTexts().empty()) << "the toast ends when the data arrived";

    older->open();
    // The held reply has to be through before the panel is looked at; checked sooner, the newest
    // score would be there whether or not the late one is dropped.
    ASSERT_TRUE(harness->waitForRepliesOnTheirWay());
    harness->layout();
    EXPECT_TRUE(panelShows("👁 12860", newest)) << "the reply of the superseded refresh is dropped";
    // Dropping the late reply does not set off another read.
    EXPECT_EQ(backend().requests("GET", "/match/{id}/live").size(), 3u);
}

TEST_F(MatchWatchTest, LikeSaysItIsNotOfferedAndShareOffersTheFixedSentence) {
    openBoard({MockReply::envelope(json::array({liveEntry(1, 0)}))}, 101);
    EXPECT_EQ(lastPath("/match/{id}/live"), "/match/101/live");
    tapButton("点赞");
    EXPECT_TRUE(toastShows("赛事点赞暂未开放")) << "no success for a like that is not counted";
    EXPECT_FALSE(toastShows("点赞成功"));
    // Counts requests to any path, so a like sent elsewhere would be noticed too. The one is the
    // board's own read.
    EXPECT_EQ(backend().requests().size(), 1u) << "a like sends nothing";

    tapButton("分享");
    harness->advance(0.5);
    auto* sheet = harness->presented<ui::ActivityViewController>();
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->activityItems().size(), 1u);
    // std::get throws if the item is not a string, so this also checks the kind of item that is
    // shared. The sentence names neither the teams nor the score.
    EXPECT_EQ(std::get<std::string>(sheet->activityItems()[0]), "一起来看赛事直播!");
}

} // namespace
