/*
 * Tests the Home tab as a whole: the first load of four requests, the paging of the posts, the
 * carousel and its timer, the search field, and the screens its entries and banners open. The
 * fixture registers replies, shows the screen, waits for the load and finds the parts by their
 * ids; a test then scrolls, taps or moves the clock and checks the views and the requests
 * recorded. Replies must be registered before the step that asks for them. The carousel tests
 * count on exact clock steps, so an added advance can shift their results.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "Views/Common/EmptyStateView.h"
#include "Views/Common/LoadingView.h"
#include "Views/Home/HomeViewController.h"
#include "Views/Live/LiveHomeViewController.h"
#include "Views/Post/PostDetailViewController.h"
#include "Views/Post/PostEditorViewController.h"
#include "Views/Search/SearchViewController.h"
#include "Views/Task/CheckInViewController.h"
#include "Views/Tools/ToolsViewController.h"
#include "Views/Trade/ProductListViewController.h"
#include "Views/Vip/VipCenterViewController.h"
#include "platform/ui/controls/PageControl.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/lists/TableView.h"
#include "support/FeedScreenTest.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::RecordedRequest;
using testsupport::ScreenHarness;
namespace feed = testsupport::feed;

// Also the base of the entry tests further down, which add a way to open a screen and go back.
class HomeScreenTest : public testsupport::FeedScreenTest {
protected:
    // The batch answers with `bannerCount` banners and the posts by page: page n holds
    // `pageSizes[n - 1]` posts numbered on from the pages before; page `slowPage` waits until
    // `slowGate` opens.
    void answer(int bannerCount, std::vector<int> pageSizes, int slowPage = 0,
                std::shared_ptr<testsupport::MockGate> slowGate = nullptr) {
        // Registering again replaces the replies but keeps the record of requests, so a test can
        // call this midway to change what the next load gets. The game list and the streams are
        // needed only for the batch to end.
        backend().on("GET", "/content/banners", MockReply::envelope(feed::banners(bannerCount)));
        backend().on("GET", "/game/list", MockReply::envelope(json::array({{{"id", 1}}})));
        backend().on("GET", "/live/streams", MockReply::envelope(json::array()));
        backend().on("GET", "/content/posts", [pageSizes, slowPage, slowGate](const RecordedRequest& request) {
            // A request without a page is answered as page 1.
            const int page = std::stoi(request.queryValue("page").value_or("1"));
            int firstId = 1;
            // Adds up the pages before the one asked for. With sizes {20, 19}, page 2 starts at id
            // 21 and holds 19 posts, ids 21 to 39. For page 3 the loop stops at the end of the
            // vector, and the size becomes 0, so asking too far gives an empty page and not a read
            // out of range.
            for (int before = 1; before < page && before <= static_cast<int>(pageSizes.size()); ++before)
                firstId += pageSizes[before - 1];
            const int size = page <= static_cast<int>(pageSizes.size()) ? pageSizes[page - 1] : 0;
            MockReply reply = feed::postsPage(firstId, size);
            // Pages count from 1, so the default slowPage of 0 matches none and the null gate is
            // never handed on.
            if (page == slowPage) reply.heldUntil(slowGate);
            return reply;
        });
    }
    // Needs the replies registered beforehand, as showing the screen starts the load.
    void open() {
        screen = std::make_shared<HomeViewController>();
        showInTab(screen);
        waitUntilLoaded();
    }
    void waitUntilLoaded() {
        // Both halves are needed: before the batch is sent there is no overlay either, so its
        // absence alone would pass too early. On a second load in the same test the request count
        // is already met by the first, so a caller has to wait for the new content itself, as the
        // pull to refresh does below.
        waitFor([&] { return backend().requests("GET", "/live/streams").size() >= 1 && !harness->find<LoadingView>(); },
                "the batch");
        settle();
    }

    ui::ScrollView* page() const { return dynamic_cast<ui::ScrollView*>(harness->findById("home.page")); }
    ui::CollectionView* carousel() const {
        return dynamic_cast<ui::CollectionView*>(harness->findById("home.banners"));
    }
    // Gives null while the list is hidden, not only when it is missing; the test without posts
    // relies on that.
    ui::TableView* postsTable() const { return dynamic_cast<ui::TableView*>(harness->findById("home.posts")); }
    ui::PageControl* indicator() const { return harness->find<ui::PageControl>(); }
    // Lists the pages in the order asked, repeats included. A request without a page shows as "?",
    // so it cannot pass for page 1.
    std::vector<std::string> pagesAskedFor() const {
        std::vector<std::string> pages;
        for (const auto& request : harness->backend().requests("GET", "/content/posts"))
            pages.push_back(request.queryValue("page").value_or("?"));
        return pages;
    }
    // Taps the text and answers the controller on top of the stack afterwards.
    ui::ViewController* openFrom(std::string_view text) {
        EXPECT_TRUE(harness->tap(text)) << text;
        // Gives the transition time to end. If the tap opened nothing, the controller returned is
        // Home itself, and the caller's check of its type or title fails.
        harness->advance(1);
        return harness->navigationStack().back();
    }
    void goBack() {
        navigation->popViewController(false);
        harness->advance(1);
    }

    std::shared_ptr<HomeViewController> screen;
};

TEST_F(HomeScreenTest, TheFirstScreenfulWithPosts) {
    answer(3, {20});
    auto banners = std::make_shared<testsupport::MockGate>();
    // Replaces just the banners' reply from the call above. With that one request held and the
    // other three free to finish, the overlay must stay, which shows that it waits for the whole
    // batch and not for the first answer.
    backend().on("GET", "/content/banners", MockReply(MockReply::envelope(feed::banners(3))).heldUntil(banners));
    screen = std::make_shared<HomeViewController>();
    showInTab(screen);
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    // Lets the replies that are not held come in first; otherwise the overlay might be there only
    // because nothing had been answered yet.
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_TRUE(harness->find<LoadingView>()) << "the overlay covers the screen while the batch is out";
    banners->open();
    waitUntilLoaded();

    for (const std::string& text :
         {std::string("快速入口"), std::string("推荐内容"), feed::bannerTitle(1), std::string("基础入口"),
          std::string("会员商城"), std::string("商城"), std::string("直播"), std::string("AI工具"), feed::postTitle(1),
          feed::playerName(1), std::string(" 1"), std::string(" 2"), std::string(" 分享")})
        EXPECT_TRUE(harness->findByText(text)) << text;
    auto* entries = dynamic_cast<ui::CollectionView*>(harness->findById("home.quickEntries"));
    ASSERT_TRUE(entries);
    // The loop above names five entries; the sixth, 签到, is in the row but out of sight until the
    // row is scrolled.
    EXPECT_EQ(entries->numberOfItems(0), 6) << "the last entry waits past the right edge";
    // The search prompt belongs to the text field itself, not to a label laid over it, so both
    // searches must find the same view.
    EXPECT_EQ(harness->findByText("搜索游戏、帖子、用户..."), harness->find<ui::TextField>());
    EXPECT_EQ(indicator()->numberOfPages(), 3);
    EXPECT_FALSE(harness->find<EmptyStateView>());
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    EXPECT_TRUE(harness->toastTexts().empty());

    ui::TableView* table = postsTable();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->numberOfRows(0), 20);
    // The table is as tall as its content and does not scroll, so the page around it has to carry
    // the scrolling. If the height fell behind the content, the last posts could not be reached.
    EXPECT_EQ(table->frame().height(), table->contentSize().height) << "the page scrolls the whole list";
    EXPECT_FALSE(table->isScrollEnabled());
    EXPECT_EQ(carousel()->visibleCells().at(0)->frame().width(), 390 - 32);
    EXPECT_TRUE(harness->snapshot("home/with-posts.png"));
}

TEST_F(HomeScreenTest, FailedRequestsLeaveTheirPartsEmpty) {
    struct Case {
        const char* name;
        bool postsAnswer;
        const char* shown;
    };
    const Case cases[] = {
        {"everything fails", false, "加载失败，请重试"},
        {"only the posts come", true, "S35赛季打野上分思路总结"}, // feed::postTitle(1)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case on a new screen and back end. Toasts, opened links and recorded
        // requests would otherwise carry over from the case before.
        TearDown();
        SetUp();
        for (const char* path : {"/content/banners", "/game/list", "/live/streams"})
            backend().on("GET", path, feed::failure());
        backend().on("GET", "/content/posts", c.postsAnswer ? feed::postsPage(1, 3) : feed::failure());
        open();
        EXPECT_TRUE(harness->findByText(c.shown));
        EXPECT_TRUE(harness->toastTexts().empty()) << "the batch reports no failure";
        EXPECT_FALSE(harness->find<LoadingView>());
        EXPECT_TRUE(harness->findByText("精彩内容")) << "one placeholder banner";
        EXPECT_EQ(carousel()->numberOfItems(0), 1);
        // The placeholder is an item of the carousel but not a page of the indicator, hence 1 item
        // and 0 pages.
        EXPECT_EQ(indicator()->numberOfPages(), 0);
        // Eight seconds are two of the carousel's four-second intervals, so a running timer would
        // have moved it.
        harness->advance(8);
        EXPECT_EQ(carousel()->contentOffset().x, 0) << "no banners, no moving";
        ASSERT_TRUE(harness->tap("精彩内容"));
        EXPECT_TRUE(harness->openedURLs().empty()) << "the placeholder opens nothing";
    }
}

TEST_F(HomeScreenTest, WithoutPostsThePlaceholderTakesTheListsPlace) {
    answer(0, {0});
    open();
    EXPECT_FALSE(postsTable()) << "the list is hidden";
    auto* empty = harness->find<EmptyStateView>();
    ASSERT_TRUE(empty);
    EXPECT_TRUE(harness->findByText("暂无内容"));
    EXPECT_TRUE(harness->findByText("下拉刷新试试"));
    EXPECT_FALSE(harness->findByText("重试")) << "no button";
    EXPECT_TRUE(harness->snapshot("home/without-posts.png"));

    // The new replies must be registered before the pull. The wait for the posts is not a repeat
    // of the one before it: that one is already satisfied by the first load and can return before
    // the new posts are in.
    answer(0, {1});
    harness->pullToRefresh(*page());
    waitUntilLoaded();
    waitFor([&] { return postsTable() != nullptr; }, "the posts");
    EXPECT_FALSE(harness->find<EmptyStateView>());
    EXPECT_EQ(postsTable()->frame().height(), HomeViewController::minimumPostsHeight)
        << "one short post still gets the list's least height";
    EXPECT_FALSE(harness->find<ui::RefreshControl>([](const ui::RefreshControl& c) { return c.isRefreshing(); }));
}

TEST_F(HomeScreenTest, NearTheEndThePageAsksForOneNextPageAtATime) {
    struct Case {
        int firstPage;
        std::vector<std::string> pagesAfterScrolling;
    };
    // The full first page comes last: its page 2 is what the rest of the test reads.
    const Case cases[] = {
        {19, {"1"}},
        {20, {"1", "2"}},
    };
    // Declared outside the loop because the gate of the last case is opened after it, once the
    // check for one page in flight is done.
    std::shared_ptr<testsupport::MockGate> secondPage;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstPage);
        TearDown();
        SetUp();
        secondPage = std::make_shared<testsupport::MockGate>();
        answer(2, {c.firstPage, 19}, /*slowPage=*/2, secondPage);
        open();
        // The carousel is a scroll view as well, so reaching its end must not be taken for the end
        // of the page.
        scrollToEnd(*carousel());
        EXPECT_EQ(pagesAskedFor(), std::vector<std::string>{"1"}) << "the carousel never asks";
        // Each round goes back to the top first, so the page comes near its end four separate
        // times while page 2 is still held. The result must be a single request for it, or none
        // after a first page of 19, which is short of the full 20.
        for (int scroll = 0; scroll < 4; ++scroll) {
            harness->scrollTo(*page(), {0, 0});
            scrollToEnd(*page());
        }
        // Waits before counting, so that a request too many would have been recorded by then.
        ASSERT_TRUE(harness->waitUntilQuiet());
        EXPECT_EQ(pagesAskedFor(), c.pagesAfterScrolling) << "one page in flight";
    }
    secondPage->open();
    // 20 posts of page 1 and 19 of page 2.
    waitFor([&] { return postsTable()->numberOfRows(0) == 39; }, "page 2");
    EXPECT_EQ(postsTable()->frame().height(), postsTable()->contentSize().height);
    scrollToEnd(*page());
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(pagesAskedFor().size(), 2u) << "a short page was the last";
}

