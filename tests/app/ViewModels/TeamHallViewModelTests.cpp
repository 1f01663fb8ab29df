/*
 * Drives a TeamHallViewModel against a mock back end and checks its paging, publishing, joining
 * and status texts. A test sets a route's reply, calls the model, waits until the shared log holds
 * the expected number of entries, then compares the log, the model's fields and the requests sent.
 * Model callbacks and completion answers go into that one log, so its order shows which ran first.
 * Replies held behind a gate let a test overlap two loads, or release the model while requests are
 * still out.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ViewModelTest.h"
#include "ViewModels/TeamHallViewModel.h"
#include "support/TeamSamples.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
namespace team = testsupport::team;

using Strings = std::vector<std::string>;

// The ids first, first + 1, ..., first + count - 1.
std::vector<int64_t> teamIdRange(int64_t first, int count) {
    // A count of 0 gives an empty vector, and the last id is first + count - 1, so (200, 3) yields
    // 200, 201 and 202.
    std::vector<int64_t> ids;
    for (int64_t id = first; id < first + count; ++id) ids.push_back(id);
    return ids;
}

// A failure reply with no data; its message is the text the tests expect after "error " in the
// log.
MockReply refusal(const std::string& message) { return MockReply::envelope(nullptr, 400, message, 400); }

// Adds the team hall's own helpers to the common fixture, which supplies the model, the mock back
// end and the log.
class TeamHallViewModelTest : public viewmodeltest::ViewModelTest<TeamHallViewModel> {
protected:
    // The completion writes to the same log as the model's callbacks, so a test can check whether
    // the answer came before or after "update" or "error". It captures the fixture, not the model,
    // and so stays usable after the model is released.
    std::function<void(bool)> recordAnswer() {
        return [this](bool answer) { log.push_back(answer ? "answer yes" : "answer no"); };
    }
    // Covers each list request since the test began, not just the latest, which is why some tests
    // note its size before they act. A request without a page shows as "?" rather than being
    // skipped.
    Strings pagesAskedFor() const {
        Strings pages;
        for (const auto& request : harness->backend().requests("GET", "/team/list"))
            pages.push_back(request.queryValue("page").value_or("?"));
        return pages;
    }
    std::vector<int64_t> postIds() const {
        std::vector<int64_t> ids;
        for (const auto& post : model->teamPosts) ids.push_back(post.id);
        return ids;
    }
    // Loads and waits for its four callbacks.
    void load(bool refresh, const MockReply& reply) {
        // Entries of an earlier load would satisfy the wait for four at once, so the log is
        // emptied before the load starts.
        log.clear();
        backend().on("GET", "/team/list", reply);
        model->loadTeamPosts(refresh);
        ASSERT_TRUE(waitForLog(4));
        EXPECT_EQ(log, (Strings{"loading", "loaded", "success", "update"}));
    }
};

TEST_F(TeamHallViewModelTest, PagesAppendAndAShortPageEndsPaging) {
    EXPECT_EQ(model->currentPage, 1);
    EXPECT_TRUE(model->hasMoreData);
    struct Step {
        int count;
        const char* pageAskedFor;
        std::vector<int64_t> ids;
        int64_t currentPage;
        bool hasMoreData;
    };
    // currentPage is the next page to ask for, so it is already 2 after page 1 has landed. Two
    // full pages of 20 keep hasMoreData true; the 19 posts of page 3 fall short of page_size and
    // end the paging, though currentPage still moves on to 4.
    const Step steps[] = {
        {20, "1", teamIdRange(1, 20), 2, true},
        {20, "2", teamIdRange(1, 40), 3, true},
        {19, "3", teamIdRange(1, 59), 4, false},
    };
    int64_t nextId = 1;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.pageAskedFor);
        // Each reply starts where the one before ended, at ids 1, 21 and 41, so a page that
        // replaced the list instead of extending it would show up in postIds.
        load(false, team::postsReply(nextId, step.count));
        nextId += step.count;
        const auto request = backend().requests("GET", "/team/list").back();
        EXPECT_EQ(request.queryValue("page"), step.pageAskedFor);
        EXPECT_EQ(request.queryValue("page_size"), "20");
        EXPECT_EQ(request.queryValue("game_id"), std::nullopt) << "the hall filters by no game";
        EXPECT_EQ(postIds(), step.ids);
        EXPECT_EQ(model->currentPage, step.currentPage);
        EXPECT_EQ(model->hasMoreData, step.hasMoreData);
    }
}

TEST_F(TeamHallViewModelTest, ARefreshReplacesTheListEvenWithNothing) {
    load(false, team::postsReply(1, 20));
    load(false, team::postsReply(21, 20));

    // The pages read so far are read again, and come empty.
    const std::size_t sent = pagesAskedFor().size();
    // Two pages were read, so the refresh asks for both and currentPage stays 3 even though no row
    // is left. The empty pages count as short ones and clear hasMoreData.
    load(true, team::postsReply(100, 0));
    EXPECT_EQ(pagesAskedSince("/team/list", sent), "1,2");
    EXPECT_TRUE(model->teamPosts.empty());
    EXPECT_EQ(model->currentPage, 3);
    EXPECT_FALSE(model->hasMoreData);

    // Whatever number of pages is read again, the ids 200 to 202 must be listed once each.
    load(true, team::postsReply(200, 3));
    EXPECT_EQ(postIds(), teamIdRange(200, 3));
}

TEST_F(TeamHallViewModelTest, AFailedLoadChangesNothing) {
    load(false, team::postsReply(1, 20));
    load(false, team::postsReply(21, 20));

    struct Case {
        bool refresh;
        const char* pageAskedFor;
        int64_t currentPage;
    };
    // A refresh reads the two pages shown again.
    const Case cases[] = {{false, "3", 3}, {true, "1,2", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refresh);
        log.clear();
        backend().on("GET", "/team/list", refusal("服务器维护中"));
        const std::size_t sent = pagesAskedFor().size();
        model->loadTeamPosts(c.refresh);
        ASSERT_TRUE(waitForLog(3));
        // Three entries have arrived by now; the extra time lets a stray "success" or "update"
        // show up before the exact comparison.
        settle();
        EXPECT_EQ(log, (Strings{"loading", "loaded", "error 服务器维护中"}));
        EXPECT_EQ(pagesAskedSince("/team/list", sent), c.pageAskedFor);
        EXPECT_EQ(postIds(), teamIdRange(1, 40)) << "the rows stay";
        EXPECT_EQ(model->currentPage, c.currentPage);
        EXPECT_TRUE(model->hasMoreData);
    }
}

TEST_F(TeamHallViewModelTest, TwoLoadsBeforeEitherReplyNeverLandAPageTwice) {
    // A second page asked for while the first is out sends nothing.
    auto firstPage = std::make_shared<testsupport::MockGate>();
    backend().on("GET", "/team/list", MockReply(team::postsReply(1, 20)).heldUntil(firstPage));
    model->loadTeamPosts();
    // The second load may start only once the first request has reached the back end, or the test
    // would not show that a request already out blocks it.
    ASSERT_TRUE(backend().waitForRequests(1));
    model->loadTeamPosts();
    settle();
    EXPECT_EQ(pagesAskedFor(), Strings{"1"});
    firstPage->open();
    ASSERT_TRUE(waitForLog(4));
    settle();
    EXPECT_EQ(pagesAskedFor(), Strings{"1"});
    EXPECT_EQ(postIds(), teamIdRange(1, 20));

    // A refresh supersedes the page that is out: its late reply is dropped.
    auto secondPage = std::make_shared<testsupport::MockGate>();
    backend().on("GET", "/team/list", MockReply(team::postsReply(21, 20)).heldUntil(secondPage));
    log.clear();
    model->loadTeamPosts();
    ASSERT_TRUE(backend().waitForRequests(2));
    // The route now answers at once, while the request already received keeps its held reply. The
    // refresh can therefore finish before page 2 does.
    backend().on("GET", "/team/list", team::postsReply(1, 20));
    model->loadTeamPosts(true);
    // Five entries: one "loading" from the superseded page and the usual four from the refresh.
    ASSERT_TRUE(waitForLog(5));
    secondPage->open();
    settle();
    EXPECT_EQ(pagesAskedFor(), (Strings{"1", "2", "1"}));
    EXPECT_EQ(postIds(), teamIdRange(1, 20)) << "no page 2 appended onto the refreshed list";
    EXPECT_EQ(model->currentPage, 2);
    EXPECT_EQ(log, (Strings{"loading", "loading", "loaded", "success", "update"}));
}

TEST_F(TeamHallViewModelTest, PublishingSendsTheChosenLimitAndTheGameOnlyWhenGiven) {
    backend().on("POST", "/team/create", MockReply::envelope(901));
    struct Case {
        const char* name;
        std::function<void()> publish;
        json body;
    };
    // Without a limit argument the body carries 5. Without a game the game_id key is left out
    // altogether, not sent as null, since the whole body is compared.
    const Case cases[] = {
        {"no game, default limit",
         [&] { model->createTeamPost("一起上分", "", std::nullopt, recordAnswer()); },
         {{"title", "一起上分"}, {"content", ""}, {"max_members", 5}}},
        {"a game and 8 members",
         [&] { model->createTeamPost("原神联机", "深渊", int64_t{3}, 8, recordAnswer()); },
         {{"title", "原神联机"}, {"content", "深渊"}, {"max_members", 8}, {"game_id", 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        c.publish();
        ASSERT_TRUE(waitForLog(1, 0.1));
        EXPECT_EQ(log, Strings{"answer yes"}) << "nothing else is reported";
        EXPECT_EQ(backend().requests("POST", "/team/create").back().json(), c.body);
    }
    EXPECT_TRUE(model->teamPosts.empty()) << "the new call is not listed";

    log.clear();
    backend().on("POST", "/team/create", refusal("标题最多50个字"));
    model->createTeamPost("一起上分", "", std::nullopt, recordAnswer());
    ASSERT_TRUE(waitForLog(2));
    EXPECT_EQ(log, (Strings{"answer no", "error 标题最多50个字"})) << "the completion before the queued callback";
}

TEST_F(TeamHallViewModelTest, JoiningAnswersFirstThenUpdatesOnlyWhenAccepted) {
    TeamPostItem post;
    post.id = 7;
    struct Case {
        const char* name;
        MockReply reply;
        Strings log;
    };
    // Joining raises neither "loading" nor "loaded". An accepted join gives the answer and an
    // update; a refused one gives the answer and the error, with no update.
    const Case cases[] = {
        {"accepted", MockReply::envelope(nullptr), {"answer yes", "update"}},
        {"refused", refusal("队伍已满"), {"answer no", "error 队伍已满"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        backend().on("POST", "/team/{id}/join", c.reply);
        model->joinTeam(post, recordAnswer());
        ASSERT_TRUE(waitForLog(c.log.size(), 0.1));
        EXPECT_EQ(log, c.log);
        const auto request = backend().requests("POST", "/team/{id}/join").back();
        EXPECT_EQ(request.path, "/team/7/join");
        EXPECT_EQ(request.body, "");
    }
}

TEST_F(TeamHallViewModelTest, AReleasedViewModelHearsNothing) {
    auto replies = std::make_shared<testsupport::MockGate>();
    backend().on("GET", "/team/list", MockReply(team::postsReply(1, 20)).heldUntil(replies));
    backend().on("POST", "/team/create", MockReply(MockReply::envelope(901)).heldUntil(replies));
    backend().on("POST", "/team/{id}/join", MockReply(MockReply::envelope(nullptr)).heldUntil(replies));
    model->loadTeamPosts();
    model->createTeamPost("一起上分", "", std::nullopt, recordAnswer());
    model->joinTeam(TeamPostItem{}, recordAnswer());
    // All three requests must be out before the model goes, so that each has a reply arriving too
    // late.
    ASSERT_TRUE(backend().waitForRequests(3));
    // Nothing has been drained since the load began, so even its "loading" is expected to be lost
    // with the model.
    model.reset();
    replies->open();
    settle();
    EXPECT_TRUE(log.empty()) << "neither callbacks nor completions";
}

TEST_F(TeamHallViewModelTest, StatusTexts) {
    struct Case {
        int64_t status;
        const char* text;
    };
    // Just 0, 1 and 2 have texts of their own; values above and below that range share one
    // fallback.
    const Case cases[] = {{0, "招募中"},   {1, "已满员"},    {2, "已结束"},
                          {3, "未知状态"}, {-1, "未知状态"}, {7, "未知状态"}};
    for (const Case& c : cases) {
        TeamPostItem post;
        post.status = c.status;
        EXPECT_EQ(model->statusText(post), c.text) << c.status;
    }
}

} // namespace
