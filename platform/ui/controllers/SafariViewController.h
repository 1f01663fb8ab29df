#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/URL.h"
#include "platform/ui/controllers/ViewController.h"

namespace ui {

class Button;
class Label;

// The in-app browser. This desktop build has none of its own: once presented, it hands the page
// to the system browser (through Application::open, which starts the opener with the link as one
// argument, never through a shell) and closes itself, so the screen below shows again as it was.
// Only http and https pages with a host are opened; any other link is refused and the page says
// so, with a Done button to close it.
class SafariViewController : public ViewController {
public:
    static bool canOpen(const core::URL& url);
    // The controller, or why the link cannot be shown (in the user's words).
    static std::expected<std::shared_ptr<SafariViewController>, std::string> make(const core::URL& url);

    explicit SafariViewController(core::URL url);
    ~SafariViewController() override;

    const core::URL& url() const { return url_; }
    // Why the page could not be opened, once that is known.
    const std::optional<std::string>& error() const { return error_; }

    void loadView() override;
    void viewDidAppear(bool animated) override;

private:
    void showError(std::string message);
    void layoutContent();

    core::URL url_;
    std::optional<std::string> error_;
    bool opened_ = false;
    std::shared_ptr<Button> doneButton_;
    std::shared_ptr<Label> hostLabel_;
    std::shared_ptr<Label> messageLabel_;
};

} // namespace ui