TEST_F(HomeScreenTest, AFailedNextPageSaysWhyAndIsAskedForAgain) {
    answer(1, {20});
    open();
    // Replaced only after the first page is in, so page 1 succeeds and page 2 fails.
    backend().on("GET", "/content/posts", feed::failure("网络不稳定"));
    scrollToEnd(*page());
    waitFor([&] { return toastShows("网络不稳定"); }, "the error toast");
    EXPECT_EQ(postsTable()->numberOfRows(0), 20);
    answer(1, {20, 20});
    // Leaves the end and comes back to it, which is what makes the page ask again.
    harness->scrollTo(*page(), {0, 0});
    scrollToEnd(*page());
    waitFor([&] { return postsTable()->numberOfRows(0) == 40; }, "page 2");
    // The failed page is asked for a second time and not skipped: the page number may move on only
    // when a page has arrived.
    EXPECT_EQ(pagesAskedFor(), (std::vector<std::string>{"1", "2", "2"}));
}

TEST_F(HomeScreenTest, TheCarouselMovesEveryFourSecondsAndWraps) {
    answer(3, {20});
    open();
    ui::PageControl* dots = indicator();
    ui::CollectionView* banners = carousel();
    // The timer started with the view, 0.1 s before the screen was first shown.
    harness->advance(3.8);
    EXPECT_EQ(dots->currentPage(), 0);
    harness->advance(0.2);
    // Counted from the timer's start, the clock was at 3.9 s at the check before and is at 4.1 s
    // here, just past the first tick. The later checks stand at 9.1 s and 13.1 s, after the ticks
    // at 8 s and 12 s, so the page goes 0, 1, 2 and back to 0.
    EXPECT_EQ(dots->currentPage(), 1);
    harness->advance(1);
    const double secondBanner = banners->contentOffset().x;
    // The second given before this lets the scroll come to rest; the offset is compared only
    // afterwards, while the indicator changes with the tick.
    EXPECT_GT(secondBanner, 300);
    harness->advance(4);
    EXPECT_EQ(dots->currentPage(), 2);
    harness->advance(4);
    EXPECT_EQ(dots->currentPage(), 0) << "from the last page to the first";
    harness->advance(1);
    EXPECT_EQ(banners->contentOffset().x, 0);

    // A success puts the indicator back on page 0 and leaves the carousel where it is.
    harness->advance(3.5);
    // The clock is at 17.6 s, past the tick at 16 s, so the carousel has moved off page 0 and
    // rests there. That is needed for the next checks, which would prove nothing if it stood on
    // page 0.
    ASSERT_EQ(dots->currentPage(), 1);
    const double offset = banners->contentOffset().x;
    answer(3, {20, 20});
    scrollToEnd(*page());
    waitFor([&] { return postsTable()->numberOfRows(0) == 40; }, "page 2");
    EXPECT_EQ(dots->currentPage(), 0);
    EXPECT_EQ(banners->contentOffset().x, offset);
}

