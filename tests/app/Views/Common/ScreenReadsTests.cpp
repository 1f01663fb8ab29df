#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Services/CacheService.h"
#include "Services/Network/NetworkError.h"
#include "Services/Network/Result.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/ListBinding.h"
#include "Views/Common/LoadBinding.h"
#include "Views/Common/LoadingView.h"
#include "Views/Common/Toast.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/lists/TableView.h"
#include "support/ScreenHarness.h"
#include "support/TempHome.h"

namespace {

using testsupport::ScreenHarness;
using KitReply = std::function<void(Result<std::string>)>;

// A detail page that reads its text and its comment count itself, through the binding's reads, and
// writes a new text: every request's reply waits in a list until the test gives it.
class KitDetailScreen : public ui::ViewController {
public:
    void viewDidLoad() override {
        ui::ViewController::viewDidLoad();
        content->setFrame({0, 100, 390, 40});
        comments->setFrame({0, 150, 390, 40});
        errorView->configure("加载失败");
        errorView->setFrame(view()->bounds());
        view()->addSubview(content);
        view()->addSubview(comments);
        view()->addSubview(errorView);
        load.attach(*this,
                    {.reload = [this] { readPage(); }, .hasContent = [this] { return !content->text().empty(); }},
                    {.errorView = errorView, .content = {content, comments}, .readAgainWhenShown = true});
        readPage();
    }

    void readPage() {
        pageReplies.push_back(load.read([this](std::string text) { content->setText(text); }));
        commentReplies.push_back(load.read("comments", [this](std::string count) { comments->setText(count); }));
    }
    void write() {
        writeReplies.push_back(load.write([this](Result<std::string> result) {
            if (result) content->setText(*result);
        }));
    }
    // A write that adds to the page (a comment under it): the page is read again after it when it
    // dropped a read.
    void add() {
        writeReplies.push_back(load.writeThenReadAgain([this](Result<std::string> result) {
            if (result) comments->setText(comments->text() + *result);
        }));
    }

    std::vector<KitReply> pageReplies;
    std::vector<KitReply> commentReplies;
    std::vector<KitReply> writeReplies;
    std::shared_ptr<ui::Label> content = std::make_shared<ui::Label>();
    std::shared_ptr<ui::Label> comments = std::make_shared<ui::Label>();
    std::shared_ptr<ErrorView> errorView = std::make_shared<ErrorView>();
    LoadBinding load;
};

// A list whose rows the screen keeps itself, read through a ListBinding's reads.
class KitListScreen : public ui::ViewController, public ui::TableViewDataSource {
public:
    void viewDidLoad() override {
        ui::ViewController::viewDidLoad();
        tableView->setFrame(view()->bounds());
        errorView->configure("加载失败");
        errorView->setFrame(view()->bounds());
        view()->addSubview(tableView);
        view()->addSubview(errorView);
        auto self = std::static_pointer_cast<KitListScreen>(shared_from_this());
        tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
        list.attach(*this, tableView, nullptr,
                    {.rowCount = [this] { return rows.size(); }, .refresh = [this] { readRows(); }},
                    {.errorView = errorView, .loadingOverlay = true, .readAgainWhenShown = true});
        readRows();
    }
    void readRows() {
        replies.push_back(list.read([this](std::string row) { rows = {row}; }));
    }
    int numberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(rows.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView&, ui::IndexPath indexPath) override {
        auto cell = std::make_shared<ui::TableViewCell>();
        if (const std::string* row = ListBinding::row(rows, indexPath.row)) cell->textLabel()->setText(*row);
        return cell;
    }

