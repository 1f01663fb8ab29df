#include <gtest/gtest.h>

#include <algorithm>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Navigation/RootRouter.h"
#include "Services/Network/NetworkError.h"
#include "Services/Network/Result.h"
#include "ViewModels/BaseViewModel.h"
#include "ViewModels/PagedList.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/ListBinding.h"
#include "Views/Common/LoadingView.h"
#include "Views/Common/Toast.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Geometry.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/lists/TableView.h"
#include "support/ScreenHarness.h"

namespace {

using testsupport::ScreenHarness;

// A paged view model whose replies the test gives by hand: every load it starts waits in `asked`.
class ScriptedFeedModel : public BaseViewModel {
public:
    std::vector<std::string> items;
    int currentPage = 1;
    bool hasMoreData = true;
    std::vector<PageTicket> asked;

    void load(PageLoad how) {
        const std::optional<PageTicket> ticket = paging.begin(how);
        if (!ticket) return;
        asked.push_back(*ticket);
        setLoading(true);
    }
    void answer(int count) {
        const PageTicket ticket = asked.back();
        if (!paging.accept(ticket)) return;
        setLoading(false);
        std::vector<std::string> page;
        for (int index = 0; index < count; ++index)
            page.push_back("第" + std::to_string(ticket.page) + "页 " + std::to_string(index + 1));
        paging.arrived(ticket, std::move(page));
        notifySuccess();
    }
    std::optional<std::size_t> appendedFrom() const { return paging.appendedFrom(); }
    void fail(const std::string& message) { failWith(NetworkError::serverError(500, message)); }
    void failWith(const NetworkError& error) {
        if (!paging.accept(asked.back())) return;
        setLoading(false);
        handleError(error);
    }

private:
    PagedList<std::string> paging{items, currentPage, hasMoreData, 20};
};

// A list screen on the binding, the way a feature screen uses it.
class BoundListScreen : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    BoundListScreen(PageLoad refreshKind, bool addsPages) : refreshKind(refreshKind), addsPages(addsPages) {}

    void viewDidLoad() override {
        ui::ViewController::viewDidLoad();
        auto self = std::static_pointer_cast<BoundListScreen>(shared_from_this());
        tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
        tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
        tableView->setRowHeight(tallRows ? ui::TableView::automaticDimension : 60);
        tableView->setEstimatedRowHeight(30);
        tableView->setFrame(view()->bounds());
        emptyStateView->configure(nullptr, "暂无内容");
        emptyStateView->setFrame(view()->bounds());
        errorView->configure("加载失败");
        errorView->setFrame(view()->bounds());
        view()->addSubview(tableView);
        view()->addSubview(emptyStateView);
        if (givesErrorView) view()->addSubview(errorView);
        list.attach(
            *this, tableView, refreshControl,
            {.rowCount = [this] { return model.items.size(); },
             .refresh =
                 [this] {
                     model.load(refreshKind);
                     if (readsBeside) besideRead.emplace(list.read("beside", [](int) {}));
                 },
             .loadMore = [this] { model.load(PageLoad::next); },
             .hasMore = [this] { return model.hasMoreData; },
             .appendedFrom = [this] { return addsPages ? model.appendedFrom() : std::nullopt; }},
            {.emptyView = emptyStateView, .errorView = givesErrorView ? errorView : nullptr, .loadingOverlay = true});
        list.bind(model);
        model.load(PageLoad::next);
    }