TEST_F(HomeScreenTest, OneBannerStandsStillAndADragRestartsTheTimer) {
    answer(1, {20});
    open();
    // Three intervals pass; with one banner there is nowhere to move.
    harness->advance(12);
    EXPECT_EQ(carousel()->contentOffset().x, 0);
    EXPECT_EQ(indicator()->currentPage(), 0);

    TearDown();
    SetUp();
    answer(3, {20});
    open();
    harness->advance(3);
    const core::Rect frame = ScreenHarness::frameInWindow(*carousel());
    const core::Point start{frame.midX(), frame.midY()};
    // Without the drag the timer would tick 0.9 s from here; the drag ends 0.5 s from here.
    harness->drag(start, {start.x - 30, start.y}, 0.5);
    harness->advance(1);
    EXPECT_EQ(indicator()->currentPage(), 0) << "a short drag comes to rest on the first banner";
    harness->advance(2.8);
    EXPECT_EQ(indicator()->currentPage(), 0) << "the drag stopped the old schedule";
    harness->advance(0.4);
    EXPECT_EQ(indicator()->currentPage(), 1) << "a full interval after the drag";

    // A drag that rests on the third banner shows its page.
    harness->drag(start, {start.x - 700, start.y}, 0.5);
    harness->advance(2);
    EXPECT_EQ(indicator()->currentPage(), 2);
}

