#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Views/Common/ScreenReads.h"

class BaseViewModel;
class ErrorView;
class LoadingView;
class NetworkError;

namespace ui {
class RefreshControl;
class View;
class ViewController;
} // namespace ui

// What a LoadBinding asks of its screen. (Members start empty with `= {}` so that a designated
// initializer may leave any of them out without a warning, here and in the options.)
struct LoadBindingSource {
    // Loads the page again: the error view's retry, and the quiet read when the screen is shown
    // again (readAgainWhenShown). None: the retry only hides the error view.
    std::function<void()> reload = {};
    // Whether the screen shows what an earlier load brought. A failure then leaves it in place and
    // only says so; without it, the error view takes the page. None: nothing is ever shown.
    std::function<bool()> hasContent = {};
};

// How a LoadBinding shows its load's outcomes.
struct LoadBindingOptions {
    // Shown in place of the content after a failed load while the screen has none to show (for an
    // ended session it offers to sign in again).
    std::shared_ptr<ErrorView> errorView = {};
    // What the error view stands in for: hidden while it shows, shown again by a success.
    std::vector<std::shared_ptr<ui::View>> content = {};
    // A LoadingView over the screen while a load runs.
    bool loadingOverlay = true;
    // A failure shows its message as an error toast.
    bool failureToast = true;
    // The error view says the failure's own words (its description) instead of its set text.
    bool errorSaysWhy = false;
    // Shown again (back from a pushed screen, a full-screen sheet or another tab), the screen reads
    // its page again quietly through `reload` (ScreenReads::readAgain).
    bool readAgainWhenShown = false;
    // The page's pull-to-refresh control, which the screen puts on its scroll view: a pull loads
    // the page again through `reload`, with the spinner in place of the overlay (a failure is told
    // as any other), and the spinner ends once no read is out, whatever came back.
    std::shared_ptr<ui::RefreshControl> refreshControl = {};
};

// Ties a screen that is not a list (a detail page, a form filled by a load) to the loads that fill
// it, so that every outcome ends the same way:
//   - loading: the overlay (when asked for) covers the screen, at most one at a time;
//   - loaded: the overlay ends, the error view hides and the content shows;
//   - failed: the overlay ends, the failure toast shows, and when the screen has nothing to show the
//     error view takes the content's place (its retry hides it and reloads);
//   - pulled (with a refresh control): the page loads again under the control's spinner, which ends
//     with the overlay.
// A screen that makes its requests itself hands each the handler of `read` or `write`
// (ScreenReads), which run these steps, drop superseded replies and rank a write's answer above
// older reads; a screen with a view model routes the model's callbacks with `bind`.
// The screen keeps its members under their own names and places the error view itself; the binding
// only drives them. It is a member of its screen, attached in the screen's setup. Main thread only.
// (Lists have ListBinding, which pages as well.)
class LoadBinding : public ScreenReads {
public:
    using Source = LoadBindingSource;
    using Options = LoadBindingOptions;

    LoadBinding();
    ~LoadBinding() override;
    LoadBinding(const LoadBinding&) = delete;
    LoadBinding& operator=(const LoadBinding&) = delete;

    // Binds to `screen`; the retry holds the screen weakly.
    void attach(ui::ViewController& screen, Source source, Options options = {});

    // Routes the view model's onLoading to setLoading, onSuccess to loaded, onError to failed and
    // onWriteError to writeFailed, replacing what they held. A screen that does more on a callback sets it itself, and calls the
    // binding's step from it.
    void bind(BaseViewModel& viewModel);

    // A load started or ended: the overlay, when asked for.
    void setLoading(bool isLoading);
    // A load succeeded.
    void loaded();
    // A load failed.
    void failed(const NetworkError& error);

private:
    void runReload() override;
    void readsShowProgress() override;
    void readShown() override;
    void readFailed(const NetworkError& error, bool quiet) override;
    void readsEnded() override;
    bool failurePageShown() const override;
    void showOverlay();
    void endLoading();
    // The overlay and the pull's spinner end.
    void endProgress();
    void showError(bool shown);

    std::weak_ptr<ui::ViewController> screen;
    Source source;
    Options options;
    std::shared_ptr<LoadingView> loadingView;
};
