/*
 * Drives the community screen through taps, segment switches and pulls, and checks both what it
 * shows and which requests it sends. The mock back end supplies numbered posts and topics, so a
 * title or a row count tells which reply reached the screen. open() sets the replies, shows the
 * tab and waits for the first loads; a test that needs another answer later registers it before
 * the action that sends the request. Request counts are totals since the test began, so the
 * expected numbers grow from step to step. Gates hold replies back to make them arrive out of
 * order.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Views/Auth/LoginViewController.h"
#include "Views/Auth/VerifyViewController.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/LoadingView.h"
#include "Views/Community/CommunityViewController.h"
#include "Views/Post/PostDetailViewController.h"
#include "Views/Post/PostEditorViewController.h"
#include "Views/Topic/TopicDetailViewController.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/lists/TableView.h"
#include "support/FeedScreenTest.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;
namespace feed = testsupport::feed;

constexpr const char* topicsPath = "/content/topics/";

class CommunityScreenTest : public testsupport::FeedScreenTest {
protected:
    // The replies are registered before the screen is shown, since showing it sends the requests.
    // By default the page holds posts 1 to 20 and the topics are three, numbered from 41, so post
    // and topic numbers don't overlap.
    void open(MockReply firstPage = feed::postsPage(1, 20),
              MockReply topics = MockReply::envelope(feed::topics(41, 3))) {
        backend().on("GET", "/content/posts", std::move(firstPage));
        backend().on("GET", topicsPath, std::move(topics));
        showInTab(std::make_shared<CommunityViewController>(), 1);
        waitUntilQuiet();
    }
    // Waits for the overlay to go and the replies on their way to be handled.
    void waitUntilQuiet() {
        waitFor([&] { return !harness->find<LoadingView>(); }, "the load to end");
        settle();
    }
    // Taps the middle of the segment instead of setting the index, so the control handles it as a
    // touch. segmentRect is relative to the control, hence the frame's origin in the window is
    // added to it. A failed ASSERT here leaves only this helper; the calling test runs on.
    void selectSegment(int index) {
        auto* control = harness->find<ui::SegmentedControl>();
        ASSERT_TRUE(control);
        const core::Rect frame = ScreenHarness::frameInWindow(*control);
        const core::Rect segment = control->segmentRect(index);
        ASSERT_TRUE(harness->tapAt({frame.origin.x + segment.midX(), frame.origin.y + segment.midY()}));
        harness->advance(0.3);
        ASSERT_EQ(control->selectedSegmentIndex(), index);
    }
    // Null when no such view is on the screen, as in the team-up segment or on an empty square, so
    // the tests also use it to ask whether the list shows. Look it up again after a switch rather
    // than keeping the pointer.
    ui::TableView* list() const { return dynamic_cast<ui::TableView*>(harness->findById("community.posts")); }
    ui::CollectionView* strip() const {
        return dynamic_cast<ui::CollectionView*>(harness->findById("community.topics"));
    }
    // The page numbers in the order the requests were recorded. A request without a page parameter
    // appears as "?", so it fails the comparison instead of going unnoticed.
    std::vector<std::string> pagesAskedFor() const {
        std::vector<std::string> pages;
        for (const auto& request : harness->backend().requests("GET", "/content/posts"))
            pages.push_back(request.queryValue("page").value_or("?"));
        return pages;
    }
    std::size_t topicLoads() const { return harness->backend().requests("GET", topicsPath).size(); }
    // The empty placeholder: its picture and title, and no retry, since nothing failed.
    bool placeholderShows(const char* symbol, const char* title) {
        auto* empty = harness->find<EmptyStateView>();
        return empty && harness->findByText(title) && !harness->findByText("点击重试") &&
               !harness->findByText("重试") && harness->find<ui::ImageView>([&](const ui::ImageView& v) {
                   return ScreenHarness::symbolName(v) == symbol;
               });
    }
};

TEST_F(CommunityScreenTest, TheFirstDisplayAsksForPageOneAndTheTopicsOnce) {
    open();
    EXPECT_EQ(pagesAskedFor(), std::vector<std::string>{"1"});
    EXPECT_EQ(backend().requests("GET", "/content/posts").at(0).queryValue("page_size"), "20");
    EXPECT_EQ(topicLoads(), 1u);
    EXPECT_EQ(backend().requests("GET", topicsPath).at(0).target.find("/content/topics/?"), std::string::npos)
        << "the trailing slash and no query";
    EXPECT_FALSE(strip()) << "the strip shows in the topics segment only";
    ASSERT_TRUE(list());
    EXPECT_EQ(list()->numberOfRows(0), 20);
    for (const std::string& text : {std::string("社区"), feed::postTitle(1), feed::playerName(1), std::string(" 1"),
                                    std::string(" 2"), std::string(" 分享")})
        EXPECT_TRUE(harness->findByText(text)) << text;
    EXPECT_FALSE(buttonWithSymbol("magnifyingglass")) << "no search button in the header";
    EXPECT_TRUE(harness->snapshot("community/square.png"));
}

// A post whose reply leaves out its like and comment counts, or sends null, has none: its card counts 0.
TEST_F(CommunityScreenTest, APostWithoutItsCountsCountsNone) {
    json posts = feed::posts(1, 2);
    posts[0].erase("like_count");
    posts[0].erase("comment_count");
    posts[1]["like_count"] = nullptr;
    posts[1]["comment_count"] = nullptr;
    open(MockReply::envelope({{"list", posts}, {"total", 2}}));
    ASSERT_EQ(list()->numberOfRows(0), 2);
    // Two cards with a like and a comment count each give 2 × 2 = 4 labels reading " 0". The
    // erased keys of the first post and the nulls of the second have to end the same way.
    waitFor([&] { return harness->findAllByText(" 0").size() == 4; }, "both counts of both cards at 0");
    EXPECT_FALSE(harness->findByText(" --"));
}

TEST_F(CommunityScreenTest, EachSegmentShowsAndLoadsItsOwn) {
    open();
    // pages and topicLoads are totals since open(), not what one step adds. The steps build on
    // each other, so they can't be reordered without working the expected totals out again.
    struct Step {
        int segment;
        bool stripShown;
        bool listShown;
        const char* placeholderTitle; // nullptr: no placeholder
        std::vector<std::string> pages;
        std::size_t topicLoads;
        const char* snapshot;
    };
    // Going from the square to topics, to team-up and back to topics sends nothing: the totals
    // stay at page 1 and one topic load. Only the return to segment 0 asks, for page 2 and for the
    // topics again.
    const Step steps[] = {
        {1, true, true, nullptr, {"1"}, 1, "community/topics.png"},
        {2, false, false, "暂无组队", {"1"}, 1, "community/team-up.png"},
        {1, true, true, nullptr, {"1"}, 1, nullptr},
        {0, false, true, nullptr, {"1", "2"}, 2, nullptr},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.segment);
        // Registered before the tap because the switch itself may send the request. Only the last
        // step uses it: posts 21 to 40 follow the 20 already shown, which makes the 40 rows
        // checked after the loop.
        backend().on("GET", "/content/posts", feed::postsPage(21, 20));
        selectSegment(step.segment);
        waitUntilQuiet();
        EXPECT_EQ(strip() != nullptr, step.stripShown);
        EXPECT_EQ(list() != nullptr, step.listShown);
        if (step.placeholderTitle) EXPECT_TRUE(placeholderShows("person.3", step.placeholderTitle));
        else EXPECT_FALSE(harness->find<EmptyStateView>());
        EXPECT_EQ(pagesAskedFor(), step.pages);
        EXPECT_EQ(topicLoads(), step.topicLoads);
        if (step.stripShown) {
            EXPECT_TRUE(harness->findByText(feed::topicName(41)));
        }
        if (step.snapshot) {
            EXPECT_TRUE(harness->snapshot(step.snapshot));
        }
    }
    EXPECT_EQ(list()->numberOfRows(0), 40) << "a return to the square appends the next page";
}

TEST_F(CommunityScreenTest, AnEmptySquareShowsThePlaceholder) {
    open(feed::postsPage(1, 0));
    EXPECT_FALSE(list());
    EXPECT_TRUE(placeholderShows("doc.text", "暂无内容，快去发布吧"));
}

TEST_F(CommunityScreenTest, PostingNeedsAVerifiedAccount) {
    open();
    struct Case {
        Account account;
        const char* alertTitle; // nullptr: the composer opens at once
        const char* action;
    };
    // The three accounts are tried in turn on the same open screen. The first two get an alert
    // whose action leads to the login or the verification screen; the last goes straight to the
    // editor.
    const Case cases[] = {
        {Account::guest, "请先登录", "去登录"},
        {Account::signedIn, "需要实名认证", "去认证"},
        {Account::verified, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.account));
        signIn(c.account);
        ASSERT_TRUE(harness->tap(harness->findById("community.compose")));
        harness->advance(1);
        if (c.alertTitle) {
            ASSERT_TRUE(harness->alert());
            EXPECT_EQ(harness->alert()->title(), c.alertTitle);
            EXPECT_FALSE(harness->presented<ui::NavigationController>()) << "no composer";
            ASSERT_TRUE(harness->chooseAlertAction(c.action));
            harness->advance(1);
        }
        auto* stack = harness->presented<ui::NavigationController>();
        ASSERT_TRUE(stack);
        // The screen asked for is the root of the presented navigation stack, so its type tells
        // where the compose button or the alert's action led.
        ui::ViewController* root = stack->viewControllers().front().get();
        switch (c.account) {
        case Account::guest: EXPECT_TRUE(dynamic_cast<LoginViewController*>(root)); break;
        case Account::signedIn: EXPECT_TRUE(dynamic_cast<VerifyViewController*>(root)); break;
        case Account::verified: EXPECT_TRUE(dynamic_cast<PostEditorViewController*>(root)); break;
        }
        // The presented stack has to go before the next account's turn: the compose button is
        // tapped again, and the check that no composer opened would otherwise find this stack.
        stack->dismiss(false);
        harness->advance(1);
    }
}

TEST_F(CommunityScreenTest, ALikeAnswersOnTheDevice) {
    open();
    // Taken after open() has settled, so the first loads are already counted and any difference
    // comes from the tap on the heart.
    const std::size_t requests = backend().requestCount();
    ASSERT_TRUE(harness->tap(buttonWithSymbol("heart")));
    harness->advance(0.3);
    EXPECT_TRUE(toastShows("已点赞"));
    // Gives a request the tap might have sent the time to reach the back end; comparing the counts
    // at once could pass too early.
    settle();
    EXPECT_EQ(backend().requestCount(), requests) << "nothing is sent";
    EXPECT_TRUE(harness->findByText(" 1")) << "the count stays";
}

TEST_F(CommunityScreenTest, TopicsThatFailToLoadSayWhy) {
    open(feed::postsPage(1, 20), feed::failure("话题加载失败"));
    EXPECT_TRUE(toastShows("话题加载失败"));
    selectSegment(1);
    ASSERT_TRUE(strip());
    // The strip is there even though its topics failed, only without items; the reload below fills
    // it with two.
    EXPECT_EQ(strip()->numberOfItems(0), 0);

    // A pull in the topics segment loads the topics again and ends.
    backend().on("GET", topicsPath, MockReply::envelope(feed::topics(41, 2)));
    // The pull is made on the posts list, which stays on the screen below the strip in this
    // segment. The topic loads go from 1 to 2, while the post pages stay at the single first one.
    harness->pullToRefresh(*list());
    waitFor([&] { return topicLoads() == 2; }, "the topics");
    settle();
    EXPECT_EQ(strip()->numberOfItems(0), 2);
    EXPECT_FALSE(harness->find<ui::RefreshControl>([](const ui::RefreshControl& c) { return c.isRefreshing(); }));
    EXPECT_EQ(pagesAskedFor(), std::vector<std::string>{"1"}) << "the topics segment loads no posts";
}

TEST_F(CommunityScreenTest, TapsOpenTopicsAndPosts) {
    open(feed::postsPage(1, 20), MockReply::envelope(feed::topics(42, 1)));
    // Routes are registered and looked up by their pattern, while the recorded request keeps the
    // real path; that is how the check below can tell that topic 42 was the one asked for.
    backend().on("GET", "/topic/{id}", MockReply::envelope({{"id", 42}, {"name", feed::topicName(42)}}));
    backend().on("GET", "/topic/{id}/posts", MockReply::envelope(json::array()));
    selectSegment(1);
    ASSERT_TRUE(harness->tap(feed::topicName(42)));
    harness->advance(1);
    ASSERT_EQ(harness->navigationStack().size(), 2u);
    EXPECT_TRUE(dynamic_cast<TopicDetailViewController*>(harness->navigationStack().back()));
    waitForRequests("GET", "/topic/{id}", 1);
    EXPECT_EQ(backend().requests("GET", "/topic/{id}").at(0).path, "/topic/42");
    // The pop returns to the community screen still in its topics segment. The posts are listed
    // there as well, so post 2 can be tapped without switching back.
    navigation->popViewController(false);
    harness->advance(1);

    ASSERT_TRUE(harness->tap(feed::postTitle(2)));
    harness->advance(1);
    auto* detail = dynamic_cast<PostDetailViewController*>(harness->navigationStack().back());
    ASSERT_TRUE(detail);
    EXPECT_TRUE(harness->findByText(feed::postTitle(2))) << "the detail of the post in that row";
    EXPECT_TRUE(tabBarShows());
}

TEST_F(CommunityScreenTest, ARefreshOverlappingTheNextPageLeavesNoDuplicates) {
    open();
    // A reply held by this gate counts as asked for but does not arrive until open() is called,
    // which lets the refresh overtake page 2.
    auto secondPage = std::make_shared<testsupport::MockGate>();
    backend().on("GET", "/content/posts", MockReply(feed::postsPage(21, 20)).heldUntil(secondPage));
    // Leaving the square and coming back is what asks for the next page. The held reply is
    // registered above, before the switches, so that this request is the one to get it.
    selectSegment(1);
    selectSegment(0);
    waitFor([&] { return pagesAskedFor().size() == 2; }, "page 2 asked for");
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    // Registered only once page 2 is known to be held: that request keeps its gated reply, and the
    // refresh gets posts 1 to 20 at once.
    backend().on("GET", "/content/posts", feed::postsPage(1, 20));
    harness->pullToRefresh(*list());
    waitFor([&] { return pagesAskedFor().size() == 3; }, "the refresh");
    waitUntilQuiet();
    // Page 2 lands after the refresh's page 1.
    secondPage->open();
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(pagesAskedFor(), (std::vector<std::string>{"1", "2", "1"}));
    ASSERT_TRUE(list());
    // Appending the late page to the refreshed one would give 20 + 20 = 40 rows.
    EXPECT_EQ(list()->numberOfRows(0), 20) << "the late page 2 is dropped";
    EXPECT_FALSE(harness->find<LoadingView>()) << "no overlay left behind";
    EXPECT_FALSE(harness->find<ui::RefreshControl>([](const ui::RefreshControl& c) { return c.isRefreshing(); }));
}

} // namespace

// Back from another screen the square's page 1 and the topics are read again, quietly: the posts
// stay until page 1 replaces them, and a late page of a read superseded since changes nothing.
TEST_F(CommunityScreenTest, ShownAgainItReadsThePageAgainAndTheLatestAnswerWins) {
    open(feed::postsPage(1, 3));
    ASSERT_TRUE(harness->findByText(feed::postTitle(1)));
    auto late = std::make_shared<testsupport::MockGate>();
    // The replies are used in turn: the first return to the screen gets posts 11 to 13, held by
    // the gate, and the second gets 21 to 23 at once. With 1 to 3 from the opening, a title shows
    // which read is on the screen.
    backend().on("GET", "/content/posts",
                 std::vector<MockReply>{feed::postsPage(11, 3).heldUntil(late), feed::postsPage(21, 3)});
    // An empty screen pushed over this one and popped again makes the community screen appear
    // anew, which is what starts the quiet read.
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    harness->advance(1);
    navigation->popViewController(false);
    harness->advance(1);
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    settle();
    EXPECT_TRUE(harness->findByText(feed::postTitle(1))) << "the posts stay while page 1 is read again";
    EXPECT_FALSE(harness->find<LoadingView>()) << "a read when shown again is quiet";

    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    harness->advance(1);
    navigation->popViewController(false);
    harness->advance(1);
    // Post 21 comes with the third read while the second is still held, so the gate opened next
    // delivers an answer older than what is shown.
    waitFor([&] { return harness->findByText(feed::postTitle(21)) != nullptr; }, "the latest page 1");
    late->open();
    ASSERT_TRUE(harness->waitUntilQuiet());
    settle();
    EXPECT_TRUE(harness->findByText(feed::postTitle(21)));
    EXPECT_FALSE(harness->findByText(feed::postTitle(11))) << "the superseded page shows";
    // Coming back from another screen asks for page 1 each time, unlike a return from another
    // segment, which asks for the next page. The topics are read along with it, three times in
    // all.
    EXPECT_EQ(pagesAskedFor(), (std::vector<std::string>{"1", "1", "1"}));
    EXPECT_EQ(topicLoads(), 3u);
}