// Nine seconds cover two ticks, both while the scanner is on top and again after going back. The
// page stays 0 each time, so returning does not start the timer by itself.
TEST_F(HomeScreenTest, CoveredTheCarouselStandsStillUntilDragged) {
    answer(3, {20});
    open();
    ASSERT_TRUE(harness->tap(harness->findById("home.scan")));
    harness->advance(1);
    EXPECT_TRUE(navigation->isNavigationBarHidden()) << "the scanner stands in its own top bar";
    harness->advance(9);
    goBack();
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    harness->advance(9);
    EXPECT_EQ(indicator()->currentPage(), 0);
}

TEST_F(HomeScreenTest, SearchOpensWithTheTypedTextAsItIs) {
    answer(1, {20});
    open();
    auto* field = harness->find<ui::TextField>();
    // Typing an empty text puts the cursor in the field without filling it, which gives the return
    // key something to act on.
    ASSERT_TRUE(harness->typeText(field, ""));
    harness->pressReturn();
    harness->advance(1);
    EXPECT_EQ(harness->navigationStack().size(), 1u) << "an empty field opens nothing";
    EXPECT_FALSE(field->isFirstResponder()) << "it only closes the keyboard";

    ASSERT_TRUE(harness->typeText(field, "  王者 "));
    harness->pressReturn();
    harness->advance(1);
    ASSERT_EQ(harness->navigationStack().size(), 2u);
    auto* search = dynamic_cast<SearchViewController*>(harness->navigationStack().back());
    ASSERT_TRUE(search);
    EXPECT_EQ(search->title(), "搜索");
    // The spaces around the word must reach the search screen unchanged, though they are no reason
    // to open it: the empty field above opens nothing.
    EXPECT_EQ(search->searchQuery, "  王者 ") << "not trimmed";
    EXPECT_TRUE(tabBarShows());
    EXPECT_FALSE(field->isFirstResponder());
}