    int numberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(model.items.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView&, ui::IndexPath indexPath) override {
        auto cell = std::make_shared<ui::TableViewCell>();
        if (tallRows) {
            auto filler = std::make_shared<ui::View>();
            filler->setTranslatesAutoresizingMaskIntoConstraints(false);
            cell->contentView().addSubview(filler);
            // Below the height a row is laid out at before it is measured.
            const std::shared_ptr<ui::LayoutConstraint> bottom =
                filler->bottomAnchor().constraintEqualTo(cell->contentView().bottomAnchor());
            bottom->setPriority(999);
            ui::LayoutConstraint::activate({
                filler->topAnchor().constraintEqualTo(cell->contentView().topAnchor()),
                bottom,
                filler->leadingAnchor().constraintEqualTo(cell->contentView().leadingAnchor()),
                filler->heightAnchor().constraintEqualToConstant(tallRowHeight),
            });
        }
        rowsConfigured.push_back(indexPath.row);
        if (const std::string* item = ListBinding::row(model.items, indexPath.row)) cell->textLabel()->setText(*item);
        else ++rowsAskedPastTheList;
        return cell;
    }
    void scrollViewDidScroll(ui::ScrollView& scrollView) override { list.didScroll(scrollView); }

    // Rows measured by their content, three times their estimated height.
    static constexpr double tallRowHeight = 90;

    PageLoad refreshKind;
    // The list is told where a next page went, so it adds the page's rows alone.
    bool addsPages;
    // Its rows are measured (tallRowHeight) rather than set.
    bool tallRows = false;
    bool givesErrorView = true;
    // A reload also reads a part of the page of its own beside the model's load (a strip of topics
    // beside the posts), through the binding; its reply never comes.
    bool readsBeside = false;
    std::optional<std::function<void(Result<int>)>> besideRead;
    ScriptedFeedModel model;
    std::shared_ptr<ui::TableView> tableView = std::make_shared<ui::TableView>();
    std::shared_ptr<ui::RefreshControl> refreshControl = std::make_shared<ui::RefreshControl>();
    std::shared_ptr<EmptyStateView> emptyStateView = std::make_shared<EmptyStateView>();
    std::shared_ptr<ErrorView> errorView = std::make_shared<ErrorView>();
    ListBinding list;
    int rowsAskedPastTheList = 0;
    std::vector<int> rowsConfigured;
};

class ListBindingTest : public ::testing::Test {
protected:
    void TearDown() override {
        Toast::hide();
        harness.advance(1);
    }

    std::shared_ptr<BoundListScreen> open(PageLoad refreshKind = PageLoad::refresh, bool addsPages = false,
                                          bool givesErrorView = true, bool tallRows = false) {
        auto screen = std::make_shared<BoundListScreen>(refreshKind, addsPages);
        screen->givesErrorView = givesErrorView;
        screen->tallRows = tallRows;
        harness.setRoot(screen);
        harness.advance(0.1);
        return screen;
    }
    // Lets the queued callbacks run and the toast and overlay animations end.
    void settle() { harness.advance(0.5); }
    // The first page of twenty answered, and the list scrolled to its end (which asks for the next).
    void answerAPageAndScrollToItsEnd(BoundListScreen& screen) {
        screen.model.answer(20);
        settle();
        ui::TableView& table = *screen.tableView;
        harness.scrollTo(table, {0, table.contentSize().height - table.bounds().height()});
    }

    bool overlayShows() const { return harness.find<LoadingView>() != nullptr; }

    ScreenHarness harness;
};

