/*
 * Checks the match-watching page as a user would see it, after a first test that hands replies
 * straight to the decoder. Each screen test queues replies for the match route, opens the page
 * through the fixture, then taps buttons and reads labels, toasts and the player. Queued replies
 * are used up in order, so the count given to waitForRequests also tells which reply is in play.
 * Gates hold a reply back, letting a test look at the page between a request and its answer.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "EsportsScreenTest.h"
#include "support/MediaFixtures.h"
#include "support/MockBackend.h"
#include "Views/Common/Toast.h"
#include "Views/Tournament/WatchMatchDetail.h"
#include "Views/Tournament/WatchMatchViewController.h"
#include "platform/media/playback/Player.h"
#include "platform/media/playback/PlayerItem.h"
#include "platform/media/playback/PlayerViewController.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;

// Builds the payload of one match, always with id 31. A discarded score leaves its key out, while
// a null score is written as a JSON null, so both forms of an unknown score can be tried.
json watched(const json& scoreA, const json& scoreB, const std::string& streamUrl,
             const std::string& stage = "半决赛 第二局") {
    json match = {
        {"id", 31}, {"team_a_name", "狼队"}, {"team_b_name", "虎队"}, {"stage", stage}, {"stream_url", streamUrl}};
    if (!scoreA.is_discarded()) match["score_a"] = scoreA;
    if (!scoreB.is_discarded()) match["score_b"] = scoreB;
    return match;
}

// Null can't mark an absent score because a null score is itself one of the cases; a discarded
// value is never a legal part of a JSON document, so it can't be mistaken for one.
const json unscored = json::value_t::discarded;

// A score not given reads "-" as on the schedule's cards, not 0.
TEST(WatchMatchDetailTest, AMissingOrNegativeScoreIsUnknownAndRequiredKeysFailTheReply) {
    struct Case {
        const char* name;
        json reply;
        const char* score; // nullptr: does not read
    };
    // Each broken reply starts from a complete one and spoils a single key, so a failed read can
    // only be due to that key.
    json withoutTeamB = watched(1, 2, "");
    withoutTeamB.erase("team_b_name");
    json idAsText = watched(1, 2, "");
    idAsText["id"] = "31";
    json nullStream = watched(1, 2, "");
    nullStream["stream_url"] = nullptr;
    // The "neither" case covers both forms at once: the left key is absent and the right one is
    // null.
    const Case cases[] = {
        {"both", watched(2, 1, ""), "2 : 1"},
        {"only the left", watched(3, unscored, ""), "3 : -"},
        {"neither", watched(unscored, nullptr, ""), "- : -"},
        {"nought each", watched(0, 0, ""), "0 : 0"},
        {"below 0: not known yet", watched(-1, 4, ""), "- : 4"},
        {"the right below 0", watched(1, -1, ""), "1 : -"},
        {"no second team", withoutTeamB, nullptr},
        {"the id as text", idAsText, nullptr},
        {"a null stream", nullStream, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded<WatchMatch::MatchDetail> match = readAsReply(c.reply, WatchMatch::readMatchDetail);
        ASSERT_EQ(match.has_value(), c.score != nullptr);
        // Replies that should fail hold no value, so the score is read only behind this check.
        if (match) {
            EXPECT_EQ(match->scoreText(), c.score);
        }
    }
}

class WatchMatchTest : public EsportsScreenTest {
protected:
    // The replies are registered before the push because showing the page sends the first read.
    // With setId false, matchId is left as the controller's constructor set it.
    void open(std::vector<MockReply> replies, int64_t matchId = 31, bool setId = true) {
        backend().on("GET", "/tournaments/matches/{id}", std::move(replies));
        screen = std::make_shared<WatchMatchViewController>();
        if (setId) screen->matchId = matchId;
        push(screen);
        waitForRequests("GET", "/tournaments/matches/{id}", 1);
    }
    // Looks only at the page's direct children and returns a pointer the page still owns, or null
    // when no player is embedded.
    media::PlayerViewController* playerScreen() const {
        for (const auto& child : screen->children())
            if (auto* found = dynamic_cast<media::PlayerViewController*>(child.get())) return found;
        return nullptr;
    }
    // Null when there is no player screen. The shared pointer lets a test keep an earlier player
    // alive, so a later comparison can't be fooled by a reused address.
    std::shared_ptr<media::Player> player() const { return playerScreen() ? playerScreen()->player() : nullptr; }
    // A failed ASSERT here leaves only this helper; the calling test goes on.
    void tapSymbol(const std::string& symbol) {
        ASSERT_TRUE(harness->tap(buttonWithSymbol(symbol)));
        harness->advance(0.1);
    }
    std::string stream() { return backend().origin() + "/hls/match31/live.m3u8"; }

    std::shared_ptr<WatchMatchViewController> screen;
};

TEST_F(WatchMatchTest, TheReplyFillsTheLabelsAndPlaysItsStream) {
    // The movie must exist and be served before the page opens, since playback starts as soon as
    // the reply is in.
    testsupport::writeTestMovie(home.path(), "match.m3u8", media::AssetWriter::FileType::HLS);
    const std::string movie = testsupport::serveFolder(backend(), home.path()) + "match.m3u8";
    open({MockReply::envelope(watched(3, 0, movie))});
    EXPECT_EQ(backend().requests("GET", "/tournaments/matches/{id}").at(0).path, "/tournaments/matches/31");
    EXPECT_EQ(screen->title(), "观看比赛");
    for (const char* text : {"🔴 LIVE", "狼队", "VS", "虎队", "3 : 0", "半决赛 第二局"})
        EXPECT_TRUE(labelShowing(text)) << text;
    ASSERT_TRUE(player());
    EXPECT_EQ(player()->currentItem()->url().absoluteString(), movie);
    EXPECT_GT(player()->rate(), 0) << "playback starts at once";
    // A rate above 0 only shows that playback was asked for; a current frame shows that the stream
    // was really fetched and decoded.
    ASSERT_TRUE(harness->waitUntil([&] { return player()->currentFrame() != nullptr; }, 10));
    EXPECT_FALSE(tabBarShows()) << "the page runs to the foot of the screen";
    EXPECT_TRUE(harness->snapshot("tournament/watch-match.png"));
}

TEST_F(WatchMatchTest, AnUnsetMatchIsNoughtAndAnAddressThatIsNoWebAddressPlaysNothing) {
    struct Case {
        const char* url;
    };
    // The file and rtmp entries are well-formed URLs with a scheme other than http or https, so a
    // check for mere URL syntax would let them through.
    const Case cases[] = {{""}, {"not a url"}, {"file:///etc/passwd"}, {"rtmp://127.0.0.1/live/a"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        navigation.reset();
        open({MockReply::envelope(watched(unscored, unscored, c.url, ""))}, 0, false);
        EXPECT_EQ(backend().requests("GET", "/tournaments/matches/{id}").back().path, "/tournaments/matches/0");
        EXPECT_TRUE(labelShowing("- : -"));
        EXPECT_TRUE(labelShowing("虎队"));
        EXPECT_FALSE(player());
        EXPECT_TRUE(harness->toastTexts().empty()) << "nothing is said";
        // open waits for a count of 1, which the request of the previous case would already meet
        // if it were kept.
        backend().clearRequests();
    }
}

TEST_F(WatchMatchTest, AFailedReplyIsOneErrorToastAndKeepsWhatWasShown) {
    // The envelope reports success but its payload lacks a required key, so this refresh fails in
    // decoding, unlike the 404 that follows.
    json withoutTeamB = watched(1, 1, stream());
    withoutTeamB.erase("team_b_name");
    auto failure = std::make_shared<testsupport::MockGate>();
    MockReply heldFailure = MockReply::envelope(withoutTeamB);
    heldFailure.heldUntil(failure);
    // In order: the first load at 2 : 1, the held undecodable reply, the 404, and a good refresh
    // at 2 : 2.
    open({MockReply::envelope(watched(2, 1, stream())), heldFailure,
          MockReply::envelope(nullptr, 404, "比赛不存在", 404), MockReply::envelope(watched(2, 2, stream()))});
    auto first = player();
    ASSERT_TRUE(first);

    tapSymbol("arrow.clockwise");
    waitForRequests("GET", "/tournaments/matches/{id}", 2);
    EXPECT_TRUE(toastShows("刷新中...")) << "at once, before the reply";
    failure->open();
    ASSERT_TRUE(waitForToast("数据解析失败"));
    ASSERT_EQ(harness->toastTexts().size(), 1u);
    EXPECT_TRUE(harness->toastTexts().front().starts_with("数据解析失败")) << harness->toastTexts().front();
    EXPECT_TRUE(labelShowing("2 : 1")) << "the labels keep the earlier reply";
    EXPECT_TRUE(labelShowing("虎队"));
    EXPECT_EQ(player(), first);

    tapSymbol("arrow.clockwise");
    waitForRequests("GET", "/tournaments/matches/{id}", 3);
    EXPECT_EQ(harness->toastTexts(), (std::vector<std::string>{"比赛不存在"})) << "the error replaces the notice";

    tapSymbol("arrow.clockwise");
    waitForRequests("GET", "/tournaments/matches/{id}", 4);
    EXPECT_TRUE(labelShowing("2 : 2"));
    ASSERT_TRUE(player());
    EXPECT_NE(player(), first) << "a refresh starts the stream again on a new player";
    EXPECT_GT(player()->rate(), 0);
}

// Two refreshes whose replies cross: the first one's, which comes last, is dropped, so the score
// shown is the newer one.
TEST_F(WatchMatchTest, TheLateReplyOfASupersededRefreshIsDropped) {
    auto firstRefresh = std::make_shared<testsupport::MockGate>();
    MockReply older = MockReply::envelope(watched(1, 1, "", "第二局"));
    older.heldUntil(firstRefresh);
    // Every reply has its own stage and score, so the labels tell which one is on show.
    open({MockReply::envelope(watched(0, 0, "", "第一局")), older, MockReply::envelope(watched(2, 1, "", "第三局"))});
    EXPECT_TRUE(labelShowing("0 : 0"));
    tapSymbol("arrow.clockwise");
    // The first refresh must reach the backend before the second tap, so that it is the one that
    // takes the held reply.
    waitForRequests("GET", "/tournaments/matches/{id}", 2);
    tapSymbol("arrow.clockwise");
    waitForRequests("GET", "/tournaments/matches/{id}", 3);
    EXPECT_TRUE(labelShowing("2 : 1"));
    firstRefresh->open();
    // Without this wait the checks below could pass merely because the late reply had not arrived
    // yet.
    ASSERT_TRUE(harness->waitForRepliesOnTheirWay());
    harness->layout();
    EXPECT_TRUE(labelShowing("2 : 1")) << "the newer score stays";
    EXPECT_TRUE(labelShowing("第三局"));
    EXPECT_FALSE(labelShowing("1 : 1"));
}

TEST_F(WatchMatchTest, TheChatSheetOpensMessagesOrHelpAndLeavingPausesTheStream) {
    open({MockReply::envelope(watched(1, 0, stream()))});
    struct Case {
        const char* action;
        const char* title; // nullptr: nothing opens
    };
    // Cancel comes first and opens nothing, so it leaves the stream running for the next case.
    const Case cases[] = {{"取消", nullptr}, {"进入消息中心", "消息"}, {"联系在线客服", "客服帮助"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        ASSERT_GT(player()->rate(), 0);
        tapSymbol("message.fill");
        harness->advance(0.5);
        ui::AlertController* sheet = harness->alert();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->preferredStyle(), ui::AlertControllerStyle::ActionSheet);
        EXPECT_EQ(sheet->title(), "比赛聊天");
        EXPECT_EQ(sheet->message(), "独立比赛聊天室开发中,暂时可通过以下渠道与玩家/客服讨论本场比赛:");
        EXPECT_GT(player()->rate(), 0) << "the sheet leaves playback running";
        ASSERT_TRUE(harness->chooseAlertAction(c.action));
        harness->advance(0.6);
        if (!c.title) {
            EXPECT_EQ(navigation->topViewController(), screen.get());
            continue;
        }
        EXPECT_EQ(navigation->topViewController()->title(), c.title);
        EXPECT_EQ(player()->rate(), 0) << "the stream pauses behind the pushed screen";
        const std::shared_ptr<media::Player> playing = player();
        // Counted before the pop, because coming back reads the match again: with only the opening
        // read made, reads is 1 and the wait is for 2.
        const std::size_t reads = backend().requests("GET", "/tournaments/matches/{id}").size();
        navigation->popViewController(false);
        harness->advance(0.1);
        waitForRequests("GET", "/tournaments/matches/{id}", reads + 1);
        settle();
        EXPECT_EQ(player(), playing) << "the match read again leaves the stream on its player";
        EXPECT_EQ(player()->rate(), 0) << "coming back leaves it paused";
        // Returning leaves the stream paused, so it is started by hand to meet the rate check at
        // the top of the next case.
        player()->play();
    }
}

// A match never shown that could not be read says why in the page's place, with a retry that
// reads it again.
TEST_F(WatchMatchTest, AFirstLoadThatFailedIsAFailurePageWithARetry) {
    open({MockReply::envelope(nullptr, 404, "比赛不存在"), MockReply::envelope(watched(2, 1, "", "第三局"))});
    settle();
    // The toast is cleared first so that the message found next is the page's own.
    Toast::hide();
    harness->advance(1);
    EXPECT_TRUE(harness->shows("比赛不存在")) << "in the page's place";
    EXPECT_FALSE(labelShowing("🔴 LIVE"));
    EXPECT_FALSE(labelShowing("VS"));
    EXPECT_TRUE(harness->snapshot("tournament/watch-match-failed.png"));
    ASSERT_TRUE(harness->tap("重试"));
    waitForRequests("GET", "/tournaments/matches/{id}", 2);
    // The request is counted before its answer is drawn, so the label has to be waited for.
    ASSERT_TRUE(harness->waitUntil([&] { return labelShowing("2 : 1") != nullptr; }));
    EXPECT_TRUE(labelShowing("🔴 LIVE"));
    EXPECT_FALSE(harness->shows("重试"));
}

} // namespace