// One case per entry: each opens its screen over the page, with the tab bar hidden or shown as
// the screen wants, and going back leaves the page alone again.
class HomeEntryTest : public HomeScreenTest {
protected:
    // Lets a screen's type be passed as the check of opensItsScreen. A null controller is answered
    // with false, since a dynamic_cast of null gives null.
    template <typename Screen>
    static bool isA(ui::ViewController* opened) {
        return dynamic_cast<Screen*>(opened) != nullptr;
    }
    // One round trip: load, tap, check the screen and the tab bar, go back, check that Home is
    // alone on the stack. The tap is matched by text, so it has to be a text in sight at that
    // moment.
    void opensItsScreen(const char* tap, const std::function<bool(ui::ViewController*)>& opened, bool tabBarHidden) {
        answer(1, {20});
        open();
        // The last quick entry stands past the row's right edge until the row is scrolled.
        if (std::string_view(tap) == "签到") {
            auto* entries = dynamic_cast<ui::CollectionView*>(harness->findById("home.quickEntries"));
            ASSERT_TRUE(entries);
            // Content width less visible width is the furthest the row can go, which brings its
            // last entry into view.
            harness->scrollTo(*entries, {entries->contentSize().width - entries->frame().width(), 0});
        }
        EXPECT_TRUE(opened(openFrom(tap)));
        EXPECT_EQ(tabBarShows(), !tabBarHidden);
        goBack();
        EXPECT_EQ(harness->navigationStack().size(), 1u);
    }
};

