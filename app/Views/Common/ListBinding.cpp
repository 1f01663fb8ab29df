#include "Views/Common/ListBinding.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "Services/Network/NetworkError.h"
#include "Services/Network/Result.h"
#include "ViewModels/BaseViewModel.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/LoadingView.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/input/PanGestureRecognizer.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/lists/TableView.h"

ListBinding::ListBinding() = default;

ListBinding::~ListBinding() {
    if (loadingView) loadingView->hide();
}

void ListBinding::attach(ui::ViewController& screen, std::shared_ptr<ui::TableView> tableView,
                         std::shared_ptr<ui::RefreshControl> refreshControl, Source source, Options options) {
    std::weak_ptr<ui::TableView> weakTable = tableView;
    attachList(
        screen, tableView,
        [weakTable] {
            if (auto table = weakTable.lock()) table->reloadData();
        },
        [weakTable](std::size_t from, std::size_t to) {
            auto table = weakTable.lock();
            if (!table) return;
            std::vector<ui::IndexPath> rows;
            for (std::size_t row = from; row < to; ++row) rows.push_back({0, static_cast<int>(row)});
            table->insertRows(rows, ui::TableViewRowAnimation::None);
        },
        std::move(refreshControl), std::move(source), std::move(options));
}

void ListBinding::attach(ui::ViewController& screen, std::shared_ptr<ui::CollectionView> collectionView,
                         std::shared_ptr<ui::RefreshControl> refreshControl, Source source, Options options) {
    std::weak_ptr<ui::CollectionView> weakGrid = collectionView;
    attachList(
        screen, collectionView,
        [weakGrid] {
            if (auto grid = weakGrid.lock()) grid->reloadData();
        },
        [weakGrid](std::size_t from, std::size_t to) {
            auto grid = weakGrid.lock();
            if (!grid) return;
            std::vector<ui::IndexPath> items;
            for (std::size_t item = from; item < to; ++item)
                items.push_back(ui::IndexPath::forItem(static_cast<int>(item), 0));
            grid->insertItems(items);
        },
        std::move(refreshControl), std::move(source), std::move(options));
}

void ListBinding::attachList(ui::ViewController& owner, std::shared_ptr<ui::ScrollView> scrollView,
                             std::function<void()> reloadScrollView,
                             std::function<void(std::size_t, std::size_t)> appendToScrollView,
                             std::shared_ptr<ui::RefreshControl> control, Source listSource, Options listOptions) {
    screen = owner.weak_from_this();
    list = std::move(scrollView);
    reloadList = std::move(reloadScrollView);
    appendList = std::move(appendToScrollView);
    refreshControl = std::move(control);
    source = std::move(listSource);
    options = std::move(listOptions);
    attachReads(owner, options.readAgainWhenShown);
    if (refreshControl) {
        refreshControl->addTarget(
            screen,
            [this](ui::Control&) {
                pagingHeldByFailure = false;
                failureAskedAgain();
                if (source.refresh) run(source.refresh);
                else refreshControl->endRefreshing();
            },
            ui::ControlEvent::ValueChanged);
        (options.scrollHost ? options.scrollHost : list)->setRefreshControl(refreshControl);
    }
    if (options.errorView) {
        options.errorView->setHidden(true);
        std::weak_ptr<ui::ViewController> weakScreen = screen;
        options.errorView->retryAction = [weakScreen, this] {
            if (!weakScreen.lock() || !source.refresh) return;
            options.errorView->setHidden(true);
            pagingHeldByFailure = false;
            failureAskedAgain();
            run(source.refresh);
        };
    }
    if (options.emptyView) options.emptyView->setHidden(true);
    // A drag is the user asking for more, whatever the screen forwards (didScroll or willDisplay):
    // it lets paging held by a failure go, and as it ends near the end it asks for the next page,
    // which a list that pages on willDisplay alone would not, as no new row comes into view. The
    // drag is the scroller's: the host's, for a list that grows inside a host that scrolls.
    std::weak_ptr<ui::ViewController> weakScreen = screen;
    std::weak_ptr<ui::ScrollView> weakScroller = options.scrollHost ? options.scrollHost : list;
    (options.scrollHost ? options.scrollHost : list)
        ->panGestureRecognizer()
        .addTarget([weakScreen, weakScroller, this](ui::GestureRecognizer& pan) {
            const auto scroller = weakScroller.lock();
            if (!weakScreen.lock() || !scroller) return;
            if (pan.state() == ui::GestureRecognizerState::Began) pagingHeldByFailure = false;
            else if (pan.state() == ui::GestureRecognizerState::Ended && nearEnd(*scroller)) loadMoreIfWanted();
        });
}