    std::vector<std::string> rows;
    std::vector<KitReply> replies;
    std::shared_ptr<ui::TableView> tableView = std::make_shared<ui::TableView>();
    std::shared_ptr<ErrorView> errorView = std::make_shared<ErrorView>();
    ListBinding list;
};

// A page in a scroll view that is pulled to read again, whose read tells its own failures.
class KitPulledScreen : public ui::ViewController {
public:
    void viewDidLoad() override {
        ui::ViewController::viewDidLoad();
        scrollView->setFrame(view()->bounds());
        content->setFrame({0, 100, 390, 40});
        errorView->configure("加载失败");
        errorView->setFrame(view()->bounds());
        view()->addSubview(scrollView);
        scrollView->addSubview(content);
        view()->addSubview(errorView);
        scrollView->setRefreshControl(refreshControl);
        load.attach(*this,
                    {.reload = [this] { readPage(); }, .hasContent = [this] { return !content->text().empty(); }},
                    {.errorView = errorView,
                     .content = {scrollView},
                     .failureToast = false,
                     .readAgainWhenShown = true,
                     .refreshControl = refreshControl});
        readPage();
    }
    void readPage() {
        replies.push_back(load.read(
            "page", [this](std::string text) { content->setText(text); },
            [this](const NetworkError& error, bool quiet) {
                failures.push_back({error.localizedDescription(), quiet});
            }));
    }

    struct Failure {
        std::string what;
        bool quiet;
        bool operator==(const Failure&) const = default;
    };
    std::vector<Failure> failures;
    std::vector<KitReply> replies;
    std::shared_ptr<ui::ScrollView> scrollView = std::make_shared<ui::ScrollView>();
    std::shared_ptr<ui::RefreshControl> refreshControl = std::make_shared<ui::RefreshControl>();
    std::shared_ptr<ui::Label> content = std::make_shared<ui::Label>();
    std::shared_ptr<ErrorView> errorView = std::make_shared<ErrorView>();
    LoadBinding load;
};

Result<std::string> readOk(std::string text) { return text; }
Result<std::string> readFailure(std::string message) {
    return std::unexpected(NetworkError::serverError(500, std::move(message)));
}

class ScreenReadsTest : public ::testing::Test {
protected:
    void TearDown() override {
        Toast::hide();
        harness.advance(1);
    }

    // The screen at the root of a navigation stack, loaded and shown.
    template <class Screen>
    std::shared_ptr<Screen> open() {
        auto screen = std::make_shared<Screen>();
        navigation = std::make_shared<ui::NavigationController>(screen);
        harness.setRoot(navigation);
        harness.advance(0.1);
        return screen;
    }
    // Covers the screen with another and goes back to it.
    void coverAndUncover() {
        navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
        harness.advance(0.6);
        navigation->popViewController(false);
        harness.advance(0.6);
    }
    void settle() { harness.advance(0.5); }
    bool overlayShows() const { return harness.find<LoadingView>() != nullptr; }

