/*
 * Checks a model of live streams that loads them page by page, narrows them to a category, reads
 * category names and sends likes and follows. Most tests set replies for a path, call the model
 * and compare the log of callbacks with the lists and the paging. Replies given as a vector are
 * served in turn, one for each request, and a gate on the first makes it arrive last.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FeedViewModelTest.h"
#include "ViewModels/LiveViewModel.h"
#include "support/LiveSamples.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
namespace live = testsupport::live;

using Strings = std::vector<std::string>;

// Streams `firstId`, ... of the stream list; every third one has no category, the others alternate
// between "MOBA" and "射击".
MockReply streamsReply(int64_t firstId, int count) {
    json list = json::array();
    for (int64_t id = firstId; id < firstId + count; ++id) {
        json stream = {{"id", id}, {"title", "流" + std::to_string(id)}, {"streamer", "主播"}, {"viewer_count", id}};
        // Ids 1 to 6 give MOBA, 射击, none, 射击, MOBA, none. Among ids 1 to 20, the seven MOBA
        // streams are 1, 5, 7, 11, 13, 17 and 19.
        if (id % 3 != 0) stream["category"] = id % 2 ? "MOBA" : "射击";
        list.push_back(stream);
    }
    return MockReply::envelope(list);
}

class LiveViewModelTest : public FeedViewModelTest<LiveViewModel> {};

TEST_F(LiveViewModelTest, PagesRefreshesAndTheCategoryFilter) {
    struct Step {
        const char* name;
        std::function<void(LiveViewModel&)> call;
        MockReply reply;
        const char* pagesAskedFor;
        std::size_t streams;
        bool hasMoreData;
        int currentPage;
    };
    // The steps share one model. currentPage is the next page to ask for, so it is 2 after page 1
    // has come. The empty refresh reads both earlier pages again and leaves it at 3, while
    // choosing a category starts over with page 1 alone.
    const Step steps[] = {
        {"full first page", [](auto& m) { m.loadStreams(true); }, streamsReply(1, 20), "1", 20, true, 2},
        {"short next page", [](auto& m) { m.loadStreams(false); }, streamsReply(21, 19), "2", 39, false, 3},
        // The pages read so far are read again.
        {"empty refresh", [](auto& m) { m.loadStreams(true); }, streamsReply(1, 0), "1,2", 0, false, 3},
        // The category is applied on the device: a full page of 20 keeps 7 MOBA streams.
        {"category", [](auto& m) { m.selectCategory("MOBA"); }, streamsReply(1, 20), "1", 7, true, 2},
        {"no category match", [](auto& m) { m.selectCategory("赛车"); }, streamsReply(1, 20), "1", 0, true, 2},
        {"all categories again", [](auto& m) { m.selectCategory(std::nullopt); }, streamsReply(1, 20), "1", 20, true,
         2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        log.clear();
        harness->backend().on("GET", "/live/streams", step.reply);
        // Remembers how many requests went out before this step, so that only the pages it asks
        // for itself are compared.
        const std::size_t sent = harness->backend().requests("GET", "/live/streams").size();
        step.call(*model);
        ASSERT_TRUE(waitForLog(4));
        EXPECT_EQ(log, (Strings{"loading", "loaded", "success", "update"}));
        EXPECT_EQ(pagesAskedSince("/live/streams", sent), step.pagesAskedFor);
        EXPECT_EQ(model->streams.size(), step.streams);
        // This follows the size of the reply and not of the filtered list: with no match for the
        // category 0 streams are shown, yet the full page of 20 means more may follow.
        EXPECT_EQ(model->hasMoreData, step.hasMoreData);
        EXPECT_EQ(model->currentPage(), step.currentPage);
        EXPECT_FALSE(harness->backend().requests("GET", "/live/streams").back().queryValue("game_id"));
    }
}

TEST_F(LiveViewModelTest, AFailedRefreshKeepsTheListAndThePaging) {
    harness->backend().on("GET", "/live/streams", std::vector{streamsReply(1, 20), live::failure()});
    model->loadStreams(true);
    ASSERT_TRUE(waitForLog(4));
    log.clear();
    model->loadStreams(true);
    // Read before the wait, while the reply cannot have been handled yet.
    EXPECT_EQ(model->streams.size(), 20u) << "a refresh keeps the list until its reply";
    ASSERT_TRUE(waitForLog(3));
    EXPECT_EQ(log, (Strings{"loading", "loaded", "error 服务器开小差了"}));
    EXPECT_EQ(model->streams.size(), 20u);
    EXPECT_EQ(model->currentPage(), 2) << "the next page is still the one after the last shown";
    EXPECT_TRUE(model->hasMoreData);
}

TEST_F(LiveViewModelTest, CategoryNamesComeFromTheCategoryRecords) {
    harness->backend().on("GET", "/live/categories", MockReply::envelope(live::categories({1, 2})));
    model->loadCategories();
    ASSERT_TRUE(waitForLog(2));
    EXPECT_EQ(log, (Strings{"success", "update"}));
    // The records become plain names here, in the order of the reply.
    EXPECT_EQ(model->categories, (Strings{"分类1", "分类2"}));
}

// Read again while an earlier read is out, the names keep the later answer.
TEST_F(LiveViewModelTest, ALateReplyOfAnEarlierCategoryReadIsDropped) {
    auto early = std::make_shared<testsupport::MockGate>();
    harness->backend().on("GET", "/live/categories",
                          std::vector{MockReply::envelope(live::categories({1})).heldUntil(early),
                                      MockReply::envelope(live::categories({2, 3}))});
    model->loadCategories();
    // The first read must have taken the held reply before the second is sent, or the replies
    // could change places.
    ASSERT_TRUE(harness->backend().waitForHeldReplies(1));
    model->loadCategories();
    ASSERT_TRUE(waitForLog(2));
    early->open();
    settle();
    // A single pair of entries: the late answer is not reported, and its one category does not
    // replace the two.
    EXPECT_EQ(log, (Strings{"success", "update"}));
    EXPECT_EQ(model->categories, (Strings{"分类2", "分类3"}));
}

TEST_F(LiveViewModelTest, ARefreshSupersedesThePageInFlight) {
    // The superseded page answers only after the refresh has landed.
    auto stale = std::make_shared<testsupport::MockGate>();
    harness->backend().on("GET", "/live/streams",
                          std::vector{streamsReply(100, 20).heldUntil(stale), streamsReply(1, 3)});
    model->loadStreams(false);
    // Adds no request while the first page is out. The count of 2 further down is made up of that
    // page and the refresh.
    model->loadStreams(false);
    ASSERT_TRUE(harness->backend().waitForRequests(1)) << "the first page is asked for before the refresh";
    model->loadStreams(true);
    // Waits for the list itself, so that the refresh has surely landed before the older page is
    // let go.
    ASSERT_TRUE(harness->waitUntil([&] { return model->streams.size() == 3; })) << "the refresh's page";
    stale->open();
    settle();
    EXPECT_EQ(harness->backend().requests("GET", "/live/streams").size(), 2u);
    // Had the older page been appended there would be 23 streams; had it replaced the list, the
    // first id would be 100.
    ASSERT_EQ(model->streams.size(), 3u);
    EXPECT_EQ(model->streams.front().id, 1);
    // The refresh's page moved the counter to 2, and the dropped page did not move it further.
    EXPECT_EQ(model->currentPage(), 2);
}

TEST_F(LiveViewModelTest, LikeAndFollowAnswerTheCallerOnly) {
    struct Case {
        const char* path;
        bool follow;
        MockReply reply;
        Strings log;
    } cases[] = {
        {"/live/streams/{id}/like", false, MockReply::envelope(json{{"liked", false}}), {"answer yes"}},
        {"/live/streams/{id}/follow", true, MockReply::envelope(json{{"followed", true}}), {"answer yes"}},
        {"/live/streams/{id}/like", false, live::failure(), {"error 服务器开小差了", "answer no"}},
    };
    LiveStreamItem stream;
    stream.id = 9;
    for (const Case& c : cases) {
        log.clear();
        harness->backend().on("POST", c.path, c.reply);
        auto answer = [this](bool ok) { log.push_back(ok ? "answer yes" : "answer no"); };
        if (c.follow) model->followStreamer(stream, answer);
        else model->likeStream(stream, answer);
        ASSERT_TRUE(waitForLog(c.log.size()));
        settle(0.05);
        // A failure gives both an error and an answer. Both lists are sorted because this test
        // does not fix which of the two comes first.
        std::sort(log.begin(), log.end());
        Strings expected = c.log;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(log, expected);
        // The reply was set for the "{id}" pattern; the path that was really sent must carry the
        // stream's id, 9.
        EXPECT_EQ(harness->backend().requests("POST", c.path).back().path,
                  std::string(c.follow ? "/live/streams/9/follow" : "/live/streams/9/like"));
    }
}

} // namespace
