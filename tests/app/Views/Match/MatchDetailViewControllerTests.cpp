/*
 * Checks the match detail record, then the screen built on it. The record tests decode JSON
 * directly, while the screen tests set replies for "/match/{id}", push the controller and read its
 * labels and timeline rows. When a test lists several replies, they answer the requests in the
 * order sent, so the order of pushes, pops and retries decides which score the page gets.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "MatchCentreScreenTest.h"
#include "Views/Common/ErrorView.h"
#include "Views/Match/MatchDetail.h"
#include "Views/Match/MatchDetailViewController.h"
#include "platform/ui/controllers/NavigationController.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;

json event(int64_t minute, const std::string& type, const std::string& team, const std::string& description) {
    return {{"minute", minute}, {"type", type}, {"team", team}, {"description", description}};
}

// A reply with the keys the reader needs, so that a case can spoil just one of them. The second
// score is fixed at 1, so the header reads as `scoreA` and then " : 1".
json detail(json events, int64_t scoreA = 2, const std::string& status = "finished") {
    return {{"id", 102},
            {"team_a_name", "狼队"},
            {"team_b_name", "虎队"},
            {"team_a_score", scoreA},
            {"team_b_score", 1},
            {"status", status},
            {"start_time", "2026-12-12 19:00"},
            {"tournament_name", "周末挑战赛"},
            {"events", std::move(events)}};
}

TEST(MatchDetailRecordTest, EveryKeyIsRequiredAndEventsReadAsTheirTitle) {
    // The key is taken from inside an event, not from the match itself: one incomplete event makes
    // the whole match unreadable.
    json withoutTeam = detail(json::array({event(1, "a", "b", "c")}));
    withoutTeam["events"][0].erase("team");
    json withoutTournament = detail(json::array());
    withoutTournament.erase("tournament_name");
    json nullStatus = detail(json::array());
    // A key that is present but null fails just as a missing one does; it is not read as an empty
    // string.
    nullStatus["status"] = nullptr;
    struct Case {
        const char* name;
        json reply;
        bool reads;
    };
    const Case cases[] = {
        {"the whole match", detail(json::array({event(1, "a", "b", "c")})), true},
        {"no events", detail(json::array()), true},
        {"an event without its team", withoutTeam, false},
        {"no tournament", withoutTournament, false},
        {"a null status", nullStatus, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readReply(c.reply, MatchDetail::readMatchDetail).has_value(), c.reads) << c.name;

    struct Line {
        MatchDetail::MatchEvent event;
        const char* title;
    };
    // An empty type or team leaves its place in the title, so minute 0 with neither gives "0' [] "
    // with the space at its end. A negative minute is left out together with its mark: -3 gives
    // "[暂停] 虎队".
    const Line lines[] = {
        {{12, "击杀", "狼队", ""}, "12' [击杀] 狼队"},
        {{0, "", "", ""}, "0' [] "},
        {{-3, "暂停", "虎队", ""}, "[暂停] 虎队"},
        {{120, "胜利", "", ""}, "120' [胜利] "},
    };
    for (const Line& line : lines) EXPECT_EQ(line.event.titleText(), line.title);
}

class MatchDetailTest : public MatchCentreScreenTest {
protected:
    std::shared_ptr<MatchDetailViewController> openDetail(MockReply reply, int64_t matchId = 0) {
        // The reply and the match id are both set before the push, since opening the screen sends
        // the request and the id is part of its path.
        backend().on("GET", "/match/{id}", std::move(reply));
        auto screen = std::make_shared<MatchDetailViewController>();
        screen->matchId = matchId;
        open(screen, "/match/{id}");
        return screen;
    }
};

TEST_F(MatchDetailTest, TheHeaderAndTheTimelineShowTheMatchInWords) {
    // A score of -1 stands for a figure not known and shows as a dash, hence "- : 1" below. The
    // last event has no description, and its row keeps an empty second text with no placeholder.
    openDetail(MockReply::envelope(detail(json::array({event(5, "击杀", "狼队", "上路单杀"),
                                                       event(9, "", "", "下路一塔"), event(16, "小龙", "狼队", "")}),
                                          -1, "finished")));
    EXPECT_EQ(lastPath("/match/{id}"), "/match/0") << "an unset match is 0";
    EXPECT_EQ(navigation->topViewController()->title(), "赛事详情");
    for (const char* text : {"狼队", "- : 1", "虎队", "已结束", "2026-12-12 19:00"})
        EXPECT_TRUE(labelShowing(text)) << text;
    EXPECT_FALSE(harness->findByText("finished")) << "no raw state";
    EXPECT_FALSE(harness->findByText("周末挑战赛")) << "the tournament is not shown";
    EXPECT_EQ(rows(table()), (std::vector<std::vector<std::string>>{
                                 {"5' [击杀] 狼队", "上路单杀"}, {"9' [] ", "下路一塔"}, {"16' [小龙] 狼队", ""}}));
}

TEST_F(MatchDetailTest, AFailureSaysWhyInThePagesPlaceAndARetryReadsTheMatchAgain) {
    json unreadable = detail(json::array({event(1, "a", "b", "c")}));
    unreadable["events"][0].erase("minute");
    // The first request gets the unreadable match and the retry gets the good one.
    backend().on("GET", "/match/{id}",
                 std::vector<MockReply>{MockReply::envelope(unreadable), MockReply::envelope(detail(json::array()))});
    auto screen = std::make_shared<MatchDetailViewController>();
    screen->matchId = 102;
    open(screen, "/match/{id}");
    EXPECT_EQ(lastPath("/match/{id}"), "/match/102");
    EXPECT_FALSE(harness->findByText("狼队"));
    EXPECT_TRUE(harness->find<ErrorView>([](const ErrorView& v) { return testsupport::ScreenHarness::isVisible(v); }))
        << "not a blank page";
    EXPECT_TRUE(harness->toastTexts().empty());

    ASSERT_TRUE(harness->tap("重试"));
    // The count covers the requests of the whole test, so 2 means the first load and one retry.
    waitForRequests("GET", "/match/{id}", 2);
    EXPECT_TRUE(labelShowing("狼队"));
    EXPECT_FALSE(harness->find<ErrorView>([](const ErrorView& v) { return testsupport::ScreenHarness::isVisible(v); }));
}

// Shown again, the match is read again without covering the page: the score it had stays until the
// answer replaces it, a reply of the read before that comes late is dropped, and a failure of a
// read again keeps the page without a word.
TEST_F(MatchDetailTest, ShownAgainTheMatchIsReadAgainQuietly) {
    // Each gate holds back one reply until the test opens it, which lets the test choose the order
    // in which the answers arrive.
    auto late = std::make_shared<testsupport::MockGate>();
    auto now = std::make_shared<testsupport::MockGate>();
    // In order of request: 2 : 1 at once, 3 : 1 held by `late`, 4 : 1 held by `now`, and last a
    // server error. The different first scores tell which reply the page is showing.
    backend().on("GET", "/match/{id}",
                 std::vector<MockReply>{MockReply::envelope(detail(json::array())),
                                        MockReply::envelope(detail(json::array(), 3)).heldUntil(late),
                                        MockReply::envelope(detail(json::array(), 4)).heldUntil(now),
                                        MockReply::envelope(nullptr, 500, "服务器开小差", 500)});
    auto screen = std::make_shared<MatchDetailViewController>();
    screen->matchId = 102;
    open(screen, "/match/{id}");
    ASSERT_TRUE(labelShowing("2 : 1"));

    // Covering the page and popping back shows it again, which starts another read. Doing so twice
    // leaves the second and third reads both unanswered.
    for (int cover = 0; cover < 2; ++cover) {
        navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
        harness->advance(0.5);
        navigation->popViewController(false);
        harness->advance(0.5);
    }
    // Both replies must be waiting at their gates before the page is checked; otherwise 2 : 1
    // could be seen simply because no new read had begun.
    ASSERT_TRUE(backend().waitForHeldReplies(2));
    EXPECT_TRUE(labelShowing("2 : 1")) << "the page stays while it is read again";
    // The newer read is answered first. The older one, opened afterwards, would turn 4 : 1 into 3
    // : 1 if its reply were still accepted.
    now->open();
    waitForRequests("GET", "/match/{id}", 3);
    EXPECT_TRUE(harness->waitUntil([&] { return labelShowing("4 : 1"); }));
    late->open();
    // Without this wait the check below could pass before the late reply had arrived at all.
    EXPECT_TRUE(harness->waitUntilQuiet());
    EXPECT_TRUE(labelShowing("4 : 1")) << "the older read's reply is dropped";

    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    harness->advance(0.5);
    navigation->popViewController(false);
    harness->advance(0.5);
    waitForRequests("GET", "/match/{id}", 4);
    // Ten seconds pass in steps, each after the traffic has gone quiet, so that any repeat waiting
    // on the clock is sent and answered before the page is checked.
    for (int second = 0; second < 10; ++second) {
        EXPECT_TRUE(harness->waitUntilQuiet());
        harness->advance(1);
    }
    EXPECT_TRUE(labelShowing("4 : 1"));
    EXPECT_FALSE(harness->find<ErrorView>([](const ErrorView& v) { return testsupport::ScreenHarness::isVisible(v); }));
    EXPECT_TRUE(harness->toastTexts().empty());
}

// Ten events do not fit in the timeline's 300 points: it scrolls to the last of them.
TEST_F(MatchDetailTest, TheTimelineScrollsToItsLastEvent) {
    json events = json::array();
    // Minutes run from 3 to 30 in steps of 3, and odd events go to 狼队, even ones to 虎队. The tenth
    // is therefore minute 30 for 虎队, which is the row expected at index 9.
    for (int minute = 1; minute <= 10; ++minute)
        events.push_back(
            event(minute * 3, "团战", minute % 2 ? "狼队" : "虎队", "第" + std::to_string(minute) + "波团战"));
    openDetail(MockReply::envelope(detail(events)), 102);
    ASSERT_EQ(table().numberOfRows(0), 10);
    harness->expectLegibleLayout("match-detail");
    EXPECT_TRUE(harness->snapshot("match/match-detail.png"));
    // The table keeps its fixed height however many events there are; the rows beyond it make the
    // content taller than the frame, and that is what leaves something to scroll.
    EXPECT_DOUBLE_EQ(table().frame().size.height, MatchDetailViewController::eventsHeight);
    EXPECT_TRUE(table().isScrollEnabled());
    EXPECT_GT(table().contentSize().height, table().frame().size.height);
    EXPECT_EQ(rowTexts(table(), 9), (std::vector<std::string>{"30' [团战] 虎队", "第10波团战"}));
    // Checked after row 9 has been read, since the test makes no scroll call of its own.
    EXPECT_GT(table().contentOffset().y, 0) << "the last rows are reached by scrolling the timeline";
}

} // namespace
