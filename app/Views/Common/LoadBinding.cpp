/*
 * Turns the answers of a screen's loads into what the user sees: the overlay, the pull's spinner,
 * the error view or the content. Answers arrive from a view model's callbacks, which bind routes
 * to setLoading, loaded and failed, or from ScreenReads through the overridden hooks, and both
 * ways end in the same helpers. The screen is held weakly, and attach has to run before bind,
 * which does nothing without a screen to lock.
 */
#include "Views/Common/LoadBinding.h"

#include <string>
#include <utility>

#include "Services/Network/NetworkError.h"
#include "Services/Network/Result.h"
#include "ViewModels/BaseViewModel.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/LoadingView.h"
#include "Views/Common/WhileAlive.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/RefreshControl.h"

LoadBinding::LoadBinding() = default;

// The overlay sits in the screen's view, so one still up is taken down here rather than left
// covering the page without a binding to end it.
LoadBinding::~LoadBinding() { endLoading(); }

void LoadBinding::attach(ui::ViewController& owner, Source newSource, Options newOptions) {
    screen = owner.weak_from_this();
    source = std::move(newSource);
    options = std::move(newOptions);
    attachReads(owner, options.readAgainWhenShown);
    if (options.errorView) {
        // Starts hidden whatever state the screen built it in, since failurePageShown reads the
        // page's state from this flag alone.
        options.errorView->setHidden(true);
        options.errorView->retryAction = whileAlive(owner, [this] {
            showError(false);
            failureAskedAgain();
            if (source.reload) source.reload();
        });
    }
    if (options.refreshControl) {
        options.refreshControl->addTarget(
            screen,
            [this](ui::Control&) {
                failureAskedAgain();
                // With no reload there is no answer to wait for, so the spinner ends at once.
                if (source.reload) source.reload();
                else options.refreshControl->endRefreshing();
            },
            ui::ControlEvent::ValueChanged);
    }
}

void LoadBinding::bind(BaseViewModel& viewModel) {
    auto owner = screen.lock();
    if (!owner) return;
    followLoadsOf(viewModel);
    viewModel.onLoading = whileAlive(*owner, [this](bool isLoading) { setLoading(isLoading); });
    viewModel.onSuccess = whileAlive(*owner, [this] { loaded(); });
    viewModel.onError = whileAlive(*owner, [this](const NetworkError& error) { failed(error); });
    viewModel.onWriteError = whileAlive(*owner, [this](const NetworkError& error) { writeFailed(error); });
}

void LoadBinding::setLoading(bool isLoading) {
    // At most one overlay: a load may supersede one whose overlay is still up.
    endLoading();
    if (isLoading && !quietLoadPending()) showOverlay();
    if (!isLoading && options.refreshControl) options.refreshControl->endRefreshing();
}

void LoadBinding::loaded() {
    quietLoadAnswered();
    endProgress();
    // Asked before showError(false), which hides the error view and would make the answer false
    // each time.
    const bool failurePageWasUp = failurePageShown();
    showError(false);
    if (failurePageWasUp) failurePageGaveWay();
}

void LoadBinding::failed(const NetworkError& error) {
    // Comes before the check below, so the overlay and spinner stop even when an ended session's
    // error goes no further here.
    endProgress();
    if (answersAnEndedSession(error)) return;
    const bool quiet = quietLoadPending();
    quietLoadAnswered();
    readFailed(error, quiet);
}

void LoadBinding::runReload() {
    if (source.reload) source.reload();
}

void LoadBinding::readsShowProgress() {
    endLoading();
    showOverlay();
}

void LoadBinding::readShown() {
    // A page whose own read failed keeps its failure page while it still has nothing to show,
    // whatever another of its reads brought.
    if (standingFailure() && source.hasContent && !source.hasContent()) return;
    const bool failurePageWasUp = failurePageShown();
    showError(false);
    if (failurePageWasUp) failurePageGaveWay();
}

// Quiet silences only the toast: a quiet failure on a screen without content still raises the
// error view. Without hasContent, every failure raises it.
void LoadBinding::readFailed(const NetworkError& error, bool quiet) {
    if (options.errorView) options.errorView->showFailure(error, options.errorSaysWhy);
    // What is shown stays; only a screen with nothing to show gives way to the error view.
    if (!source.hasContent || !source.hasContent()) showError(true);
    if (options.failureToast && !quiet) toastFailure(error.localizedDescription());
}

bool LoadBinding::failurePageShown() const { return options.errorView && !options.errorView->isHidden(); }

void LoadBinding::readsEnded() { endProgress(); }

void LoadBinding::showOverlay() {
    // A pull shows its own spinner.
    if (options.refreshControl && options.refreshControl->isRefreshing()) return;
    auto owner = screen.lock();
    if (options.loadingOverlay && owner) loadingView = LoadingView::show(*owner->view());
}

void LoadBinding::endLoading() {
    if (loadingView) {
        loadingView->hide();
        loadingView.reset();
    }
}

void LoadBinding::endProgress() {
    endLoading();
    if (options.refreshControl) options.refreshControl->endRefreshing();
}

// The error view and the content are switched as opposites. Without an error view nothing is
// touched, so a failure leaves the content as it was.
void LoadBinding::showError(bool shown) {
    if (!options.errorView) return;
    options.errorView->setHidden(!shown);
    for (const std::shared_ptr<ui::View>& view : options.content)
        if (view) view->setHidden(shown);
    if (shown) failurePageRaised();
}
