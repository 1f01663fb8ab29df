/*
 * Checks two models: one fills a home screen with a batch of four requests and pages through its
 * posts, the other loads the banners of a position. Each test sets mock replies, calls the model,
 * waits for a number of log entries and compares the log, the lists and the pages asked for. The
 * callbacks share one log, so it is cleared before a step whose entries are counted. Setting a
 * path's reply again replaces the earlier one, and gates hold replies back so that a test can
 * choose which lands last.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "FeedViewModelTest.h"
#include "ViewModels/BannerViewModel.h"
#include "ViewModels/HomeViewModel.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::RecordedRequest;
namespace feed = testsupport::feed;

using Strings = std::vector<std::string>;

class HomeViewModelTest : public FeedViewModelTest<HomeViewModel> {
protected:
    // Every request of the batch answers, the posts with `firstPage`.
    void answerAll(MockReply firstPage) {
        backend().on("GET", "/content/banners", MockReply::envelope(feed::banners(3)));
        backend().on("GET", "/game/list", MockReply::envelope(json::array({{{"id", 1}, {"name", "原神"}}})));
        backend().on("GET", "/content/posts", std::move(firstPage));
        backend().on("GET", "/live/streams", MockReply::envelope(json::array({{{"id", 8}}, {{"id", 9}}})));
    }
    // The posts answer by page: page n holds `sizes[n - 1]` posts numbered on from the pages before.
    // Page `slowPage` answers once `slowGate` opens.
    void answerPostsByPage(std::vector<int> sizes, int slowPage = 0,
                           std::shared_ptr<testsupport::MockGate> slowGate = nullptr) {
        // The captures are copies because the handler runs for later requests, after this helper
        // has returned.
        backend().on("GET", "/content/posts", [sizes, slowPage, slowGate](const RecordedRequest& request) {
            const int page = std::stoi(request.queryValue("page").value_or("1"));
            // Past the last size the page is empty; with a count of 0 the id 1000 does not show up
            // in any list.
            if (page < 1 || page > static_cast<int>(sizes.size())) return feed::postsPage(1000, 0);
            // With sizes {20, 20, 5}, page 3 starts at 1 + 20 + 20 = 41 and holds posts 41 to 45.
            int firstId = 1;
            for (int before = 1; before < page; ++before) firstId += sizes[before - 1];
            MockReply reply = feed::postsPage(firstId, sizes[page - 1]);
            // Pages count from 1, so the default slowPage of 0 holds nothing back.
            if (page == slowPage) reply.heldUntil(slowGate);
            return reply;
        });
    }
    void loadFirstScreen() {
        model->loadHomeData();
        // The batch tells four things: loading, loaded, success and update. They are cleared so
        // that the tests count from zero afterwards.
        ASSERT_TRUE(waitForLog(4));
        log.clear();
    }
};

TEST_F(HomeViewModelTest, TheBatchAsksForEverythingAndReportsOnceEvenWhenAllFail) {
    for (const char* path : {"/content/banners", "/game/list", "/content/posts", "/live/streams"})
        backend().on("GET", path, feed::failure());
    model->loadHomeData();
    ASSERT_TRUE(waitForLog(4));
    // The wait ends at the fourth entry; settling gives a fifth, such as an error, time to show up
    // before the comparison.
    settle();
    EXPECT_EQ(log, (Strings{"loading", "loaded", "success", "update"})) << "no error reaches the owner";
    EXPECT_TRUE(model->banners.empty());
    EXPECT_TRUE(model->posts.empty());
    EXPECT_TRUE(model->games.empty());
    EXPECT_TRUE(model->liveStreams.empty());
    EXPECT_TRUE(model->hasMoreData) << "a failed first page leaves the paging fresh";
    EXPECT_TRUE(model->postsError) << "why the posts did not come stays for the owner to show";

    const auto banners = backend().requests("GET", "/content/banners");
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(banners[0].query, (std::vector<std::pair<std::string, std::string>>{{"position", "home"}}));
    const auto posts = backend().requests("GET", "/content/posts");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].query, (std::vector<std::pair<std::string, std::string>>{{"page", "1"}, {"page_size", "20"}}));
    const auto streams = backend().requests("GET", "/live/streams");
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].query, (std::vector<std::pair<std::string, std::string>>{{"page", "1"}, {"page_size", "5"}}));
    EXPECT_EQ(backend().requests("GET", "/game/list").size(), 1u);
}

TEST_F(HomeViewModelTest, EachReplyWritesOnlyItsOwnList) {
    answerAll(feed::postsPage(1, 20));
    loadFirstScreen();
    EXPECT_EQ(model->banners.size(), 3u);
    EXPECT_EQ(model->games.size(), 1u);
    EXPECT_EQ(model->liveStreams.size(), 2u);
    EXPECT_EQ(postIds(), idRange(1, 20));

    for (const char* path : {"/content/banners", "/game/list", "/live/streams"})
        backend().on("GET", path, feed::failure());
    // 19 posts are one short of the page size of 20, which is what turns hasMoreData off below.
    // The new ids start at 100 to tell them from the old ones.
    backend().on("GET", "/content/posts", feed::postsPage(100, 19));
    model->refreshData();
    EXPECT_EQ(postIds(), idRange(1, 20)) << "a refresh keeps the lists until their replies come";
    ASSERT_TRUE(waitForLog(4));
    EXPECT_EQ(log, (Strings{"loading", "loaded", "success", "update"}));
    EXPECT_EQ(postIds(), idRange(100, 19));
    EXPECT_FALSE(model->hasMoreData);
    EXPECT_EQ(model->banners.size(), 3u) << "failed requests keep what their lists held";
    EXPECT_EQ(model->games.size(), 1u);
    EXPECT_EQ(model->liveStreams.size(), 2u);
    EXPECT_TRUE(model->teamPosts.empty());
}

TEST_F(HomeViewModelTest, AFullFirstPageLeadsToTheNextAndAShortOneEndsThePaging) {
    struct Case {
        int firstPageSize;
        bool hasMoreData;
        Strings pagesAfterNextCall;
    };
    const Case cases[] = {
        {20, true, {"1", "2"}},
        {19, false, {"1"}},
        {0, false, {"1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstPageSize);
        // Each case needs a fresh model and an empty request record, since pagesAskedFor lists
        // every posts request the backend has seen. The test framework has already called SetUp
        // and will call TearDown at the end, so the pairs stay balanced.
        TearDown();
        SetUp();
        // Needed for the other three requests of the batch; the empty posts page given here is
        // replaced by the next line.
        answerAll(feed::postsPage(1, 0));
        answerPostsByPage({c.firstPageSize, 20});
        loadFirstScreen();
        EXPECT_EQ(model->hasMoreData, c.hasMoreData);
        model->loadMorePosts();
        settle();
        EXPECT_EQ(pagesAskedFor(), c.pagesAfterNextCall);
        EXPECT_EQ(log, c.hasMoreData ? (Strings{"success", "update"}) : Strings{}) << "nothing reported without a page";
    }
}

TEST_F(HomeViewModelTest, AFailedNextPageIsAskedForAgain) {
    answerAll(feed::postsPage(1, 20));
    loadFirstScreen();
    backend().on("GET", "/content/posts", feed::failure("网络不稳定"));
    model->loadMorePosts();
    ASSERT_TRUE(waitForLog(1));
    EXPECT_EQ(log, Strings{"error 网络不稳定"}) << "never onLoading";
    EXPECT_EQ(postIds(), idRange(1, 20));

    log.clear();
    backend().on("GET", "/content/posts", feed::postsPage(21, 20));
    model->loadMorePosts();
    ASSERT_TRUE(waitForLog(2));
    // The second "2" is the retry: the paging moves on only when a page has come, so a failure
    // does not skip posts 21 to 40.
    EXPECT_EQ(pagesAskedFor(), (Strings{"1", "2", "2"}));
    EXPECT_EQ(postIds(), idRange(1, 40));
    EXPECT_TRUE(model->hasMoreData);
}

TEST_F(HomeViewModelTest, OnePageOfPostsIsOutAtATime) {
    answerAll(feed::postsPage(1, 0));
    auto firstPage = std::make_shared<testsupport::MockGate>();
    answerPostsByPage({20, 20}, /*slowPage=*/1, firstPage);
    model->loadHomeData();
    // Page 1 has to be out, with its reply held, before the next page is asked for; otherwise the
    // call would not meet a page in flight.
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    model->loadMorePosts();
    settle();
    EXPECT_EQ(pagesAskedFor(), Strings{"1"}) << "no next page while the batch's page is out";
    firstPage->open();
    ASSERT_TRUE(waitForLog(4));

    auto secondPage = std::make_shared<testsupport::MockGate>();
    answerPostsByPage({20, 20}, /*slowPage=*/2, secondPage);
    log.clear();
    // Five calls in a row stand for a user who keeps scrolling; together they may send one request
    // for page 2.
    for (int scroll = 0; scroll < 5; ++scroll) model->loadMorePosts();
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    settle();
    EXPECT_EQ(pagesAskedFor(), (Strings{"1", "2"}));
    secondPage->open();
    ASSERT_TRUE(waitForLog(2));
    // A call that had been queued instead of dropped would send its request now, and the list of
    // pages would grow.
    settle();
    EXPECT_EQ(pagesAskedFor(), (Strings{"1", "2"}));
    EXPECT_EQ(postIds(), idRange(1, 40));
    EXPECT_EQ(log, (Strings{"success", "update"}));
}