void ListBinding::bind(BaseViewModel& viewModel) {
    followLoadsOf(viewModel);
    std::weak_ptr<ui::ViewController> weakScreen = screen;
    viewModel.onLoading = [weakScreen, this](bool isLoading) {
        if (weakScreen.lock()) setLoading(isLoading);
    };
    viewModel.onUpdate = [weakScreen, this] {
        if (weakScreen.lock()) loaded();
    };
    viewModel.onError = [weakScreen, this](const NetworkError& error) {
        if (weakScreen.lock()) failed(error);
    };
    viewModel.onWriteError = [weakScreen, this](const NetworkError& error) {
        if (weakScreen.lock()) writeFailed(error);
    };
}

void ListBinding::setLoading(bool isLoading) {
    // At most one overlay: a load may supersede one whose overlay is still up.
    if (loadingView) {
        loadingView->hide();
        loadingView.reset();
    }
    if (isLoading && !quietLoadPending()) showOverlay();
}

void ListBinding::loaded() {
    quietLoadAnswered();
    readShown();
    endLoading();
}

void ListBinding::failed(const NetworkError& error) {
    if (answersAnEndedSession(error)) {
        endLoading();
        return;
    }
    // Before the spinner ends (see readFailed).
    pagingHeldByFailure = true;
    endLoading();
    const bool quiet = quietLoadPending();
    quietLoadAnswered();
    readFailed(error, quiet);
}

void ListBinding::runReload() {
    pagingHeldByFailure = false;
    if (source.refresh) run(source.refresh);
}

void ListBinding::readsShowProgress() {
    if (loadingView) {
        loadingView->hide();
        loadingView.reset();
    }
    showOverlay();
}

void ListBinding::readShown() {
    pagingHeldByFailure = false;
    answered = true;
    const std::size_t count = source.rowCount ? source.rowCount() : 0;
    const bool failurePageWasUp = failurePageShown();
    const std::optional<std::size_t> appendedFrom = source.appendedFrom ? source.appendedFrom() : std::nullopt;
    if (appendedFrom && *appendedFrom == shownCount && count > shownCount && appendList) {
        appendList(shownCount, count);
        rowsAdded(std::exchange(shownCount, count));
    } else {
        reload();
    }
    // A list whose rows' read failed is not shown empty because another read answered.
    showPlaceholders(standingFailure());
    if (failurePageWasUp && !failurePageShown()) failurePageGaveWay();
}

void ListBinding::readFailed(const NetworkError& error, bool quiet) {
    // The spinner's end scrolls the list, and a short list is always near its end: without this
    // a failed page would be asked for again at once, and again on that failure.
    pagingHeldByFailure = true;
    // A quiet read keeps what an earlier answer put on screen, its empty placeholder too (that of
    // the segment shown, when the read was another's): only a list that never had an answer
    // gives way to the failure page.
    const bool hadAnswer = answered;
    answered = true;
    if (quiet && hadAnswer) return;
    showPlaceholders(&error);
    if (options.failureToast && !quiet) toastFailure(error.localizedDescription());
}

bool ListBinding::failurePageShown() const { return options.errorView && !options.errorView->isHidden(); }

void ListBinding::readsEnded() { endLoading(); }

void ListBinding::showOverlay() {
    auto owner = screen.lock();
    if (options.loadingOverlay && owner) loadingView = LoadingView::show(*owner->view());
}

void ListBinding::reload() {
    const std::optional<Place> place = placeShown();
    if (reloadList) reloadList();
    rowsAdded(std::exchange(shownCount, source.rowCount ? source.rowCount() : 0));
    keepPlace(place);
}

std::optional<ListBinding::Place> ListBinding::placeShown() const {
    // A table that scrolls itself measures again only the rows it shows once reloaded: the rows
    // above them take their estimated height, and the offset alone would land on other rows. (A
    // table laid out whole inside a scrolling page measures every row.)
    // At its top the list stays there (keepPlace); asking it for its rows would lay it out first.
    auto* table = dynamic_cast<ui::TableView*>(list.get());
    if (!table || options.scrollHost || table->isDragging() || table->isDecelerating() ||
        table->contentOffset().y <= table->minimumContentOffset().y)
        return std::nullopt;
    const std::vector<ui::IndexPath> shown = table->indexPathsForVisibleRows();
    if (shown.empty()) return std::nullopt;
    const ui::IndexPath first = *std::ranges::min_element(shown);
    return Place{first, table->rectForRow(first).origin.y - table->contentOffset().y};
}

