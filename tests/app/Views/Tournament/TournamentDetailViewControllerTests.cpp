/*
 * Opens the tournament detail screen on canned replies from a mock back end and checks what it
 * shows, then checks the decoding of the record with no screen at all. The screen tests share one
 * path: a reply is registered for the path, the screen is pushed, its request is awaited, and
 * labels and buttons are then found by the text they show. That order matters, because the reply
 * has to be in place before the screen asks. Replies that must come late are held by a gate the
 * test opens itself. Tests that open the screen several times pop it between rounds.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Constants/AppColors.h"
#include "EsportsScreenTest.h"
#include "Views/Common/Toast.h"
#include "Views/Tournament/TournamentDetail.h"
#include "Views/Tournament/TournamentDetailViewController.h"
#include "platform/ui/lists/TableView.h"
#include "support/MockBackend.h"
#include "support/StateSnapshots.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;

// A detail as a back end that does not say whether the user's team is in sends it.
json detail(const std::string& status = "registration") {
    // The types matter as much as the values: prize_pool is text while max_teams and current_teams
    // are numbers, and the tests below change one key at a time against this base. is_registered
    // is left out, so a test that needs it adds it.
    return {{"id", 5},
            {"title", "新春杯"},
            {"description", "五人组队参赛，单败淘汰。"},
            {"banner_url", "http://127.0.0.1:1/banner.png"},
            {"status", status},
            {"start_date", "2027-01-10"},
            {"end_date", "2027-01-24 22:00"},
            {"prize_pool", "50000"},
            {"max_teams", 16},
            {"current_teams", 12}};
}

// Puts the detail screen on the navigation stack and takes it off again, so that one test can run
// through a table of cases with a fresh screen for each.
class TournamentDetailTest : public EsportsScreenTest {
protected:
    void open(MockReply reply, int64_t id = 5) {
        const std::string path = "/tournaments/" + std::to_string(id);
        // The backend's record of requests spans the whole test, so the wait is for one more than
        // were there before the push. On the third round of a loop two are already recorded and
        // the wait is for three; waiting for one would be met by an old request.
        const std::size_t before = backend().requests("GET", path).size();
        backend().on("GET", path, std::move(reply));
        push(std::make_shared<TournamentDetailViewController>(id));
        waitForRequests("GET", path.c_str(), before + 1);
    }
    // Pops without animation, lets half a second pass, and hides the toast separately through its
    // static call, so that a message from one case does not show in the next.
    void leave() {
        navigation->popToRootViewController(false);
        harness->advance(0.5);
        Toast::hide();
    }
    // The button is looked up by its sign-up title, so this is false when it is hidden and also
    // when it reads "已报名". Tests of an entered team therefore look that other title up themselves.
    bool joinShows() const {
        ui::Button* join = buttonTitled("立即报名");
        return join && ScreenHarness::isVisible(*join);
    }
};

TEST_F(TournamentDetailTest, TheStateLineAndSignUpFollowTheStatus) {
    struct Case {
        const char* status;
        const char* line;
        ui::Color colour;
        bool signUp;
    };
    // Only the registration status offers the sign-up. Capitals make no difference, and a status
    // without wording of its own, such as "待定", is shown as it was sent, in the colour of a
    // finished tournament.
    const Case cases[] = {
        {"registration", "状态: 报名中", AppColors::warning(), true},
        {"ongoing", "状态: 进行中", AppColors::success(), false},
        {"finished", "状态: 已结束", AppColors::textTertiary(), false},
        {"upcoming", "状态: 即将开始", AppColors::warning(), false},
        {"Registration", "状态: 报名中", AppColors::warning(), true},
        {"FINISHED", "状态: 已结束", AppColors::textTertiary(), false},
        {"待定", "状态: 待定", AppColors::textTertiary(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        open(MockReply::envelope(detail(c.status)));
        const ui::Label* line = labelShowing(c.line);
        // The label is dereferenced on the next line, so a missing one has to end the test here
        // and not merely be recorded.
        ASSERT_TRUE(line);
        EXPECT_EQ(line->textColor(), c.colour);
        EXPECT_EQ(joinShows(), c.signUp);
        for (const char* text : {"新春杯", "五人组队参赛，单败淘汰。", "奖金池: 50000", "队伍: 12/16",
                                 "时间: 2027-01-10 - 2027-01-24 22:00", "查看赛程", "查看排行"})
            EXPECT_TRUE(harness->findByText(text)) << text;
        // The comparison is exact, so "Registration" does not match and the picture is taken once,
        // in the first round.
        if (std::string(c.status) == "registration") {
            EXPECT_TRUE(harness->snapshot("tournament/detail.png"));
            expectTheTrophyWhole(*navigation->topViewController()->view());
        }
        leave();
    }
}

// Whether the user's team is in, left out or null, is "not in": the sign-up stays offered while it is
// open, as for a detail that says so; one that says the team is in turns it off.
TEST_F(TournamentDetailTest, ASignUpIsOfferedUnlessTheDetailSaysTheTeamIsIn) {
    // A discarded value stands for "leave the key out". Null cannot serve as that mark, because a
    // null sent by the back end is a case of its own.
    const json absent = json::value_t::discarded;
    const struct {
        const char* name;
        json entered;
        const char* title;
        bool enabled;
    } cases[] = {{"left out", absent, "立即报名", true},
                 {"null", nullptr, "立即报名", true},
                 {"not in", false, "立即报名", true},
                 {"in", true, "已报名", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        json reply = detail();
        if (!c.entered.is_discarded()) reply["is_registered"] = c.entered;
        open(MockReply::envelope(reply));
        // The button's title and state depend on the reply, so the status line that the reply
        // fills in is awaited before the button is looked up.
        waitFor([&] { return labelShowing("状态: 报名中") != nullptr; }, "the detail");
        ui::Button* join = buttonTitled(c.title);
        ASSERT_TRUE(join);
        EXPECT_TRUE(ScreenHarness::isVisible(*join));
        EXPECT_EQ(ScreenHarness::isEnabled(*join), c.enabled);
        leave();
    }
}

TEST_F(TournamentDetailTest, DatesAreShownVerbatimAndANumericPrizeIsRefused) {
    // With both dates empty the line keeps only its fixed parts: "时间: ", nothing, " - ", nothing.
    // That is why the expected text has two spaces after the colon and one at the end.
    json empty = detail();
    empty["start_date"] = "";
    empty["end_date"] = "";
    empty.erase("banner_url");
    open(MockReply::json(empty));
    EXPECT_TRUE(labelShowing("时间:  - "));
    leave();

    // The same amount as in detail(), but as a number. One key of the wrong type refuses the whole
    // record, so the title is missing too and not only the prize.
    json numeric = detail();
    numeric["prize_pool"] = 50000;
    open(MockReply::envelope(numeric));
    EXPECT_TRUE(waitForFailurePage()) << "a reply that cannot be read is a failure";
    EXPECT_FALSE(harness->findByText("新春杯")) << "the labels stay empty";
    EXPECT_FALSE(joinShows()) << "whether sign-up is open is not known";
}

// The schedule and the rankings open before the tournament has come and after it failed; the
// sign-up is not offered until the tournament says it is open.
TEST_F(TournamentDetailTest, EntriesOpenTheirScreensBeforeAndAfterAFailedLoad) {
    struct Entry {
        const char* button;
        const char* title;
    };
    const Entry entries[] = {{"查看赛程", "赛程安排"}, {"查看排行", "赛事排行"}};
    // Four rounds: each of the two buttons once while the reply is held back and once after a
    // failed load.
    for (bool failed : {false, true}) {
        for (const Entry& entry : entries) {
            SCOPED_TRACE(std::string(entry.button) + (failed ? " after a failure" : " before the reply"));
            auto detailReply = std::make_shared<testsupport::MockGate>();
            if (failed) {
                // The failure is sent without a gate, so nothing waits on this one; opening it now
                // keeps both branches alike for the shared steps below.
                detailReply->open();
                open(MockReply::envelope(nullptr, 500, "赛事服务维护中"), 77);
                EXPECT_TRUE(waitForFailurePage());
            } else open(MockReply(MockReply::envelope(detail())).heldUntil(detailReply), 77);
            EXPECT_FALSE(joinShows());
            ASSERT_TRUE(harness->tap(entry.button));
            harness->advance(0.5);
            EXPECT_EQ(navigation->topViewController()->title(), entry.title);
            // The root, the detail and the screen just opened: the entry pushes on top of the
            // detail and does not replace it.
            EXPECT_EQ(navigation->viewControllers().size(), 3u);
            // Lets the held detail arrive while another screen covers its own, and settles before
            // leaving, so that no reply from this round is still pending in the next.
            detailReply->open();
            settle();
            leave();
        }
    }
    // Each screen asked for tournament 77's own data.
    EXPECT_EQ(backend().requests("GET", "/tournaments/77/rankings").size(), 2u);
}

// Back from a sign-up the page reads the tournament again: one team more, and the entry says the
// user's team is in. A reading overtaken by a later one is dropped when it comes at last.
TEST_F(TournamentDetailTest, BackFromASignUpThePageShowsTheTournamentAsItIsNow) {
    // The tournament as it stands after the sign-up: 13 teams where detail() has 12, and the
    // user's team marked as in. The different count lets the label show which of the two replies
    // was applied.
    json entered = detail();
    entered["current_teams"] = 13;
    entered["is_registered"] = true;
    auto lateReading = std::make_shared<testsupport::MockGate>();
    backend().on("GET", "/tournaments/5/matches", MockReply::envelope(json::array()));
    backend().on(
        "GET", "/teams",
        MockReply::envelope(json::array(
            {{{"id", 11}, {"name", "雷霆战队"}, {"members", 3}, {"max_members", 5}, {"wins", 10}, {"losses", 2}}})));
    backend().on("POST", "/tournaments/5/join", MockReply::envelope(nullptr));
    open(MockReply::envelope(detail()));
    // Replaces the reply only once the first load is done. The next two readings take these in
    // turn: request 2 gets the old detail, held at the gate, and request 3 gets the entered one at
    // once. The held reply still says 12 teams, so applying it late would visibly turn the label
    // back.
    backend().on("GET", "/tournaments/5",
                 std::vector<MockReply>{MockReply(MockReply::envelope(detail())).heldUntil(lateReading),
                                        MockReply::envelope(entered)});
    EXPECT_TRUE(labelShowing("队伍: 12/16"));
    EXPECT_TRUE(joinShows());

    ASSERT_TRUE(harness->tap("立即报名"));
    harness->advance(0.5);
    waitForRequests("GET", "/teams", 1);
    auto* teams = firstIn<ui::TableView>(*navigation->topViewController()->view());
    ASSERT_TRUE(teams);
    auto row = teams->cellForRowAt({0, 0});
    ASSERT_TRUE(row && harness->tap(row.get()));
    ASSERT_TRUE(harness->tap("确认报名"));
    // The sign-up has to be sent before the title is checked, since the way back to the detail
    // follows from it.
    waitForRequests("POST", "/tournaments/5/join", 1);
    harness->advance(0.5);
    EXPECT_EQ(navigation->topViewController()->title(), "赛事详情");
    waitForRequests("GET", "/tournaments/5", 2);

    // The reading after the sign-up is held; the schedule opened and left asks again.
    openAndComeBack(harness->findByText("查看赛程"), "赛程安排");
    waitForRequests("GET", "/tournaments/5", 3);
    EXPECT_TRUE(labelShowing("队伍: 13/16")) << "the team that entered is counted";
    EXPECT_FALSE(joinShows());
    ui::Button* entry = buttonTitled("已报名");
    ASSERT_TRUE(entry);
    EXPECT_TRUE(ScreenHarness::isVisible(*entry));
    EXPECT_FALSE(ScreenHarness::isEnabled(*entry)) << "an entered team is not signed up again";
    // Only now does the reply to request 2 arrive, after the one to request 3 is already on show.
    // The layout pass comes before the checks so that a wrongly applied reply would be seen in the
    // labels.
    lateReading->open();
    ASSERT_TRUE(harness->waitForRepliesOnTheirWay());
    harness->layout();
    EXPECT_TRUE(labelShowing("队伍: 13/16")) << "an overtaken reading that comes late is dropped";
    EXPECT_FALSE(joinShows());
    EXPECT_TRUE(testsupport::snapshotState(*harness, "tournament/detail-entered", true));
}

// Changes one key of a good detail at a time and checks whether the record still reads. The banner
// may be absent or null. So may is_registered: the base reply has no such key and reads, yet text
// in its place refuses the record.
TEST(TournamentDetailRecordTest, EveryKeyButTheBannerIsRequiredAndTyped) {
    struct Case {
        const char* name;
        const char* key;
        json value;
        bool reads;
    };
    const json absent = json::value_t::discarded;
    // The first case sets id to the 5 it already has, so it tests the untouched reply. Each other
    // case differs from that one in a single key, which ties a failure to that key.
    const Case cases[] = {
        {"as sent", "id", 5, true},
        {"no banner", "banner_url", absent, true},
        {"a null banner", "banner_url", nullptr, true},
        {"entered", "is_registered", true, true},
        {"not entered", "is_registered", false, true},
        {"entered or not, null", "is_registered", nullptr, true},
        {"entered as text", "is_registered", "yes", false},
        {"a numeric prize", "prize_pool", 50000, false},
        {"no title", "title", absent, false},
        {"teams as text", "max_teams", "16", false},
        {"no end date", "end_date", absent, false},
    };
    for (const Case& c : cases) {
        json reply = detail();
        // A discarded value removes the key, while a null is written into the reply as null, so
        // "absent" and "null" stay separate cases.
        if (c.value.is_discarded()) reply.erase(c.key);
        else reply[c.key] = c.value;
        EXPECT_EQ(readAsReply(reply, TournamentDetail::readTournamentDetail).has_value(), c.reads) << c.name;
    }
}

} // namespace