TEST_F(HomeEntryTest, BasicTools) { opensItsScreen("基础入口", isA<ToolsViewController>, true); }
// Recognised by its title, not its type, so this case depends on the wording of the screen's
// title. The null check comes first because the title is read through the pointer.
TEST_F(HomeEntryTest, MembershipMall) {
    opensItsScreen(
        "会员商城", [](ui::ViewController* c) { return c && c->title() == "会员中心"; }, true);
}
TEST_F(HomeEntryTest, Mall) { opensItsScreen("商城", isA<ProductListViewController>, true); }
TEST_F(HomeEntryTest, Live) { opensItsScreen("直播", isA<LiveHomeViewController>, true); }
// Opens the same type as the basic entry, so the case does not tell the two apart.
TEST_F(HomeEntryTest, AITools) { opensItsScreen("AI工具", isA<ToolsViewController>, true); }
TEST_F(HomeEntryTest, CheckIn) { opensItsScreen("签到", isA<CheckInViewController>, true); }
// Taps the title of the first sample post. This is the one case here that expects the tab bar to
// stay.
TEST_F(HomeEntryTest, APost) { opensItsScreen("S35赛季打野上分思路总结", isA<PostDetailViewController>, false); }

TEST_F(HomeEntryTest, Scan) {
    answer(1, {20});
    open();
    // The button is found by its id, so the case follows the steps of opensItsScreen by hand.
    ASSERT_TRUE(harness->tap(harness->findById("home.scan")));
    harness->advance(1);
    EXPECT_EQ(harness->navigationStack().back()->title(), "扫码登录");
    EXPECT_TRUE(tabBarShows());
    goBack();
    EXPECT_EQ(harness->navigationStack().size(), 1u);
}

TEST_F(HomeEntryTest, Publish) {
    answer(1, {20});
    open();
    ASSERT_TRUE(harness->tap(harness->findById("home.publish")));
    harness->advance(1);
    // The editor is presented over the app in a navigation controller of its own and not pushed
    // onto Home's stack, so it is looked for among the presented screens.
    auto* composer = harness->presented<ui::NavigationController>();
    ASSERT_TRUE(composer) << "no sign-in asked for on this path";
    EXPECT_EQ(composer->modalPresentationStyle(), ui::ModalPresentationStyle::FullScreen);
    EXPECT_TRUE(dynamic_cast<PostEditorViewController*>(composer->viewControllers().front().get()));
}

TEST_F(HomeScreenTest, ABannerLinkGoesToTheSystem) {
    backend().on("GET", "/content/banners",
                 MockReply::envelope(json::array(
                     {{{"id", 1}, {"title", "无链接"}, {"image_url", ""}, {"position", "home"}, {"sort_order", 1}},
                      {{"id", 2},
                       {"title", "有链接"},
                       {"image_url", ""},
                       {"link_url", "https://example.com/spring"},
                       {"position", "home"},
                       {"sort_order", 2}}})));
    backend().on("GET", "/game/list", MockReply::envelope(json::array()));
    backend().on("GET", "/live/streams", MockReply::envelope(json::array()));
    backend().on("GET", "/content/posts", feed::postsPage(1, 1));
    open();
    // The first banner has no link at all; a tap on it must leave the list of opened addresses
    // empty for the check further down.
    ASSERT_TRUE(harness->tap("无链接"));
    EXPECT_TRUE(harness->openedURLs().empty());
    // Content width less visible width is the offset of the last banner, here the second, which
    // has to be in sight to be tapped.
    harness->scrollTo(*carousel(), {carousel()->contentSize().width - carousel()->frame().width(), 0});
    ASSERT_TRUE(harness->tap("有链接"));
    harness->advance(0.5);
    EXPECT_EQ(harness->openedURLs(), std::vector<std::string>{"https://example.com/spring"});
    // The link is handed to the system, so no screen of the app is pushed for it.
    EXPECT_EQ(harness->navigationStack().size(), 1u);
}