TEST_F(HomeViewModelTest, ARefreshDropsTheNextPageItSuperseded) {
    answerAll(feed::postsPage(1, 0));
    auto secondPage = std::make_shared<testsupport::MockGate>();
    answerPostsByPage({20, 20}, /*slowPage=*/2, secondPage);
    loadFirstScreen();
    model->loadMorePosts();
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    model->refreshData();
    // The next page has told nothing while held, so the four entries awaited here are the
    // refresh's own.
    ASSERT_TRUE(waitForLog(4));
    settle();
    // Page 2 lands after the refresh's page 1.
    secondPage->open();
    settle();
    EXPECT_EQ(log, (Strings{"loading", "loaded", "success", "update"})) << "the late page reports nothing";
    EXPECT_EQ(postIds(), idRange(1, 20)) << "the late page 2 is not appended to the new page 1";

    // The refresh put the paging back behind page 1, so page 2 is asked for a second time and now
    // joins the list as posts 21 to 40.
    model->loadMorePosts();
    settle();
    EXPECT_EQ(pagesAskedFor(), (Strings{"1", "2", "1", "2"}));
    EXPECT_EQ(postIds(), idRange(1, 40));
}

TEST_F(HomeViewModelTest, AFailedRefreshKeepsTheListAndWherePagingStands) {
    answerAll(feed::postsPage(1, 0));
    answerPostsByPage({20, 20});
    loadFirstScreen();
    model->loadMorePosts();
    ASSERT_TRUE(waitForLog(2));
    ASSERT_EQ(postIds(), idRange(1, 40));

    backend().on("GET", "/content/posts", feed::failure());
    // The next page left "success" and "update" in the log; without clearing them the wait for
    // four would end too early.
    log.clear();
    model->refreshData();
    ASSERT_TRUE(waitForLog(4));
    EXPECT_EQ(postIds(), idRange(1, 40)) << "the failed refresh keeps the list";
    EXPECT_TRUE(model->postsError);

    // Adds a third page of five posts, 41 to 45. Had the failed refresh reset the paging, page 2
    // would be asked for instead and posts 21 to 40 would come twice.
    answerPostsByPage({20, 20, 5});
    log.clear();
    model->loadMorePosts();
    ASSERT_TRUE(waitForLog(2));
    EXPECT_EQ(pagesAskedFor().back(), "3") << "the next page is still the one after the last shown";
    EXPECT_EQ(postIds(), idRange(1, 45)) << "the rows scrolled past stay";

    log.clear();
    model->refreshData();
    ASSERT_TRUE(waitForLog(4));
    EXPECT_FALSE(model->postsError) << "a page that came clears the reason";
}

