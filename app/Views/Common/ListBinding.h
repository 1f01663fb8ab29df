#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Views/Common/ScreenReads.h"
#include "platform/ui/lists/IndexPath.h"

class BaseViewModel;
class ErrorView;
class LoadingView;
class NetworkError;

namespace ui {
class CollectionView;
class RefreshControl;
class ScrollView;
class TableView;
class View;
class ViewController;
} // namespace ui

// What a ListBinding asks of its screen. (Members start empty with `= {}` so that a designated
// initializer may leave any of them out without a warning, here and in the options.)
struct ListBindingSource {
    // How many rows the list holds now (what the data source answers). Required.
    std::function<std::size_t()> rowCount = {};
    // Page 1 again: a pull, the error placeholder's retry, and the quiet read when the screen is
    // shown again (readAgainWhenShown). None: the control only spins.
    std::function<void()> refresh = {};
    // The next page; none for a list of one page.
    std::function<void()> loadMore = {};
    // Whether another page may exist; none: always asked.
    std::function<bool()> hasMore = {};
    // Where the rows of the last load were appended to those before them (PagedList::appendedFrom);
    // none when it replaced them. When the list shows just the rows before that point, a success
    // adds the new rows to it instead of reloading it whole, so a long list takes a page in the
    // time of a page. None: every success reloads the list.
    std::function<std::optional<std::size_t>()> appendedFrom = {};
    // Why the rows could not be had, for a list that several loads answer to (rooms beside their
    // categories): the placeholders follow the rows' own load rather than the last answer. None:
    // the last answer decides.
    std::function<const NetworkError*()> rowsFailure = {};
    // Whether the rows' own load has answered, for such a list (the segment shown beside another
    // whose list is read too): until it has, another load's answer shows no placeholder in their
    // place. None: any answer counts.
    std::function<bool()> rowsAnswered = {};
};

// How a ListBinding shows its list's outcomes.
struct ListBindingOptions {
    // Shown in place of the list after a load that leaves it without rows; never after a failure.
    std::shared_ptr<ui::View> emptyView = {};
    // Shown in place of the list after a failed load while it has no rows (for an ended session it
    // offers to sign in again).
    std::shared_ptr<ErrorView> errorView = {};
    // A LoadingView over the screen while a load runs.
    bool loadingOverlay = false;
    // A failure shows its message as an error toast.
    bool failureToast = true;
    // The error view says the failure's own words (its description) instead of its set text.
    bool errorSaysWhy = false;
    // Scrolling within this many points of the end asks for the next page.
    double loadMoreDistance = 100;
    // A row within this many rows of the last one coming into view asks for the next page.
    int loadMoreRows = 4;
    // The scroll view that carries the pull-to-refresh, when the list does not scroll itself (a
    // table laid out whole inside a scrolling page); its scrollViewDidScroll is the one to forward.
    std::shared_ptr<ui::ScrollView> scrollHost = {};
    // Shown again (back from a pushed screen, a full-screen sheet or another tab), the screen reads
    // its list again quietly through `refresh` (ScreenReads::readAgain): the rows stay until page 1
    // replaces them, with no overlay, and a failure keeps them without a word.
    bool readAgainWhenShown = false;
};

// Ties a list on screen (a table or collection view and its pull-to-refresh control) to the loads
// that fill it, so that every outcome ends the same way:
//   - loading: the overlay (when asked for) covers the screen, at most one at a time;
//   - loaded: the list reloads from what its owner holds now, the spinner and the overlay end, and
//     the empty placeholder shows instead of the list when there are no rows;
//   - failed: the failure toast, the spinner and the overlay end, and the error placeholder shows
//     instead of the list when there are no rows (its retry refreshes); a failure is never shown as
//     an empty list, and rows shown before it stay;
//   - a pull refreshes; scrolling near the end, or a row near the end coming into view, asks for
//     the next page while another may exist.
// A screen that makes its requests itself hands each the handler of `read` or `write`
// (ScreenReads), which run these steps, drop superseded replies and rank a write's answer above
// older reads; a screen with a view model routes the model's callbacks with `bind`.
// The screen keeps its members under their own names (`tableView`, `refreshControl`,
// `emptyStateView`...) and places the placeholders itself; the binding only drives them. It is a
// member of its screen, attached in the screen's setup; the screen forwards `scrollViewDidScroll`
// or `willDisplay` when its list pages. Main thread only.
class ListBinding : public ScreenReads {
public:
    using Source = ListBindingSource;
    using Options = ListBindingOptions;

    ListBinding();
    ~ListBinding() override;
    ListBinding(const ListBinding&) = delete;
    ListBinding& operator=(const ListBinding&) = delete;

