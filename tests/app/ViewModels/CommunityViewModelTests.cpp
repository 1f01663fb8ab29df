/*
 * Checks how a CommunityViewModel pages, refreshes, likes and posts, using canned replies and a
 * log of its callbacks. A list load that succeeds logs loading, loaded, success and update; one
 * that fails logs loading, loaded and the error. The tests wait for those counts, which add up
 * where the log is not cleared in between. Gates hold replies back, so that a refresh or the
 * release of the model can be placed between a request and its answer.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "FeedViewModelTest.h"
#include "ViewModels/CommunityViewModel.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
namespace feed = testsupport::feed;

using Strings = std::vector<std::string>;

class CommunityViewModelTest : public FeedViewModelTest<CommunityViewModel> {
protected:
    // Writes to the log the callbacks use, which fixes the place of the completion among them.
    std::function<void(bool)> recordAnswer() {
        return [this](bool answer) { log.push_back(answer ? "answer yes" : "answer no"); };
    }
};

TEST_F(CommunityViewModelTest, PagesFollowOneAnotherWhetherOrNotTheLastWasFull) {
    struct Step {
        MockReply reply;
        const char* pageAskedFor;
        std::vector<int64_t> ids;
        bool hasMoreData;
    };
    // A page of 20 is full and promises more; 19 are fewer than asked for, so hasMoreData turns
    // false. The third load still asks for page 3: the flag informs the caller and does not stop
    // loadPosts. An empty page leaves the 39 posts in place.
    const Step steps[] = {
        {feed::postsPage(1, 20), "1", idRange(1, 20), true},
        {feed::postsPage(21, 19), "2", idRange(1, 39), false},
        {feed::postsPage(40, 0), "3", idRange(1, 39), false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.pageAskedFor);
        log.clear();
        backend().on("GET", "/content/posts", step.reply);
        model->loadPosts();
        ASSERT_TRUE(waitForLog(4));
        EXPECT_EQ(log, (Strings{"loading", "loaded", "success", "update"}));
        const auto request = backend().requests("GET", "/content/posts").back();
        EXPECT_EQ(request.queryValue("page"), step.pageAskedFor);
        EXPECT_EQ(request.queryValue("page_size"), "20");
        EXPECT_EQ(postIds(), step.ids);
        EXPECT_EQ(model->hasMoreData, step.hasMoreData);
    }
}

TEST_F(CommunityViewModelTest, ARefreshEmptiesAtOnceAndAFailureLeavesItEmpty) {
    backend().on("GET", "/content/posts", feed::postsPage(1, 20));
    model->loadPosts();
    model->loadPosts();
    ASSERT_TRUE(waitForLog(4));
    // Leaves time for a second request, had the repeated call made one.
    settle();
    EXPECT_EQ(pagesAskedFor(), Strings{"1"}) << "no second page while the first is out";

    backend().on("GET", "/content/posts", feed::failure("网络错误"));
    log.clear();
    model->loadPosts(true);
    EXPECT_TRUE(model->posts.empty()) << "emptied before the reply";
    ASSERT_TRUE(waitForLog(3));
    EXPECT_EQ(log, (Strings{"loading", "loaded", "error 网络错误"}));
    EXPECT_TRUE(model->posts.empty());
    EXPECT_TRUE(model->hasMoreData);

    backend().on("GET", "/content/posts", feed::postsPage(1, 20));
    model->loadPosts();
    // Three entries from the failed refresh and four from this load make seven.
    ASSERT_TRUE(waitForLog(7));
    EXPECT_EQ(pagesAskedFor(), (Strings{"1", "1", "1"})) << "after a failed refresh the next load is page 1 again";
    EXPECT_EQ(postIds(), idRange(1, 20));
}

TEST_F(CommunityViewModelTest, ARefreshOverlappingANextPageLeavesNoDuplicates) {
    backend().on("GET", "/content/posts", feed::postsPage(1, 20));
    model->loadPosts();
    ASSERT_TRUE(waitForLog(4));

    auto secondPage = std::make_shared<testsupport::MockGate>();
    backend().on("GET", "/content/posts", MockReply(feed::postsPage(21, 20)).heldUntil(secondPage));
    model->loadPosts();
    // Page 2 must have reached the back end before the reply is replaced below, so that it keeps
    // the held answer and the refresh gets the new one.
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    backend().on("GET", "/content/posts", feed::postsPage(1, 20));
    log.clear();
    model->loadPosts(true);
    ASSERT_TRUE(waitForLog(3));
    settle();
    // Page 2 lands after the refresh's page 1.
    secondPage->open();
    settle();
    EXPECT_EQ(pagesAskedFor(), (Strings{"1", "2", "1"}));
    EXPECT_EQ(postIds(), idRange(1, 20)) << "the superseded page 2 is dropped";
    // Two loads start but one finishes. The first "loading" belongs to page 2 and was still queued
    // when the log was cleared; its dropped reply reports nothing more.
    EXPECT_EQ(log, (Strings{"loading", "loading", "loaded", "success", "update"}));

    model->loadPosts();
    // Five entries are there already, and a full load adds four. The dropped page has not moved
    // the page counter, which stands where the refresh left it.
    ASSERT_TRUE(waitForLog(9));
    EXPECT_EQ(pagesAskedFor().back(), "2") << "the next page follows the refresh";
}

TEST_F(CommunityViewModelTest, TeamUpPostsAnswerAtOnceOnTheDevice) {
    for (bool refresh : {false, true}) {
        log.clear();
        model->loadTeamPosts(refresh);
        EXPECT_EQ(log, Strings{"success"}) << "within the call, before anything is drained";
        // Draining shows that no update or second success was queued behind the first.
        harness->drain();
        EXPECT_EQ(log, Strings{"success"});
        EXPECT_TRUE(model->teamPosts.empty());
    }
    EXPECT_EQ(backend().requestCount(), 0u);
}

TEST_F(CommunityViewModelTest, LikesAnswerFirstAndLeaveTheCountsAlone) {
    backend().on("GET", "/content/posts", feed::postsPage(7, 1));
    model->loadPosts();
    ASSERT_TRUE(waitForLog(4));

    struct Case {
        int64_t postId;
        MockReply reply;
        Strings log;
    };
    // Post 99 is not in the list: its like is answered yes, but nothing shown changes, so no
    // update follows.
    const Case cases[] = {
        {7, MockReply::envelope({{"liked", true}}), {"answer yes", "update"}},
        {99, MockReply::envelope({{"liked", true}}), {"answer yes"}},
        {7, feed::failure("点赞太频繁"), {"answer no", "error 点赞太频繁"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.postId);
        log.clear();
        backend().on("POST", "/content/posts/{id}/like", c.reply);
        model->toggleLike(c.postId, recordAnswer());
        ASSERT_TRUE(waitForLog(c.log.size()));
        // For post 99 the wait ends at the first entry, so an unwanted update needs this extra
        // time to show.
        settle(0.1);
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(backend().requests("POST", "/content/posts/{id}/like").back().path,
                  "/content/posts/" + std::to_string(c.postId) + "/like");
        EXPECT_EQ(model->posts.at(0).likeCount, 7);
    }
}

TEST_F(CommunityViewModelTest, ATextPostIsSentAsTypedAndNotListed) {
    backend().on("POST", "/content/posts", MockReply::envelope({{"id", 77}, {"title", ""}}));
    model->createPost("", "", recordAnswer());
    ASSERT_TRUE(waitForLog(5));
    EXPECT_EQ(log, (Strings{"loading", "answer yes", "loaded", "success", "update"}));
    EXPECT_EQ(backend().requests("POST", "/content/posts").at(0).json(), (json{{"title", ""}, {"content", ""}}));
    // The update has fired, yet the new post does not join the list.
    EXPECT_TRUE(model->posts.empty());

    log.clear();
    backend().on("POST", "/content/posts", feed::failure("标题不能为空"));
    // The completion may be left out, and the log then has no answer entry. The spaces around the
    // title are sent too.
    model->createPost(" 标题 ", "正文");
    ASSERT_TRUE(waitForLog(3));
    EXPECT_EQ(log, (Strings{"loading", "loaded", "error 标题不能为空"}));
    EXPECT_EQ(backend().requests("POST", "/content/posts").at(1).json(),
              (json{{"title", " 标题 "}, {"content", "正文"}}));
}

TEST_F(CommunityViewModelTest, AReleasedViewModelHearsNothing) {
    // One gate holds all three replies, so they are released together after the model is gone.
    auto answers = std::make_shared<testsupport::MockGate>();
    backend().on("GET", "/content/posts", MockReply(feed::postsPage(1, 20)).heldUntil(answers));
    backend().on("POST", "/content/posts/{id}/like",
                 MockReply(MockReply::envelope({{"liked", true}})).heldUntil(answers));
    backend().on("POST", "/content/posts", MockReply(MockReply::envelope({{"id", 1}})).heldUntil(answers));
    model->loadPosts();
    model->toggleLike(1, recordAnswer());
    model->createPost("t", "c", recordAnswer());
    ASSERT_TRUE(backend().waitForHeldReplies(3));
    model.reset();
    answers->open();
    settle();
    // The log was never cleared here, so even the loading reports still queued at the release must
    // not arrive.
    EXPECT_TRUE(log.empty()) << "neither callbacks nor completions";
}

} // namespace
