/*
 * Tests a TournamentViewModel's paged list, status filter, sign-up and withdrawal, its other loads
 * and its status texts against a mock back end. Each test sets the reply for a route, starts an
 * action and waits for a given number of entries in a log shared by model callbacks and
 * completions. The log's order, the requests recorded and the model's lists are then compared.
 * Gates hold replies back where a test needs loads to overlap or a reply to outlive the model.
 * Several tables run their rows on one model, so there a row builds on the state left by the one
 * before.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ViewModelTest.h"
#include "ViewModels/TournamentViewModel.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;

using Strings = std::vector<std::string>;

// `count` tournaments with the ids first, first + 1, ...
json tournamentsReply(int64_t first, int count) {
    // Starts as an explicit array so that a count of 0 gives an empty list and not null; the last
    // paging step relies on that.
    json list = json::array();
    for (int64_t id = first; id < first + count; ++id)
        list.push_back({{"id", id}, {"name", "赛事" + std::to_string(id)}, {"status", "ongoing"}});
    return list;
}

// Carries no data, only the message that should reappear after "error " in the log.
MockReply tournamentRefusal(const std::string& message) { return MockReply::envelope(nullptr, 400, message, 400); }

// Adds list helpers and a recording completion to the common fixture with its model, back end and
// log.
class TournamentViewModelTest : public viewmodeltest::ViewModelTest<TournamentViewModel> {
protected:
    std::vector<int64_t> ids() const {
        std::vector<int64_t> found;
        for (const TournamentItem& tournament : model->tournaments) found.push_back(tournament.id);
        return found;
    }
    // Static, since it needs no model: it builds expected ids, to be compared with what ids()
    // reads from the model.
    static std::vector<int64_t> range(int64_t first, int count) {
        std::vector<int64_t> found;
        for (int64_t id = first; id < first + count; ++id) found.push_back(id);
        return found;
    }
    // Takes the newest of the recorded list requests, so at least one must have been sent before
    // it is called.
    testsupport::RecordedRequest lastListRequest() const {
        return harness->backend().requests("GET", "/tournament/list").back();
    }
    // Loads a page and waits for its four callbacks.
    void load(bool refresh, const MockReply& reply) {
        // Without this the entries of the load before would already satisfy the wait for four.
        log.clear();
        backend().on("GET", "/tournament/list", reply);
        model->loadTournaments(refresh);
        // A failed assertion here leaves only this helper; the test that called it goes on to its
        // own checks.
        ASSERT_TRUE(waitForLog(4));
        EXPECT_EQ(log, (Strings{"loading", "loaded", "success", "update"}));
    }
    std::function<void(bool)> recordAnswer() {
        // Completions write to the same log as the callbacks, so the comparisons can tell which
        // came first.
        return [this](bool answer) { log.push_back(answer ? "answer yes" : "answer no"); };
    }
};

TEST_F(TournamentViewModelTest, PagesByStatusAndAShortPageEndsPaging) {
    EXPECT_EQ(model->currentPage(), 1);
    EXPECT_TRUE(model->hasMoreData);
    struct Step {
        std::function<void()> before;
        bool refresh;
        int count;
        const char* page;
        std::optional<std::string> status;
        std::vector<int64_t> ids;
        int currentPage;
        bool hasMoreData;
    };
    // Two full pages and then 5 rows end the unfiltered list at 45 ids, with currentPage at 4, the
    // next page to ask for. The status change comes with a refresh, which restarts at page 1 and
    // makes hasMoreData true again. The final empty page adds no ids, yet still moves currentPage
    // from 2 to 3 and ends the paging.
    const Step steps[] = {
        {nullptr, false, 20, "1", std::nullopt, range(1, 20), 2, true},
        {nullptr, false, 20, "2", std::nullopt, range(1, 40), 3, true},
        {nullptr, false, 5, "3", std::nullopt, range(1, 45), 4, false},
        {[&] { model->selectedStatus = TournamentStatus::ended; }, true, 20, "1", "ended", range(1, 20), 2, true},
        {nullptr, false, 0, "2", "ended", range(1, 20), 3, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.page);
        // Setting selectedStatus sends nothing by itself; the load that follows picks it up. Steps
        // without a change leave the function empty, so it has to be tested before the call.
        if (step.before) step.before();
        // The first id follows from the page: page 3 starts at 1 + 20 * 2 = 41, and its 5 rows run
        // to 45.
        load(step.refresh, MockReply::envelope(tournamentsReply(1 + 20 * (std::stoi(step.page) - 1), step.count)));
        const auto request = lastListRequest();
        EXPECT_EQ(request.queryValue("page"), step.page);
        EXPECT_EQ(request.queryValue("page_size"), "20");
        // An empty optional on both sides means the parameter was not sent at all, which differs
        // from sending it empty.
        EXPECT_EQ(request.queryValue("status"), step.status);
        EXPECT_EQ(request.queryValue("game_id"), std::nullopt);
        EXPECT_EQ(request.queryValue("keyword"), std::nullopt);
        EXPECT_EQ(ids(), step.ids);
        EXPECT_EQ(model->currentPage(), step.currentPage);
        EXPECT_EQ(model->hasMoreData, step.hasMoreData);
    }
}

TEST_F(TournamentViewModelTest, ARefreshEmptiesAtOnceAndAFailedOneLeavesItEmpty) {
    load(false, MockReply::envelope(tournamentsReply(1, 20)));
    load(false, MockReply::envelope(tournamentsReply(21, 5)));
    // The list must have ended first, or the refresh turning hasMoreData back to true would not be
    // visible.
    ASSERT_FALSE(model->hasMoreData);

    log.clear();
    backend().on("GET", "/tournament/list", tournamentRefusal("服务器维护中"));
    model->loadTournaments(true);
    // Checked before any wait, so the list, the page and hasMoreData must all be reset inside the
    // call itself.
    EXPECT_TRUE(model->tournaments.empty()) << "emptied before the reply";
    EXPECT_EQ(model->currentPage(), 1);
    EXPECT_TRUE(model->hasMoreData);
    ASSERT_TRUE(waitForLog(3));
    EXPECT_EQ(log, (Strings{"loading", "loaded", "error 服务器维护中"}));
    // The 25 rows are not brought back by the failure, and the page stays 1, so a further load
    // would start from the beginning.
    EXPECT_TRUE(model->tournaments.empty());
    EXPECT_EQ(model->currentPage(), 1);
    EXPECT_TRUE(model->hasMoreData);
}

TEST_F(TournamentViewModelTest, SelectingNoStatusDropsTheFilterAndReloadsFromPageOne) {
    model->selectedStatus = TournamentStatus::registering;
    load(false, MockReply::envelope(tournamentsReply(1, 20)));
    EXPECT_EQ(lastListRequest().queryValue("status"), "registering");
    // Moves the paging past page 1, so that the "1" expected after the status changes proves a
    // restart.
    load(false, MockReply::envelope(tournamentsReply(21, 20)));

    log.clear();
    backend().on("GET", "/tournament/list", MockReply::envelope(tournamentsReply(100, 3)));
    // Choosing a status starts the reload on its own, without a call to loadTournaments. The old
    // 40 rows are gone as soon as it returns, before the reply.
    model->selectStatus(std::nullopt);
    EXPECT_TRUE(model->tournaments.empty());
    ASSERT_TRUE(waitForLog(4));
    EXPECT_EQ(lastListRequest().queryValue("status"), std::nullopt);
    EXPECT_EQ(lastListRequest().queryValue("page"), "1");
    EXPECT_EQ(ids(), range(100, 3));
}

TEST_F(TournamentViewModelTest, ASecondPageAskedForWhileOneIsOutSendsNothing) {
    auto page = std::make_shared<testsupport::MockGate>();
    backend().on("GET", "/tournament/list", MockReply(MockReply::envelope(tournamentsReply(1, 20))).heldUntil(page));
    model->loadTournaments();
    // The first request has to be out before the second load is tried, otherwise nothing would be
    // there to block it.
    ASSERT_TRUE(backend().waitForRequests(1));
    model->loadTournaments();
    settle();
    EXPECT_EQ(backend().requests("GET", "/tournament/list").size(), 1u);
    page->open();
    ASSERT_TRUE(waitForLog(4));
    // Checks once more after the reply has landed, in case the ignored load had merely been put
    // off until then.
    settle();
    EXPECT_EQ(backend().requests("GET", "/tournament/list").size(), 1u);
    EXPECT_EQ(ids(), range(1, 20));
}

TEST_F(TournamentViewModelTest, SignUpBodiesCarryOnlyWhatIsGiven) {
    backend().on("POST", "/tournament/{id}/register", MockReply::envelope(nullptr));
    struct Case {
        const char* name;
        std::optional<std::string> teamName;
        std::optional<std::vector<int64_t>> teammates;
        json body;
    };
    // A missing value leaves its key out, while an empty teammates vector is sent as an empty
    // array. The JSON library reads a list of pairs that start with a string as an object, and
    // {10002, 10003} as an array because its first element is a number. json::object() is spelled
    // out because an empty initializer would be null.
    const Case cases[] = {
        {"nothing", std::nullopt, std::nullopt, json::object()},
        {"a name", "星辰战队", std::nullopt, {{"team_name", "星辰战队"}}},
        {"no teammates", std::nullopt, std::vector<int64_t>{}, {{"teammates", json::array()}}},
        {"both",
         "星辰战队",
         std::vector<int64_t>{10002, 10003},
         {{"team_name", "星辰战队"}, {"teammates", {10002, 10003}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        model->registerTournament(7, c.teamName, c.teammates, recordAnswer());
        ASSERT_TRUE(waitForLog(4, 0.1));
        EXPECT_EQ(log, (Strings{"loading", "answer yes", "loaded", "update"})) << "the completion runs in the reply";
        const auto request = backend().requests("POST", "/tournament/{id}/register").back();
        EXPECT_EQ(request.path, "/tournament/7/register");
        EXPECT_EQ(request.json(), c.body);
    }

    log.clear();
    // A refusal keeps the same order: the answer still comes between "loading" and "loaded", and
    // the error takes the place of "update".
    backend().on("POST", "/tournament/{id}/register", tournamentRefusal("报名人数已满"));
    model->registerTournament(7, std::nullopt, std::nullopt, recordAnswer());
    ASSERT_TRUE(waitForLog(4));
    EXPECT_EQ(log, (Strings{"loading", "answer no", "loaded", "error 报名人数已满"}));
}

TEST_F(TournamentViewModelTest, WithdrawingRaisesNoLoading) {
    struct Case {
        const char* name;
        MockReply reply;
        Strings log;
    };
    // The whole log is just two entries, with the answer first. Signing up puts the same answer
    // between "loading" and "loaded" instead.
    const Case cases[] = {
        {"accepted", MockReply::envelope(nullptr), {"answer yes", "update"}},
        {"refused", tournamentRefusal("你没有报名该赛事"), {"answer no", "error 你没有报名该赛事"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // The path is the one used for signing up; only the method tells the two actions apart.
        backend().on("DELETE", "/tournament/{id}/register", c.reply);
        model->unregisterTournament(9, recordAnswer());
        ASSERT_TRUE(waitForLog(c.log.size(), 0.1));
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(backend().requests("DELETE", "/tournament/{id}/register").back().path, "/tournament/9/register");
    }
}

TEST_F(TournamentViewModelTest, TheOtherLoadsReplaceTheirListsAndReportAlike) {
    json tournament = {{"id", 5}, {"name", "新春杯"}, {"status", "registering"}};
    json match = {{"id", 1}, {"tournament_id", 5}};
    json ranking = {{"id", 1}, {"tournament_id", 5}, {"user_id", 10001}, {"rank", 1}};
    // The fixed paths before the one with an id, which would take them too.
    backend().on("GET", "/tournament/my", MockReply::envelope(json::array({tournament})));
    // The same tournament is sent twice, and the ranking row three times below, so the sizes
    // expected later also show that equal entries are not merged.
    backend().on("GET", "/tournament/banners", MockReply::envelope(json::array({tournament, tournament})));
    backend().on("GET", "/tournament/{id}", MockReply::envelope(tournament));
    backend().on("GET", "/tournament/{id}/matches", MockReply::envelope(json::array({match})));
    backend().on("GET", "/tournament/{id}/ranking", MockReply::envelope(json::array({ranking, ranking, ranking})));
    struct Case {
        const char* name;
        std::function<void()> start;
        Strings log;
        std::function<bool()> filled;
    };
    // Banners, matches and ranking load without "loading" and "loaded"; the detail and the user's
    // own tournaments report both. Each row carries its own check that the right field was filled,
    // since the log alone cannot tell one load from another.
    const Case cases[] = {
        {"banners", [&] { model->loadBanners(); }, {"success", "update"}, [&] { return model->banners.size() == 2; }},
        {"detail",
         [&] { model->loadTournamentDetail(5); },
         {"loading", "loaded", "success", "update"},
         [&] { return model->currentTournament && model->currentTournament->name == "新春杯"; }},
        {"matches", [&] { model->loadMatches(5); }, {"success", "update"}, [&] { return model->matches.size() == 1; }},
        {"ranking", [&] { model->loadRanking(5); }, {"success", "update"}, [&] { return model->rankings.size() == 3; }},
        {"my",
         [&] { model->loadMyTournaments(); },
         {"loading", "loaded", "success", "update"},
         [&] { return model->myTournaments.size() == 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        c.start();
        ASSERT_TRUE(waitForLog(c.log.size(), 0.1));
        EXPECT_EQ(log, c.log);
        EXPECT_TRUE(c.filled());
    }
    // The call takes no page argument, yet the request carries the first page and the usual size
    // of 20.
    const auto mine = backend().requests("GET", "/tournament/my").back();
    EXPECT_EQ(mine.queryValue("page"), "1");
    EXPECT_EQ(mine.queryValue("page_size"), "20");

    log.clear();
    backend().on("GET", "/tournament/{id}/matches", tournamentRefusal("赛事不存在"));
    // Asks for another tournament than the 5 loaded above. The refusal gives a single entry, and
    // the one match already held stays.
    model->loadMatches(6);
    ASSERT_TRUE(waitForLog(1, 0.1));
    EXPECT_EQ(log, Strings{"error 赛事不存在"});
    EXPECT_EQ(model->matches.size(), 1u) << "a failure keeps what was there";
}

// A detail, matches or ranking load asked for again before its reply: the reply of the first,
// coming last, is dropped, and what shows is the second's.
TEST_F(TournamentViewModelTest, TheLateReplyOfASupersededLoadIsDropped) {
    auto tournamentReply = [](int64_t id) {
        return MockReply::envelope({{"id", id}, {"name", "赛事" + std::to_string(id)}, {"status", "ongoing"}});
    };
    // The match id is ten times the tournament id, 20 for tournament 2, so the two fields cannot
    // be confused when the result is read.
    auto matchesReply = [](int64_t id) {
        return MockReply::envelope(json::array({{{"id", id * 10}, {"tournament_id", id}}}));
    };
    auto rankingReply = [](int64_t id) {
        return MockReply::envelope(
            json::array({{{"id", id * 10}, {"tournament_id", id}, {"user_id", 1}, {"rank", 1}}}));
    };
    // Banner and own-tournament requests carry no id, so the id inside the reply is what shows
    // which of the two replies was used.
    auto listReply = [](int64_t id) { return MockReply::envelope(tournamentsReply(id, 1)); };
    struct Case {
        const char* name;
        const char* path;
        std::function<MockReply(int64_t)> reply;
        std::function<void(int64_t)> load;
        Strings log;
        std::function<int64_t()> shown;
    };
    // The paths without an id first: a route for "/tournament/{id}" would answer them too.
    const Case cases[] = {
        {"banners",
         "/tournament/banners",
         listReply,
         [&](int64_t) { model->loadBanners(); },
         {"success", "update"},
         [&] { return model->banners.empty() ? 0 : model->banners.front().id; }},
        {"my tournaments",
         "/tournament/my",
         listReply,
         [&](int64_t) { model->loadMyTournaments(); },
         {"loading", "loading", "loaded", "success", "update"},
         [&] { return model->myTournaments.empty() ? 0 : model->myTournaments.front().id; }},
        {"detail",
         "/tournament/{id}",
         tournamentReply,
         [&](int64_t id) { model->loadTournamentDetail(id); },
         {"loading", "loading", "loaded", "success", "update"},
         [&] { return model->currentTournament ? model->currentTournament->id : 0; }},
        {"matches",
         "/tournament/{id}/matches",
         matchesReply,
         [&](int64_t id) { model->loadMatches(id); },
         {"success", "update"},
         [&] { return model->matches.empty() ? 0 : model->matches.front().tournamentId; }},
        {"ranking",
         "/tournament/{id}/ranking",
         rankingReply,
         [&](int64_t id) { model->loadRanking(id); },
         {"success", "update"},
         [&] { return model->rankings.empty() ? 0 : model->rankings.front().tournamentId; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The loop does not clear the log itself, so the exact comparison at its end counts on
        // this reset, as does a field that shows nothing yet.
        resetModel();
        auto first = std::make_shared<testsupport::MockGate>();
        // The first load's reply (for tournament 1) is held; the second's comes at once.
        backend().on("GET", c.path, std::vector<MockReply>{MockReply(c.reply(1)).heldUntil(first), c.reply(2)});
        // Earlier cases have added to the total, so the wait is for one more than the count so
        // far.
        const std::size_t before = backend().requestCount();
        c.load(1);
        // Replies are given out in the order of the requests. Were the second load to arrive
        // first, it would take the held reply meant for tournament 1.
        ASSERT_TRUE(backend().waitForRequests(before + 1));
        c.load(2);
        ASSERT_TRUE(waitForLog(c.log.size()));
        EXPECT_EQ(c.shown(), 2);
        // Opened only after the newer result shows, which makes the first reply the last to
        // arrive.
        first->open();
        settle();
        EXPECT_EQ(log, c.log) << "nothing more is reported";
        EXPECT_EQ(c.shown(), 2) << "the newer tournament's stays";
    }
}

TEST_F(TournamentViewModelTest, AReleasedViewModelCallsNoCompletion) {
    auto replies = std::make_shared<testsupport::MockGate>();
    backend().on("POST", "/tournament/{id}/register", MockReply(MockReply::envelope(nullptr)).heldUntil(replies));
    backend().on("DELETE", "/tournament/{id}/register", MockReply(MockReply::envelope(nullptr)).heldUntil(replies));
    model->registerTournament(1, std::nullopt, std::nullopt, recordAnswer());
    model->unregisterTournament(1, recordAnswer());
    ASSERT_TRUE(backend().waitForRequests(2));
    // Brings the sign-up's "loading" into the log before the release. The withdrawal reports none,
    // so exactly one entry is expected at the end.
    harness->drain();
    model.reset();
    replies->open();
    settle();
    EXPECT_EQ(log, Strings{"loading"}) << "only what came before the release";
}

// The words of the tournament screens; a status of no known state is not called one it is not.
TEST_F(TournamentViewModelTest, StatusTextSpeaksAsTheScreens) {
    struct Case {
        const char* status;
        const char* text;
    };
    // "Ended" with a capital gets the same text as "ended", and a status without a text of its own
    // is shown as it came.
    const Case cases[] = {{"registering", "报名中"}, {"ongoing", "进行中"}, {"ended", "已结束"},
                          {"upcoming", "即将开始"},  {"Ended", "已结束"},   {"待定", "待定"}};
    for (const Case& c : cases) {
        TournamentItem tournament;
        tournament.statusRaw = c.status;
        EXPECT_EQ(model->statusText(tournament), c.text) << c.status;
    }
}

} // namespace