TEST_F(ListBindingTest, EveryOutcomeEndsTheSpinnerAndTheOverlayAndShowsWhatIsThere) {
    struct Case {
        const char* name;
        int firstPage;                    // rows of the first answer
        std::optional<int> refreshAnswer; // rows of the refresh's answer; none: it fails
        bool listShows;
        bool emptyShows;
        bool errorShows;
        std::vector<std::string> toasts;
    };
    const Case cases[] = {
        {"rows", 0, 5, true, false, false, {}},
        {"no rows", 5, 0, false, true, false, {}},
        {"failure with rows shown", 5, std::nullopt, true, false, false, {"服务器开小差"}},
        // The error view says it: no toast over it says it again.
        {"failure with no rows", 0, std::nullopt, false, false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = open();
        harness.drain();
        EXPECT_TRUE(overlayShows()) << "the first load covers the screen";
        screen->model.answer(c.firstPage);
        settle();
        EXPECT_FALSE(overlayShows());

        harness.pullToRefresh(*screen->tableView);
        harness.drain();
        ASSERT_EQ(screen->model.asked.size(), 2u);
        EXPECT_TRUE(screen->refreshControl->isRefreshing());
        EXPECT_TRUE(overlayShows());
        if (c.refreshAnswer) screen->model.answer(*c.refreshAnswer);
        else screen->model.fail("服务器开小差");
        harness.drain();
        EXPECT_EQ(harness.toastTexts(), c.toasts);
        settle();
        EXPECT_FALSE(screen->refreshControl->isRefreshing());
        EXPECT_FALSE(overlayShows());
        EXPECT_EQ(screen->model.asked.size(), 2u) << "the spinner's end asks for nothing more";
        EXPECT_EQ(ScreenHarness::isVisible(*screen->tableView), c.listShows);
        EXPECT_EQ(ScreenHarness::isVisible(*screen->emptyStateView), c.emptyShows);
        EXPECT_EQ(ScreenHarness::isVisible(*screen->errorView), c.errorShows);
        EXPECT_EQ(screen->tableView->numberOfRows(0), static_cast<int>(screen->model.items.size()));
        Toast::hide();
        settle();
    }
}

// Shown again, a reload that loads the view model and reads a part of its own beside it stays quiet
// as a whole: the model's loading, told after the reload has returned, covers nothing, and its
// failure keeps the rows without a word.
TEST_F(ListBindingTest, ReadAgainBesideTheModelsLoadStaysQuiet) {
    auto screen = open();
    harness.drain();
    screen->model.answer(5);
    settle();
    screen->readsBeside = true;
    screen->list.readAgain();
    harness.drain();
    ASSERT_EQ(screen->model.asked.size(), 2u);
    ASSERT_TRUE(screen->besideRead);
    EXPECT_FALSE(overlayShows()) << "no overlay over the rows while they are read again";
    screen->model.fail("服务器开小差");
    harness.drain();
    EXPECT_TRUE(harness.toastTexts().empty()) << "a quiet read's failure says nothing";
    settle();
    EXPECT_EQ(screen->tableView->numberOfRows(0), 5);
    EXPECT_TRUE(screen->errorView->isHidden()) << "the rows stay, with no failure page";
}

// Read again quietly (shown again), a read's failure says nothing, on a list with a failure page
// and on one whose failures are told in a toast alone: what the list showed stays (its rows, its
// empty placeholder, its failure page), and only a list that had no answer yet gives way to the
// failure page, without a toast either.
TEST_F(ListBindingTest, AQuietReadsFailureSaysNothingWhateverTheListShows) {
    enum class Before { rows, empty, failed, nothingYet };
    struct Case {
        const char* name;
        bool givesErrorView;
        Before before;
        bool besideFails; // the read of the page's other part fails, not the list's own load
        bool listShows;
        bool emptyShows;
        bool errorShows;
    };
    const Case cases[] = {
        {"failure page, rows shown", true, Before::rows, false, true, false, false},
        {"failure page, empty shown", true, Before::empty, false, false, true, false},
        {"failure page, failure shown", true, Before::failed, false, false, false, true},
        {"failure page, nothing answered yet", true, Before::nothingYet, false, false, false, true},
        {"failure page, rows shown, the part beside fails", true, Before::rows, true, true, false, false},
        {"toast alone, rows shown", false, Before::rows, false, true, false, false},
        {"toast alone, empty shown", false, Before::empty, false, false, true, false},
        {"toast alone, failure shown", false, Before::failed, false, true, false, false},
        {"toast alone, nothing answered yet", false, Before::nothingYet, false, true, false, false},
        {"toast alone, rows shown, the part beside fails", false, Before::rows, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = open(PageLoad::refresh, false, c.givesErrorView);
        harness.drain();
        if (c.before == Before::rows) screen->model.answer(5);
        if (c.before == Before::empty) screen->model.answer(0);
        if (c.before == Before::failed) screen->model.fail("服务器开小差");
        settle();
        Toast::hide();
        settle();

        screen->readsBeside = c.besideFails;
        screen->list.readAgain();
        harness.drain();
        ASSERT_EQ(screen->model.asked.size(), 2u) << "shown again, the list is read again";
        if (c.besideFails) {
            ASSERT_TRUE(screen->besideRead);
            (*screen->besideRead)(Result<int>(std::unexpected(NetworkError::serverError(500, "网络错误"))));
            harness.drain();
            EXPECT_TRUE(harness.toastTexts().empty()) << "it said: " << harness.toastTexts().front();
            screen->model.answer(c.before == Before::rows ? 5 : 0);
        } else {
            screen->model.fail("网络错误");
        }
        harness.drain();
        EXPECT_TRUE(harness.toastTexts().empty()) << "it said: " << harness.toastTexts().front();
        settle();
        EXPECT_FALSE(harness.drawsToast("网络错误"));
        EXPECT_FALSE(overlayShows());
        EXPECT_EQ(ScreenHarness::isVisible(*screen->tableView), c.listShows);
        EXPECT_EQ(ScreenHarness::isVisible(*screen->emptyStateView), c.emptyShows);
        EXPECT_EQ(ScreenHarness::isVisible(*screen->errorView), c.errorShows);
        if (c.before == Before::rows) {
            EXPECT_EQ(screen->tableView->numberOfRows(0), 5);
        }
        Toast::hide();
        settle();
    }
}

TEST_F(ListBindingTest, TheErrorPlaceholdersRetryLoadsAgain) {
    auto screen = open();
    screen->model.fail("网络错误");
    settle();
    ASSERT_TRUE(ScreenHarness::isVisible(*screen->errorView));
    Toast::hide();
    settle();
    ASSERT_TRUE(harness.tap("重试"));
    EXPECT_EQ(screen->model.asked.size(), 2u);
    EXPECT_FALSE(ScreenHarness::isVisible(*screen->errorView));
    screen->model.answer(3);
    settle();
    EXPECT_EQ(harness.findAllContainingText("第1页").size(), 3u);
}

// A failure says nothing of whether there are rows to have: a list found empty before no longer
// says it is empty, with an error placeholder or without one.
TEST_F(ListBindingTest, AFailureIsNeverShownAsAnEmptyList) {
    for (const bool givesErrorView : {true, false}) {
        SCOPED_TRACE(givesErrorView ? "with an error placeholder" : "without one");
        auto screen = open(PageLoad::refresh, false, givesErrorView);
        screen->model.answer(0);
        settle();
        ASSERT_TRUE(harness.findByText("暂无内容"));
        harness.pullToRefresh(*screen->tableView);
        screen->model.fail("网络错误");
        settle();
        Toast::hide();
        settle();
        EXPECT_FALSE(harness.findByText("暂无内容"));
        EXPECT_EQ(harness.findByText("加载失败") != nullptr, givesErrorView);
    }
}

// Switched to rows whose load has answered, the list shows that answer at once and says nothing
// again: the error placeholder for a failure, the empty one for no rows.
TEST_F(ListBindingTest, RowsAlreadyAnsweredShowTheirAnswerWithoutAToast) {
    auto screen = open();
    screen->model.answer(0);
    settle();
    const NetworkError failure = NetworkError::serverError(500, "服务器开小差");
    screen->list.showAnswered(&failure);
    harness.drain();
    EXPECT_TRUE(harness.toastTexts().empty());
    EXPECT_TRUE(ScreenHarness::isVisible(*screen->errorView));
    EXPECT_FALSE(ScreenHarness::isVisible(*screen->emptyStateView));
    screen->list.showAnswered(nullptr);
    EXPECT_FALSE(ScreenHarness::isVisible(*screen->errorView));
    EXPECT_TRUE(ScreenHarness::isVisible(*screen->emptyStateView));
}

// An ended session is not asked again: the placeholder says so and offers to sign in, and once a
// sign-in has ended the list loads again.
TEST_F(ListBindingTest, AnEndedSessionOffersSignInAndLoadsAgainOnceSignedIn) {
    auto screen = open();
    screen->model.failWith(NetworkError::unauthorized());
    settle();
    Toast::hide();
    settle();
    EXPECT_TRUE(harness.findByText("登录已过期，请重新登录"));
    EXPECT_FALSE(harness.findByText("重试"));
    ASSERT_TRUE(harness.tap("重新登录"));
    harness.advance(1);
    ASSERT_EQ(harness.presentedControllers().size(), 1u) << "the sign-in is presented over the list";
    EXPECT_EQ(screen->model.asked.size(), 1u) << "nothing is asked before signing in";
    RootRouter::finishSignIn(*harness.topViewController());
    harness.advance(1);
    EXPECT_TRUE(harness.presentedControllers().empty());
    ASSERT_EQ(screen->model.asked.size(), 2u) << "signed in, the list loads again";
    screen->model.fail("网络错误");
    settle();
    EXPECT_TRUE(harness.findByText("重试")) << "any other failure offers the retry again";
    EXPECT_TRUE(harness.findByText("加载失败"));
}

TEST_F(ListBindingTest, NoRowIsAskedPastTheListAfterARefreshEmptiesIt) {
    for (PageLoad kind : {PageLoad::refresh, PageLoad::restart}) {
        SCOPED_TRACE(kind == PageLoad::refresh ? "refresh" : "restart");
        auto screen = open(kind);
        screen->model.answer(20);
        settle();
        harness.scrollTo(*screen->tableView, {0, 600});
        ASSERT_GT(screen->tableView->numberOfRows(0), 0);

        harness.pullToRefresh(*screen->tableView);
        harness.layout();
        harness.scrollTo(*screen->tableView, {0, 300});
        EXPECT_EQ(screen->tableView->numberOfRows(0), static_cast<int>(screen->model.items.size()))
            << "the list on screen follows what the model holds at once";
        screen->model.answer(2);
        settle();
        harness.layout();
        EXPECT_EQ(screen->tableView->numberOfRows(0), 2);
        EXPECT_EQ(screen->rowsAskedPastTheList, 0);
    }
}

TEST_F(ListBindingTest, TheNextPageIsAskedForNearTheEndOnceAndNotAfterTheLast) {
    auto screen = open();
    screen->model.answer(20);
    settle();
    harness.scrollTo(*screen->tableView, {0, 100});
    EXPECT_EQ(screen->model.asked.size(), 1u) << "far from the end";

    const double end = screen->tableView->contentSize().height - screen->tableView->bounds().height();
    harness.scrollTo(*screen->tableView, {0, end - 50});
    harness.scrollTo(*screen->tableView, {0, end});
    ASSERT_EQ(screen->model.asked.size(), 2u) << "one page at a time";
    EXPECT_EQ(screen->model.asked.back().page, 2);

    screen->model.answer(7);
    settle();
    EXPECT_FALSE(screen->model.hasMoreData);
    const double newEnd = screen->tableView->contentSize().height - screen->tableView->bounds().height();
    harness.scrollTo(*screen->tableView, {0, newEnd});
    EXPECT_EQ(screen->model.asked.size(), 2u) << "a short page was the last";
}

// Told where a next page went, the list adds the page's rows below those shown and leaves the
// shown cells as they are; whatever replaced the rows (a refresh) still reloads it whole.
TEST_F(ListBindingTest, ANextPageAddsItsRowsAndLeavesTheShownOnesAlone) {
    auto screen = open(PageLoad::refresh, true);
    ui::TableView& table = *screen->tableView;
    answerAPageAndScrollToItsEnd(*screen);
    ASSERT_EQ(screen->model.asked.size(), 2u);
    const ui::IndexPath shownRow{0, 19};
    const std::shared_ptr<ui::TableViewCell> shownCell = table.cellForRowAt(shownRow);
    ASSERT_TRUE(shownCell);
    screen->rowsConfigured.clear();

    screen->model.answer(20);
    settle();
    EXPECT_EQ(table.numberOfRows(0), 40);
    EXPECT_EQ(table.cellForRowAt(shownRow), shownCell) << "a shown row keeps its cell";
    EXPECT_EQ(shownCell->textLabel()->text(), "第1页 20");
    for (const int row : screen->rowsConfigured) EXPECT_GE(row, 20) << "only the new rows are asked for";
    table.scrollToRow({0, 39}, ui::TableViewScrollPosition::Bottom, false);
    harness.layout();
    ASSERT_TRUE(table.cellForRowAt({0, 39}));
    EXPECT_EQ(table.cellForRowAt({0, 39})->textLabel()->text(), "第2页 20");

    harness.pullToRefresh(table);
    screen->model.answer(3);
    settle();
    harness.layout();
    ASSERT_EQ(table.numberOfRows(0), 3);
    EXPECT_EQ(table.cellForRowAt({0, 0})->textLabel()->text(), "第1页 1");
    EXPECT_EQ(screen->rowsAskedPastTheList, 0);
}

// Read again (shown again, pulled), the list keeps its place: the row first in sight stays where it
// was, though the rows above it take their estimated height again once reloaded; and rows fewer or
// shorter than before never leave it scrolled past its end, where nothing shows.
TEST_F(ListBindingTest, AReloadKeepsThePlaceAndNeverLeavesTheListPastItsEnd) {
    struct Case {
        const char* name;
        bool tallRows;
        // Rows the pages read again bring; where the list is scrolled before.
        int rowsAgain;
        double offset;
        // The row first in sight stays in its place; else the list shows its end.
        bool placeKept;
    };
    const Case cases[] = {
        {"measured rows, read again alike", true, 60, 2000, true},
        {"set rows, read again alike", false, 60, 1500, true},
        {"measured rows, far fewer", true, 5, 4500, false},
        {"set rows, far fewer", false, 5, 2900, false},
        {"set rows, at the end, a few fewer", false, 57, 2900, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = open(PageLoad::refresh, false, true, c.tallRows);
        ui::TableView& table = *screen->tableView;
        for (int page = 0; page < 3; ++page) {
            if (page > 0) screen->model.load(PageLoad::next);
            screen->model.answer(20);
            settle();
        }
        ASSERT_EQ(table.numberOfRows(0), 60);
        harness.scrollTo(table, {0, std::min(c.offset, table.maximumContentOffset().y)});
        harness.layout();
        const std::vector<ui::IndexPath> before = table.indexPathsForVisibleRows();
        ASSERT_FALSE(before.empty());
        const ui::IndexPath first = *std::ranges::min_element(before);
        const double fromTop = table.rectForRow(first).origin.y - table.contentOffset().y;

        screen->list.readAgain();
        ASSERT_EQ(screen->model.asked.back().page, 1);
        EXPECT_EQ(screen->model.asked.back().lastPage, 3) << "the pages shown are read again";
        screen->model.answer(c.rowsAgain);
        settle();
        harness.layout();
        ASSERT_EQ(table.numberOfRows(0), c.rowsAgain);
        EXPECT_LE(table.contentOffset().y, table.maximumContentOffset().y + 0.5) << "scrolled past the end";
        const std::vector<ui::IndexPath> after = table.indexPathsForVisibleRows();
        ASSERT_FALSE(after.empty()) << "nothing in sight";
        if (c.placeKept) {
            EXPECT_EQ(*std::ranges::min_element(after), first);
            EXPECT_NEAR(table.rectForRow(first).origin.y - table.contentOffset().y, fromTop, 0.5);
        } else {
            EXPECT_NEAR(table.contentOffset().y, table.maximumContentOffset().y, 0.5) << "the list shows its end";
        }
        EXPECT_EQ(screen->rowsAskedPastTheList, 0);
    }
}

TEST_F(ListBindingTest, AFailedPageIsAskedForAgainOnlyWhenTheUserScrolls) {
    auto screen = open();
    screen->model.answer(20);
    settle();
    const double end = screen->tableView->contentSize().height - screen->tableView->bounds().height();
    harness.scrollTo(*screen->tableView, {0, end});
    ASSERT_EQ(screen->model.asked.size(), 2u);
    screen->model.fail("网络错误");
    settle();
    harness.scrollTo(*screen->tableView, {0, end - 10});
    harness.scrollTo(*screen->tableView, {0, end});
    EXPECT_EQ(screen->model.asked.size(), 2u) << "no page asked again on its own after a failure";

    screen->tableView->performDrag({0, -40});
    harness.advance(1);
    ASSERT_EQ(screen->model.asked.size(), 3u) << "a drag near the end asks again";
    EXPECT_EQ(screen->model.asked.back().page, 2);

    screen->model.fail("网络错误");
    settle();
    harness.scrollTo(*screen->tableView, {0, 0});
    EXPECT_EQ(screen->model.asked.size(), 3u) << "far from the end";
    harness.scrollTo(*screen->tableView, {0, end});
    ASSERT_EQ(screen->model.asked.size(), 4u) << "back at the end after scrolling away asks again";
    EXPECT_EQ(screen->model.asked.back().page, 2);
}

// A page that lands while the finger that asked for it still drags the list pushes the list's end
// away: neither the rest of the drag nor its end asks for the page after it, whether the page lands
// during the drag or after it, and whether the list adds its rows or reloads.
TEST_F(ListBindingTest, APageLandingDuringTheDragThatAskedForItAsksForNoMore) {
    struct Case {
        const char* name;
        bool addsPages;
        bool landsDuringTheDrag;
    };
    const Case cases[] = {
        {"reloaded, landing during the drag", false, true},
        {"added, landing during the drag", true, true},
        {"reloaded, landing after the drag", false, false},
        {"added, landing after the drag", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = open(PageLoad::refresh, c.addsPages);
        ui::TableView& table = *screen->tableView;
        answerAPageAndScrollToItsEnd(*screen);
        ASSERT_EQ(screen->model.asked.size(), 2u);
        screen->model.fail("网络错误");
        settle();

        // A finger drags the list at its end, which asks for page 2 again; the page comes halfway
        // through the drag, as a reply handled between two of its moves, or once it has ended.
        bool landedDuringTheDrag = false;
        if (c.landsDuringTheDrag) {
            core::DispatchQueue::main().asyncAfter(0.1, [&screen, &landedDuringTheDrag] {
                if (screen->model.asked.size() != 3u) return;
                screen->model.answer(20);
                landedDuringTheDrag = true;
            });
        }
        const core::Rect frame = ScreenHarness::frameInWindow(table);
        harness.drag({frame.midX(), frame.midY()}, {frame.midX(), frame.midY() + 40});
        ASSERT_GE(screen->model.asked.size(), 3u) << "the drag at the end asked for nothing";
        EXPECT_EQ(screen->model.asked[2].page, 2);
        EXPECT_EQ(landedDuringTheDrag, c.landsDuringTheDrag);
        if (!c.landsDuringTheDrag) screen->model.answer(20);
        settle();
        EXPECT_EQ(table.numberOfRows(0), 40);
        std::string pages;
        for (const PageTicket& ticket : screen->model.asked) pages += std::to_string(ticket.page) + " ";
        EXPECT_EQ(screen->model.asked.size(), 3u) << "pages asked: " << pages;
    }
}

} // namespace