    // Binds to `screen`'s list. `refreshControl` (may be none) is installed on the list and
    // refreshes. Callbacks hold the screen weakly.
    void attach(ui::ViewController& screen, std::shared_ptr<ui::TableView> tableView,
                std::shared_ptr<ui::RefreshControl> refreshControl, Source source, Options options = {});
    void attach(ui::ViewController& screen, std::shared_ptr<ui::CollectionView> collectionView,
                std::shared_ptr<ui::RefreshControl> refreshControl, Source source, Options options = {});

    // Routes the view model's onLoading to setLoading, onUpdate (which every success also sends)
    // to loaded, onError to failed and onWriteError to writeFailed, replacing what they held.
    // Screens that do more on these callbacks set them themselves and call the steps below.
    void bind(BaseViewModel& viewModel);

    // A load started or ended: the overlay, when asked for.
    void setLoading(bool isLoading);
    // A load succeeded, or the rows changed: reload and end the spinner and overlay.
    void loaded();
    // A load failed.
    void failed(const NetworkError& error);
    // The rows changed outside a load's answer (a restart emptied them, a row went): the list
    // reloads now, so it never asks for a row its owner no longer holds. Placeholders wait for the
    // answer. Loads the binding starts itself (pull, retry, next page) do this when the count moved.
    void reload();
    // The rows changed to those of a load that has already answered (a segment switched back to a
    // list it had, a filter applied to rows held): the list reloads and, with no rows, shows that
    // answer at once: the error placeholder for `failure`, else the empty one. Nothing is said
    // again and no spinner is touched.
    void showAnswered(const NetworkError* failure);
    // The rows changed to those of a load still out (a segment switched to a list not had yet): the
    // list reloads, and no placeholder shows until that load answers.
    void showUnanswered();

    // From the list's scrollViewDidScroll: near the end, the next page. After a failed load it
    // waits for the user: a drag, a scroll away from the end and back, a pull, or a load that
    // succeeds.
    void didScroll(const ui::ScrollView& scrollView);
    // From the list's willDisplay: a row near the last one, the next page; not after a failed
    // load until a drag, a pull or a success. (The binding sees the list's drags itself: one that
    // ends near the end asks for the next page.)
    void willDisplay(int row);

    // The row at `index` of what the list holds now; none outside it.
    template <class T>
    static const T* row(const std::vector<T>& rows, int index) {
        if (index < 0 || static_cast<std::size_t>(index) >= rows.size()) return nullptr;
        return &rows[static_cast<std::size_t>(index)];
    }

private:
    void runReload() override;
    void readsShowProgress() override;
    void readShown() override;
    void readFailed(const NetworkError& error, bool quiet) override;
    void readsEnded() override;
    bool failurePageShown() const override;
    void showOverlay();
    void attachList(ui::ViewController& screen, std::shared_ptr<ui::ScrollView> list, std::function<void()> reloadList,
                    std::function<void(std::size_t, std::size_t)> appendList,
                    std::shared_ptr<ui::RefreshControl> refreshControl, Source source, Options options);
    // Runs a load of the source, then reloads the list if the load changed the count at once.
    void run(const std::function<void()>& load);
    // What a list without rows shows: the error placeholder after `failure`, else the empty one.
    void showPlaceholders(const NetworkError* failure);
    void endLoading();
    void loadMoreIfWanted();
    // Whether the list shows its last `loadMoreDistance` points, once it has laid out the rows
    // added since it was last asked.
    bool nearEnd(const ui::ScrollView& scrollView);
    // The list shows more rows than `before`: until it lays them out, its content size measures
    // the rows it had.
    void rowsAdded(std::size_t before);
    // Where a reload leaves the rows in sight: the first of them, and how far below the top of the
    // list it starts.
    struct Place {
        ui::IndexPath row;
        double fromTop = 0;
    };
    std::optional<Place> placeShown() const;
    // After a reload, at rest: the row that was first in sight where it was, and never an offset
    // past the end of the content.
    void keepPlace(const std::optional<Place>& place);

    std::weak_ptr<ui::ViewController> screen;
    std::shared_ptr<ui::ScrollView> list;
    std::function<void()> reloadList;
    // Adds rows [from, to) at the end of the list.
    std::function<void(std::size_t from, std::size_t to)> appendList;
    std::shared_ptr<ui::RefreshControl> refreshControl;
    Source source;
    Options options;
    std::shared_ptr<LoadingView> loadingView;
    // The row count at the last reload: what the list on screen believes.
    std::size_t shownCount = 0;
    // A load failed: paging waits for the user.
    bool pagingHeldByFailure = false;
    // A load has answered (rows, the empty or the failure placeholder shown): a quiet read's
    // failure then leaves the list as it is.
    bool answered = false;
    // Rows were added since nearEnd last looked, when the content height (of the scroller) was
    // this: while it still is, the list has not laid them out.
    std::optional<double> unmeasuredSince;
};