void ListBinding::keepPlace(const std::optional<Place>& place) {
    if (!list) return;
    ui::ScrollView& scroller = options.scrollHost ? *options.scrollHost : *list;
    // A finger or a glide moves the list itself; a list at its top stays there, whatever came.
    if (scroller.isDragging() || scroller.isDecelerating() ||
        scroller.contentOffset().y <= scroller.minimumContentOffset().y)
        return;
    auto* table = dynamic_cast<ui::TableView*>(list.get());
    if (place && table && place->row.section < table->numberOfSections() &&
        place->row.row < table->numberOfRows(place->row.section)) {
        // Rows measured as they come into sight move the row below them: it is placed again until
        // it stays.
        for (int attempt = 0; attempt < 3; ++attempt) {
            const double wanted =
                std::max(scroller.minimumContentOffset().y, table->rectForRow(place->row).origin.y - place->fromTop);
            if (attempt > 0 && std::abs(wanted - scroller.contentOffset().y) < 0.5) break;
            scroller.setContentOffset({scroller.contentOffset().x, wanted});
            list->layoutIfNeeded();
        }
    }
    list->layoutIfNeeded();
    // Fewer rows than before, or shorter ones, must not leave the list scrolled past its end,
    // where nothing shows.
    if (const double end = scroller.maximumContentOffset().y; scroller.contentOffset().y > end)
        scroller.setContentOffset({scroller.contentOffset().x, end});
}

void ListBinding::rowsAdded(std::size_t before) {
    if (shownCount <= before || !list) return;
    const std::shared_ptr<ui::ScrollView>& scroller = options.scrollHost ? options.scrollHost : list;
    unmeasuredSince = scroller->contentSize().height;
}

void ListBinding::showAnswered(const NetworkError* failure) {
    reload();
    showPlaceholders(failure);
}

void ListBinding::showUnanswered() {
    reload();
    if (options.errorView) options.errorView->setHidden(true);
    if (options.emptyView) options.emptyView->setHidden(true);
    if (list) list->setHidden(false);
}

void ListBinding::run(const std::function<void()>& load) {
    load();
    // A load that emptied the rows at once (a restart) must not leave the list on the old ones.
    if (source.rowCount && source.rowCount() != shownCount) reload();
}

void ListBinding::showPlaceholders(const NetworkError* failure) {
    if (!list || !source.rowCount) return;
    // Not answered yet: neither empty nor failed.
    if (source.rowsAnswered && !source.rowsAnswered()) {
        if (options.errorView) options.errorView->setHidden(true);
        if (options.emptyView) options.emptyView->setHidden(true);
        list->setHidden(false);
        return;
    }
    if (source.rowsFailure) failure = source.rowsFailure();
    // Rows shown stay, whatever failed; only a list without rows gives way to a placeholder.
    if (source.rowCount() > 0) {
        if (options.errorView) options.errorView->setHidden(true);
        if (options.emptyView) options.emptyView->setHidden(true);
        list->setHidden(false);
        return;
    }
    // A failure says nothing about whether there are rows to have: the empty placeholder goes.
    if (failure) {
        if (options.emptyView) options.emptyView->setHidden(true);
        if (!options.errorView) return;
        options.errorView->showFailure(*failure, options.errorSaysWhy);
        options.errorView->setHidden(false);
        list->setHidden(true);
        failurePageRaised();
        return;
    }
    if (options.errorView) options.errorView->setHidden(true);
    if (options.emptyView) options.emptyView->setHidden(false);
    list->setHidden(options.emptyView != nullptr);
}

void ListBinding::endLoading() {
    if (refreshControl) refreshControl->endRefreshing();
    if (loadingView) {
        loadingView->hide();
        loadingView.reset();
    }
}

bool ListBinding::nearEnd(const ui::ScrollView& scrollView) {
    // Rows added since the list last laid out lie past the end its content size still measures
    // (it measures as it did before them): the list takes them in first. Otherwise a page that
    // lands while the list moves (a finger still dragging, a glide after it) would look like the
    // end reached again, and the page after it would be asked for at once, before the user came
    // near it. Once the content size has moved, the list has laid them out.
    if (const std::optional<double> before = std::exchange(unmeasuredSince, std::nullopt);
        before && scrollView.contentSize().height == *before && list)
        list->layoutIfNeeded();
    const double end = scrollView.contentSize().height - scrollView.bounds().height();
    return scrollView.contentOffset().y > end - options.loadMoreDistance;
}

void ListBinding::didScroll(const ui::ScrollView& scrollView) {
    const bool atEnd = nearEnd(scrollView);
    if (pagingHeldByFailure) {
        // Held while the list stays near its end on its own; a drag, or a scroll away from the
        // end (coming back is then the user's asking), lets it go.
        if (atEnd && !scrollView.isDragging()) return;
        pagingHeldByFailure = false;
    }
    if (atEnd) loadMoreIfWanted();
}

void ListBinding::willDisplay(int row) {
    if (!source.rowCount || pagingHeldByFailure) return;
    const auto count = static_cast<int>(source.rowCount());
    if (row < count && row >= count - options.loadMoreRows) loadMoreIfWanted();
}

void ListBinding::loadMoreIfWanted() {
    if (!source.loadMore || (source.hasMore && !source.hasMore())) return;
    run(source.loadMore);
}
