/*
 * Shows a plain page while a web link is handed to the system browser, then closes itself.
 * loadView builds the page and ties layoutContent to its root's layout passes; the first
 * viewDidAppear asks Application to open the link, and the answer either dismisses the page or
 * puts an error in its message label. The link is tested in make and again in viewDidAppear, since
 * the public constructor takes whatever URL it is given.
 */
#include "platform/ui/controllers/SafariViewController.h"

#include "platform/core/Log.h"
#include "platform/ui/controllers/SheetContainerView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/system/SystemText.h"
#include "platform/ui/views/Window.h"

namespace ui {

namespace {

constexpr double barHeight = 44;

std::string refusal() { return systemText("无法打开此链接", "This link cannot be opened"); }

} // namespace

bool SafariViewController::canOpen(const core::URL& url) {
    return (url.scheme() == "http" || url.scheme() == "https") && !url.host().empty();
}

std::expected<std::shared_ptr<SafariViewController>, std::string> SafariViewController::make(const core::URL& url) {
    if (!canOpen(url)) return std::unexpected(refusal());
    return std::make_shared<SafariViewController>(url);
}

SafariViewController::SafariViewController(core::URL url) : url_(std::move(url)) {
    // Unlike FullScreen, this style leaves the presenting view in the window, so the screen below
    // is still there on dismissal.
    setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
    setModalTransitionStyle(ModalTransitionStyle::CoverVertical);
}

SafariViewController::~SafariViewController() = default;

void SafariViewController::loadView() {
    auto root = std::make_shared<SheetContainerView>();
    root->setBackgroundColor(Color::systemBackground());
    // The root belongs to this controller and holds the handler, so a strong capture would keep
    // both alive for good.
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    root->setLayoutHandler([weakSelf] {
        if (auto self = weakSelf.lock()) static_cast<SafariViewController&>(*self).layoutContent();
    });
    setView(root);

    // layoutContent uses the button and both labels without a null test, so all three must exist
    // before the first layout pass.
    doneButton_ = std::make_shared<Button>();
    doneButton_->setTitle(systemText("完成", "Done"));
    doneButton_->titleLabel().setFont(Font::systemFont(17, FontWeight::Semibold));
    doneButton_->addAction(
        [weakSelf](Control&) {
            if (auto self = weakSelf.lock()) self->dismiss(true);
        },
        ControlEvent::TouchUpInside);
    root->addSubview(doneButton_);

    hostLabel_ = std::make_shared<Label>();
    hostLabel_->setText(url_.host().empty() ? url_.absoluteString() : url_.host());
    hostLabel_->setFont(Font::systemFont(15, FontWeight::Semibold));
    hostLabel_->setTextAlignment(TextAlignment::Center);
    root->addSubview(hostLabel_);

    messageLabel_ = std::make_shared<Label>();
    messageLabel_->setText(systemText("正在系统浏览器中打开…", "Opening in your browser…"));
    messageLabel_->setFont(Font::systemFont(15));
    messageLabel_->setTextColor(Color::secondaryLabel());
    messageLabel_->setTextAlignment(TextAlignment::Center);
    messageLabel_->setNumberOfLines(0);
    root->addSubview(messageLabel_);
}

void SafariViewController::layoutContent() {
    // The host label keeps 88 points free on both sides, which centres it on the page although
    // only the left side has a button: at a width of 390 it runs from 88 to 302.
    const Rect bounds = view()->bounds();
    const Window* window = view()->window();
    const double top = window ? window->screenSafeAreaInsets().top : 0;
    doneButton_->setFrame({8, top, 72, barHeight});
    hostLabel_->setFrame({88, top, bounds.size.width - 176, barHeight});
    messageLabel_->setFrame({24, top + barHeight + 120, bounds.size.width - 48, 80});
}

void SafariViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    if (opened_) return;
    // Set before the link is tested or opened, so a later appearance neither opens it a second
    // time nor repeats the refusal.
    opened_ = true;
    if (!canOpen(url_)) {
        core::systemLog("[Safari] refused a link that is neither http nor https");
        showError(refusal());
        return;
    }
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    Application::shared().open(url_, [weakSelf](bool success) {
        auto self = weakSelf.lock();
        if (!self) return;
        auto& safari = static_cast<SafariViewController&>(*self);
        if (success) {
            safari.dismiss(true);
        } else {
            safari.showError(systemText("无法打开系统浏览器", "The browser could not be started"));
        }
    });
}

void SafariViewController::showError(std::string message) {
    // The reason is kept for error() in either case; the label exists only once loadView has run.
    error_ = message;
    if (isViewLoaded()) messageLabel_->setText(message);
}

} // namespace ui