TEST_F(HomeViewModelTest, AReleasedViewModelHearsNothing) {
    auto batch = std::make_shared<testsupport::MockGate>();
    // Only the posts are held. The other three replies can arrive, but the batch still lacks one
    // when the model is released.
    answerAll(MockReply(feed::postsPage(1, 20)).heldUntil(batch));
    model->loadHomeData();
    ASSERT_TRUE(backend().waitForRequests(4));
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    model.reset();
    batch->open();
    settle();
    // The log was not cleared in this half, so an empty one also means that no "loading" was told
    // before the release.
    EXPECT_TRUE(log.empty());

    // The model is gone, so the second half starts from a new fixture and repeats the check with a
    // next page in flight in place of the batch.
    TearDown();
    SetUp();
    answerAll(feed::postsPage(1, 20));
    loadFirstScreen();
    auto nextPage = std::make_shared<testsupport::MockGate>();
    backend().on("GET", "/content/posts", MockReply(feed::postsPage(21, 20)).heldUntil(nextPage));
    model->loadMorePosts();
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    model.reset();
    nextPage->open();
    settle();
    EXPECT_TRUE(log.empty());
}

class BannerViewModelTest : public FeedViewModelTest<BannerViewModel> {};

TEST_F(BannerViewModelTest, LoadsTheBannersOfAPosition) {
    backend().on("GET", "/content/banners", MockReply::envelope(feed::banners(2)));
    model->loadBanners("mall");
    ASSERT_TRUE(waitForLog(2));
    EXPECT_EQ(log, (Strings{"success", "update"}));
    ASSERT_EQ(model->banners.size(), 2u);
    // The samples are numbered from 1, so index 1 holds the title of banner 2.
    EXPECT_EQ(model->banners[1].title, testsupport::feed::bannerTitle(2));
    EXPECT_EQ(backend().requests("GET", "/content/banners").at(0).queryValue("position"), "mall");

    log.clear();
    backend().on("GET", "/content/banners", feed::failure("无权限"));
    // Called without a position, the model asks for "home", as the last line of the test confirms.
    // The two banners of the earlier load outlive the failure.
    model->loadBanners();
    ASSERT_TRUE(waitForLog(1));
    EXPECT_EQ(log, Strings{"error 无权限"}) << "never onLoading";
    EXPECT_EQ(model->banners.size(), 2u);
    EXPECT_EQ(backend().requests("GET", "/content/banners").at(1).queryValue("position"), "home");
}

} // namespace