// A banner's link comes from the back end: only a web page leaves the app, never a mail (which
// could attach a local file), a call or any other handler's link.
TEST_F(HomeScreenTest, ABannerLinkThatIsNoWebPageIsNotOpened) {
    backend().on("GET", "/content/banners",
                 MockReply::envelope(json::array({{{"id", 1},
                                                   {"title", "邮件链接"},
                                                   {"image_url", ""},
                                                   {"link_url", "mailto:x@evil.example?attach=/etc/passwd"},
                                                   {"position", "home"},
                                                   {"sort_order", 1}},
                                                  {{"id", 2},
                                                   {"title", "电话链接"},
                                                   {"image_url", ""},
                                                   {"link_url", "tel:10086"},
                                                   {"position", "home"},
                                                   {"sort_order", 2}}})));
    backend().on("GET", "/game/list", MockReply::envelope(json::array()));
    backend().on("GET", "/live/streams", MockReply::envelope(json::array()));
    backend().on("GET", "/content/posts", feed::postsPage(1, 1));
    open();
    ASSERT_TRUE(harness->tap("邮件链接"));
    // Gives a link that opens with a delay time to be recorded. The opened addresses pile up over
    // the test, so the one check at the end covers both taps.
    harness->advance(0.5);
    harness->scrollTo(*carousel(), {carousel()->contentSize().width - carousel()->frame().width(), 0});
    ASSERT_TRUE(harness->tap("电话链接"));
    harness->advance(0.5);
    EXPECT_TRUE(harness->openedURLs().empty());
    EXPECT_EQ(harness->navigationStack().size(), 1u);
}

} // namespace

// Back from another screen the page is read again, quietly; the late replies of a batch that a
// later one superseded change nothing.
TEST_F(HomeScreenTest, ShownAgainItReadsThePageAgainAndTheLatestBatchWins) {
    // Two screens are covered in turn, so three batches go out: the first load and one for each
    // return.
    answer(2, {3});
    open();
    ASSERT_TRUE(harness->findByText(feed::postTitle(1)));
    auto late = std::make_shared<testsupport::MockGate>();
    // The replies are handed out in order: the first return gets posts 11 to 13, held back, and
    // the second gets posts 21 to 23 at once. The older batch therefore answers after the newer
    // one.
    backend().on("GET", "/content/posts",
                 std::vector<MockReply>{feed::postsPage(11, 3).heldUntil(late), feed::postsPage(21, 3)});
    for (int time = 0; time < 2; ++time) {
        navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
        harness->advance(1);
        goBack();
    }
    waitFor([&] { return harness->findByText(feed::postTitle(21)) != nullptr; }, "the latest batch");
    EXPECT_FALSE(harness->find<LoadingView>()) << "a read when shown again is quiet";
    late->open();
    // The late reply must have come in and been handled before the checks, or they would pass
    // simply because it was still on its way.
    ASSERT_TRUE(harness->waitUntilQuiet());
    settle();
    EXPECT_TRUE(harness->findByText(feed::postTitle(21)));
    EXPECT_FALSE(harness->findByText(feed::postTitle(11))) << "the superseded batch's page shows";
    // One request for each batch, with no page 2, as three posts are a short page.
    EXPECT_EQ(pagesAskedFor(), (std::vector<std::string>{"1", "1", "1"}));
}