    ScreenHarness harness;
    std::shared_ptr<ui::NavigationController> navigation;
};

// Orders in which a page's replies come: the page shows the latest read's value or the failure
// page, the overlay ends on every outcome, and a failure after content keeps it with a toast. A
// failure is said once: by the failure page while it stands, by a toast once content took its place.
TEST_F(ScreenReadsTest, RepliesInAnyOrderLeaveTheLatestReadsAnswerAndEndTheOverlay) {
    struct Case {
        const char* name;
        std::function<void(KitDetailScreen&)> events;
        std::string shown;
        bool errorShows;
        std::vector<std::string> toasts;
    };
    const Case cases[] = {
        {"answered", [](KitDetailScreen& s) { s.pageReplies[0](readOk("正文")); }, "正文", false, {}},
        {"failed with nothing shown: the failure page, no toast over it",
         [](KitDetailScreen& s) { s.pageReplies[0](readFailure("服务器开小差")); },
         "",
         true,
         {}},
        {"the comments failed with nothing shown, then the text came: the toast says it then",
         [](KitDetailScreen& s) {
             s.commentReplies[0](readFailure("服务器开小差"));
             s.pageReplies[0](readOk("正文"));
         },
         "正文",
         false,
         {"服务器开小差"}},
        {"answered, then a failed read: the content stays",
         [](KitDetailScreen& s) {
             s.pageReplies[0](readOk("正文"));
             s.readPage();
             s.pageReplies[1](readFailure("服务器开小差"));
         },
         "正文",
         false,
         {"服务器开小差"}},
        {"a failed read, then an answer: the content comes back",
         [](KitDetailScreen& s) {
             s.pageReplies[0](readFailure("服务器开小差"));
             Toast::hide();
             s.readPage();
             s.pageReplies[1](readOk("回来了"));
         },
         "回来了",
         false,
         {}},
        {"an older read answered after a newer one: dropped",
         [](KitDetailScreen& s) {
             s.readPage();
             s.pageReplies[1](readOk("新的"));
             s.pageReplies[0](readOk("旧的"));
         },
         "新的",
         false,
         {}},
        {"an older read failing after a newer one answered: dropped",
         [](KitDetailScreen& s) {
             s.readPage();
             s.pageReplies[1](readOk("新的"));
             s.pageReplies[0](readFailure("服务器开小差"));
         },
         "新的",
         false,
         {}},
        {"a write answered while a read is out: the read's reply is dropped",
         [](KitDetailScreen& s) {
             s.pageReplies[0](readOk("正文"));
             s.readPage();
             s.write();
             s.writeReplies[0](readOk("写好的"));
             s.pageReplies[1](readOk("写之前读的"));
         },
         "写好的",
         false,
         {}},
        {"a read begun while the write was out (a pull) counts when it comes after the write's answer",
         [](KitDetailScreen& s) {
             s.pageReplies[0](readOk("正文"));
             s.write();
             s.readPage();
             s.writeReplies[0](readOk("写好的"));
             s.pageReplies[1](readOk("写之后读的"));
         },
         "写之后读的",
         false,
         {}},
        {"a read started after the write answered counts",
         [](KitDetailScreen& s) {
             s.write();
             s.writeReplies[0](readOk("写好的"));
             s.readPage();
             s.pageReplies[1](readOk("写之后读的"));
             s.pageReplies[0](readOk("最早的"));
         },
         "写之后读的",
         false,
         {}},
        {"a failed write leaves the reads out to count",
         [](KitDetailScreen& s) {
             s.write();
             s.writeReplies[0](readFailure("发送失败"));
             s.pageReplies[0](readOk("正文"));
         },
         "正文",
         false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = open<KitDetailScreen>();
        EXPECT_TRUE(overlayShows()) << "the first read covers the page";
        c.events(*screen);
        harness.drain();
        EXPECT_EQ(harness.toastTexts(), c.toasts);
        // The comment count's read is still out: the overlay waits for it, then ends.
        screen->commentReplies.back()(readOk("评论 3"));
        settle();
        EXPECT_FALSE(overlayShows());
        EXPECT_EQ(screen->content->text(), c.shown);
        EXPECT_EQ(ScreenHarness::isVisible(*screen->errorView), c.errorShows);
        EXPECT_EQ(ScreenHarness::isVisible(*screen->content), !c.errorShows);
        Toast::hide();
        settle();
    }
}

// Each channel has its own tickets: a new comment count read does not drop the page's read.
TEST_F(ScreenReadsTest, ChannelsSupersedeOnlyTheirOwnReads) {
    auto screen = open<KitDetailScreen>();
    screen->commentReplies.push_back(
        screen->load.read("comments", [&](std::string count) { screen->comments->setText(count); }));
    screen->commentReplies[0](readOk("评论 1"));
    screen->pageReplies[0](readOk("正文"));
    EXPECT_TRUE(screen->load.isReading("comments"));
    EXPECT_FALSE(screen->load.isReading(ScreenReads::pageChannel));
    screen->commentReplies[1](readOk("评论 2"));
    settle();
    EXPECT_EQ(screen->content->text(), "正文");
    EXPECT_EQ(screen->comments->text(), "评论 2");
    EXPECT_FALSE(overlayShows());
}

// A write whose answer is part of what a dropped read would bring reads the page again after it,
// quietly; without a read begun before it out, or when it failed, nothing more is read, and a read
// begun while it was out (a pull) brings what it brings.
TEST_F(ScreenReadsTest, AWriteThatDropsAReadCanReadThePageAgainAfterIt) {
    struct Case {
        const char* name;
        bool readOut;
        bool readWhileOut;
        bool writeSucceeds;
        bool readsAgain;
        const char* shown;
    };
    const Case cases[] = {
        {"a read out, the write answered: read again", true, false, true, true, "评论+1"},
        {"no read out: nothing more", false, false, true, false, "评论+1"},
        {"a failed write: nothing more, the read out counts", true, false, false, false, "旧的评论"},
        {"a read begun while the write was out: kept, nothing more", false, true, true, false, "写之后读的评论"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = open<KitDetailScreen>();
        screen->pageReplies[0](readOk("正文"));
        screen->commentReplies[0](readOk("评论"));
        if (c.readOut) screen->readPage();
        screen->add();
        if (c.readWhileOut) screen->readPage();
        const std::size_t reads = screen->pageReplies.size();
        screen->writeReplies[0](c.writeSucceeds ? readOk("+1") : readFailure("发送失败"));
        const bool readAgain = screen->pageReplies.size() > reads;
        EXPECT_EQ(readAgain, c.readsAgain);
        // The read that was out when the write answered comes now.
        if (c.readOut || c.readWhileOut) {
            screen->pageReplies[1](readOk("正文"));
            screen->commentReplies[1](readOk(c.readOut ? "旧的评论" : "写之后读的评论"));
        }
        settle();
        EXPECT_EQ(screen->comments->text(), c.shown);
        EXPECT_FALSE(overlayShows()) << "what follows the write is quiet";
        if (readAgain) {
            screen->pageReplies.back()(readOk("正文"));
            screen->commentReplies.back()(readOk("评论+1 新"));
            settle();
            EXPECT_EQ(screen->comments->text(), "评论+1 新");
        }
        Toast::hide();
        settle();
    }
}

TEST_F(ScreenReadsTest, TheFailurePagesRetryReadsAgainWithTheOverlay) {
    auto screen = open<KitDetailScreen>();
    screen->pageReplies[0](readFailure("网络错误"));
    screen->commentReplies[0](readFailure("网络错误"));
    settle();
    ASSERT_TRUE(ScreenHarness::isVisible(*screen->errorView));
    EXPECT_TRUE(harness.shows("加载失败"));
    EXPECT_TRUE(harness.toastTexts().empty()) << "the failure page says it, once";
    Toast::hide();
    settle();
    ASSERT_TRUE(harness.tap("重试"));
    EXPECT_EQ(screen->pageReplies.size(), 2u);
    harness.drain();
    EXPECT_TRUE(overlayShows());
    screen->pageReplies[1](readOk("回来了"));
    screen->commentReplies[1](readOk("评论 0"));
    settle();
    EXPECT_FALSE(overlayShows());
    EXPECT_TRUE(ScreenHarness::isVisible(*screen->content));
    EXPECT_FALSE(ScreenHarness::isVisible(*screen->errorView));
}

// Shown again after a pushed screen or another tab, the page is read again without an overlay;
// what shows stays until the answer replaces it, and a quiet failure keeps it without a word. The
// first appearance reads nothing more.
TEST_F(ScreenReadsTest, ShownAgainThePageIsReadAgainQuietly) {
    auto screen = open<KitDetailScreen>();
    EXPECT_EQ(screen->pageReplies.size(), 1u) << "the first appearance reads nothing more";
    screen->pageReplies[0](readOk("正文"));
    screen->commentReplies[0](readOk("评论 1"));
    settle();

    coverAndUncover();
    ASSERT_EQ(screen->pageReplies.size(), 2u) << "read again when shown again";
    EXPECT_EQ(screen->load.readsWhenShown(), 1u);
    EXPECT_FALSE(overlayShows()) << "quietly";
    EXPECT_EQ(screen->content->text(), "正文") << "what shows stays meanwhile";
    screen->pageReplies[1](readOk("别处改过的"));
    screen->commentReplies[1](readOk("评论 2"));
    settle();
    EXPECT_EQ(screen->content->text(), "别处改过的");

    coverAndUncover();
    ASSERT_EQ(screen->pageReplies.size(), 3u);
    screen->pageReplies[2](readFailure("网络错误"));
    screen->commentReplies[2](readFailure("网络错误"));
    harness.drain();
    EXPECT_TRUE(harness.toastTexts().empty()) << "a quiet failure says nothing";
    settle();
    EXPECT_EQ(screen->content->text(), "别处改过的");
    EXPECT_FALSE(ScreenHarness::isVisible(*screen->errorView));
}

TEST_F(ScreenReadsTest, AnotherTabAndBackReadsAgain) {
    auto screen = open<KitDetailScreen>();
    auto tabs = std::make_shared<ui::TabBarController>();
    tabs->setViewControllers({navigation, std::make_shared<ui::ViewController>()});
    harness.setRoot(tabs);
    harness.advance(0.1);
    const std::size_t before = screen->pageReplies.size();
    tabs->setSelectedIndex(1);
    harness.advance(0.1);
    tabs->setSelectedIndex(0);
    harness.advance(0.1);
    EXPECT_EQ(screen->pageReplies.size(), before + 1);
}

// The first read held, the screen shown again, the second answered, then the first released: the
// page shows the second, and the overlay of the first ends.
TEST_F(ScreenReadsTest, AReadHeldAcrossAReturnIsDroppedWhenItComesLate) {
    auto screen = open<KitDetailScreen>();
    coverAndUncover();
    ASSERT_EQ(screen->pageReplies.size(), 2u);
    screen->pageReplies[1](readOk("第二次"));
    screen->commentReplies[1](readOk("评论 2"));
    settle();
    EXPECT_FALSE(overlayShows()) << "no read that counts is out";
    screen->pageReplies[0](readOk("第一次"));
    screen->commentReplies[0](readOk("评论 1"));
    settle();
    EXPECT_EQ(screen->content->text(), "第二次");
    EXPECT_EQ(screen->comments->text(), "评论 2");
}

// A read's own failure handler hears the failures that count, told whether the read was a quiet
// one; a superseded reply's failure is not heard.
TEST_F(ScreenReadsTest, AReadsFailureHandlerHearsWhetherItWasQuiet) {
    auto screen = open<KitPulledScreen>();
    screen->replies[0](readFailure("第一次失败"));
    settle();
    EXPECT_TRUE(ScreenHarness::isVisible(*screen->errorView));
    ASSERT_TRUE(harness.tap("重试"));
    screen->replies[1](readOk("正文"));
    settle();

    coverAndUncover();
    coverAndUncover();
    ASSERT_EQ(screen->replies.size(), 4u);
    screen->replies[2](readFailure("被取代的"));
    screen->replies[3](readFailure("安静的失败"));
    settle();
    EXPECT_EQ(screen->failures, (std::vector<KitPulledScreen::Failure>{{"第一次失败", false}, {"安静的失败", true}}));
    EXPECT_EQ(screen->content->text(), "正文");
    EXPECT_TRUE(harness.toastTexts().empty()) << "the screen tells its failures itself";
}

// A pull reads the page again under the control's spinner instead of the overlay; the spinner ends
// once the read answers, whatever it brought, and a pulled read's failure is not a quiet one.
TEST_F(ScreenReadsTest, APullReadsThePageAgainUnderItsSpinner) {
    auto screen = open<KitPulledScreen>();
    screen->replies[0](readOk("正文"));
    settle();
    for (const bool succeeds : {false, true}) {
        SCOPED_TRACE(succeeds ? "answered" : "failed");
        harness.pullToRefresh(*screen->scrollView);
        ASSERT_EQ(screen->replies.size(), succeeds ? 3u : 2u);
        harness.drain();
        EXPECT_TRUE(screen->refreshControl->isRefreshing());
        EXPECT_FALSE(overlayShows()) << "the spinner shows the read";
        screen->replies.back()(succeeds ? readOk("拉过的") : readFailure("拉取失败"));
        settle();
        EXPECT_FALSE(screen->refreshControl->isRefreshing());
        EXPECT_EQ(screen->content->text(), succeeds ? "拉过的" : "正文");
        EXPECT_FALSE(ScreenHarness::isVisible(*screen->errorView));
    }
    EXPECT_EQ(screen->failures, (std::vector<KitPulledScreen::Failure>{{"拉取失败", false}}));
}

// A reply that comes after the screen is gone runs nothing.
TEST_F(ScreenReadsTest, RepliesAfterTheScreenIsGoneRunNothing) {
    KitReply late;
    std::weak_ptr<KitDetailScreen> gone;
    {
        auto screen = open<KitDetailScreen>();
        late = screen->pageReplies[0];
        gone = screen;
        harness.setRoot(std::make_shared<ui::ViewController>());
        navigation.reset();
        harness.advance(1);
    }
    ASSERT_TRUE(gone.expired());
    late(readOk("太迟了"));
    harness.drain();
    EXPECT_FALSE(harness.shows("太迟了"));
}

// A list's reads: the failure page in the list's place with nothing shown, the rows kept on a later
// failure, and read again quietly when shown again.
TEST_F(ScreenReadsTest, AListsReadsShowTheFailurePageAndKeepRows) {
    auto screen = open<KitListScreen>();
    EXPECT_TRUE(overlayShows());
    screen->replies[0](readFailure("服务器开小差"));
    settle();
    EXPECT_FALSE(overlayShows());
    EXPECT_TRUE(ScreenHarness::isVisible(*screen->errorView));
    EXPECT_FALSE(ScreenHarness::isVisible(*screen->tableView));
    Toast::hide();
    settle();

    ASSERT_TRUE(harness.tap("重试"));
    screen->replies[1](readOk("第一行"));
    settle();
    EXPECT_TRUE(harness.shows("第一行"));
    EXPECT_FALSE(ScreenHarness::isVisible(*screen->errorView));

    coverAndUncover();
    ASSERT_EQ(screen->replies.size(), 3u);
    EXPECT_FALSE(overlayShows());
    screen->replies[2](readFailure("网络错误"));
    harness.drain();
    EXPECT_TRUE(harness.toastTexts().empty());
    settle();
    EXPECT_TRUE(harness.shows("第一行"));
}

// What a page read or wrote under a session that has ended since (a sign-out, another sign-in) is
// no one's: its answer, or its failure, is dropped like a superseded reply (the overlay ends, no
// failure page, no toast), and a write's handler never runs with it. The one answer that still
// counts is the one that ended the session itself: unauthorized, once its renewal was refused.
TEST_F(ScreenReadsTest, WhatAnEndedSessionReadOrWroteIsDroppedLikeASupersededReply) {
    testsupport::TempHome home;
    struct Case {
        const char* name;
        // Starts what the page sends, changes the session, then answers it.
        std::function<void(KitDetailScreen&)> events;
        std::string shown;
        bool errorShows;
        std::vector<std::string> toasts;
    };
    const auto changeSession = [] {
        CacheService::shared().clearAll();
        CacheService::shared().setSession("next-token", std::string("next-refresh"));
    };
    const Case cases[] = {
        {"a read answered",
         [&](KitDetailScreen& s) {
             changeSession();
             s.pageReplies[0](readOk("上一个会话的"));
         },
         "",
         false,
         {}},
        {"a read failing",
         [&](KitDetailScreen& s) {
             changeSession();
             s.pageReplies[0](readFailure("服务器开小差"));
         },
         "",
         false,
         {}},
        {"a read told its session ended",
         [&](KitDetailScreen& s) {
             changeSession();
             s.pageReplies[0](std::unexpected(NetworkError::sessionEnded()));
         },
         "",
         false,
         {}},
        {"a write answered over a page shown",
         [&](KitDetailScreen& s) {
             s.pageReplies[0](readOk("正文"));
             s.write();
             changeSession();
             s.writeReplies[0](readOk("上一个会话写的"));
         },
         "正文",
         false,
         {}},
        {"a write told its session ended, by hand",
         [&](KitDetailScreen& s) {
             s.pageReplies[0](readOk("正文"));
             changeSession();
             s.load.writeFailed(NetworkError::sessionEnded());
             s.load.failed(NetworkError::sessionEnded());
         },
         "正文",
         false,
         {}},
        {"the read whose renewal was refused",
         [&](KitDetailScreen& s) {
             CacheService::shared().clearAll();
             s.pageReplies[0](std::unexpected(NetworkError::unauthorized()));
         },
         "",
         true,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CacheService::shared().setSession("token", std::string("refresh"));
        auto screen = open<KitDetailScreen>();
        c.events(*screen);
        harness.drain();
        EXPECT_EQ(harness.toastTexts(), c.toasts);
        // The comment count's read is of the ended session too: the overlay ends with it.
        screen->commentReplies.back()(readOk("评论 3"));
        settle();
        EXPECT_FALSE(overlayShows());
        EXPECT_EQ(screen->content->text(), c.shown);
        EXPECT_EQ(screen->comments->text(), "") << "the ended session's comment count shows";
        EXPECT_EQ(ScreenHarness::isVisible(*screen->errorView), c.errorShows);
        if (c.errorShows) {
            EXPECT_TRUE(harness.shows("重新登录")) << "the page offers to sign in again";
        }
        Toast::hide();
        settle();
    }
    CacheService::shared().clearUser();
}

} // namespace
