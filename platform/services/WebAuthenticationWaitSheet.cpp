/*
 * Builds and lays out a centred card over a dimmed view, with a spinner, a message and a cancel
 * button. loadView() creates the views without frames; layoutContent(), run by the root view's
 * layout handler, places them and derives the card's height from the message. The spinner turns
 * only between appearing and disappearing. A tap on cancel goes to the callback given at
 * construction; the sheet does not dismiss itself but leaves that to its owner.
 */
#include "platform/services/WebAuthenticationWaitSheet.h"

#include "platform/ui/controllers/SheetContainerView.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/system/SystemText.h"
#include "platform/ui/views/Window.h"

namespace services {

namespace {

// The card takes the measurements of a system alert, so the two look like one family.
constexpr double cardWidth = 270;
constexpr double cardPadding = 16;
constexpr double cardTopInset = 20;
constexpr double spinnerSize = 37;
constexpr double buttonHeight = 44;
constexpr double cornerRadius = 14;

ui::Color cardColor() { return ui::Color::dynamic(ui::Color::fromHex(0xF2F2F2), ui::Color::fromHex(0x2C2C2E)); }
// Pressing shifts the card colour a step in either appearance: the pale value gets darker, the
// dark one lighter.
ui::Color pressedColor() { return ui::Color::dynamic(ui::Color::fromHex(0xD9D9D9), ui::Color::fromHex(0x3A3A3C)); }

} // namespace

WebAuthenticationWaitSheet::WebAuthenticationWaitSheet(std::function<void()> onCancel) : onCancel_(std::move(onCancel)) {
    // The root view is clear and the dimming is only 20 percent black, so the app must stay
    // visible behind the sheet.
    setModalPresentationStyle(ui::ModalPresentationStyle::OverFullScreen);
    setModalTransitionStyle(ui::ModalTransitionStyle::CrossDissolve);
}

WebAuthenticationWaitSheet::~WebAuthenticationWaitSheet() = default;

void WebAuthenticationWaitSheet::loadView() {
    auto root = std::make_shared<ui::SheetContainerView>();
    root->setBackgroundColor(ui::Color::clear());
    root->setOpaque(false);
    // Weak because the controller owns the root view, which keeps the layout handler; the button's
    // action below has the same need. weak_from_this() yields the base class, hence the casts.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    root->setLayoutHandler([weakSelf] {
        if (auto self = weakSelf.lock()) static_cast<WebAuthenticationWaitSheet&>(*self).layoutContent();
    });
    setView(root);

    dimmingView_ = std::make_shared<ui::View>();
    dimmingView_->setBackgroundColor(ui::Color::black().withAlphaComponent(0.2));
    // Subviews added later lie in front, so the dimming view has to go in before the card.
    root->addSubview(dimmingView_);

    card_ = std::make_shared<ui::View>();
    card_->setBackgroundColor(cardColor());
    card_->layer().setCornerRadius(cornerRadius);
    // Without clipping, the button's square pressed background would stick out of the card's
    // rounded lower corners.
    card_->setClipsToBounds(true);
    card_->setAccessibilityIdentifier("webAuthentication.waitSheet");
    root->addSubview(card_);

    spinner_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Large);
    card_->addSubview(spinner_);

    messageLabel_ = std::make_shared<ui::Label>();
    messageLabel_->setText(ui::systemText("已在浏览器中打开登录页面…", "The sign-in page is open in your browser…"));
    messageLabel_->setFont(ui::Font::systemFont(15));
    messageLabel_->setTextColor(ui::Color::label());
    messageLabel_->setTextAlignment(ui::TextAlignment::Center);
    // Zero lifts the line limit, so a longer translation wraps and the card grows with it.
    messageLabel_->setNumberOfLines(0);
    card_->addSubview(messageLabel_);

    separator_ = std::make_shared<ui::View>();
    separator_->setBackgroundColor(ui::Color::separator());
    card_->addSubview(separator_);

    cancelButton_ = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    cancelButton_->setTitle(ui::systemText("取消", "Cancel"));
    cancelButton_->titleLabel().setFont(ui::Font::systemFont(17, ui::FontWeight::Semibold));
    cancelButton_->setTitleColor(root->tintColor());
    cancelButton_->setBackgroundImage(ui::Image::fromColor(pressedColor()), ui::ControlState::Highlighted);
    cancelButton_->addAction(
        [weakSelf](ui::Control&) {
            if (auto self = weakSelf.lock()) static_cast<WebAuthenticationWaitSheet&>(*self).cancelTapped();
        },
        ui::ControlEvent::TouchUpInside);
    card_->addSubview(cancelButton_);
}

void WebAuthenticationWaitSheet::layoutContent() {
    const ui::Rect bounds = view()->bounds();
    dimmingView_->setFrame(bounds);
    const ui::Window* window = view()->window();
    // One device pixel in points: 0.5 at scale 2. The fallback of 3 serves a layout pass that runs
    // before the view is in a window.
    const double hairline = 1.0 / (window ? window->screen().scale : 3.0);
    const double textWidth = cardWidth - 2 * cardPadding;

    // `y` runs down the card and ends as its height. With a message 18 high: 20 + 37 + 12 puts the
    // text at 69, 69 + 18 + 20 puts the button at 107, and adding 44 gives a card of 151.
    double y = cardTopInset;
    spinner_->setFrame({(cardWidth - spinnerSize) / 2, y, spinnerSize, spinnerSize});
    y += spinnerSize + 12;
    // The width is fixed at 270 - 2 * 16 = 238 and the height is practically unlimited, so the
    // label answers the height its wrapped text needs.
    const double textHeight = messageLabel_->sizeThatFits({textWidth, 1e6}).height;
    messageLabel_->setFrame({cardPadding, y, textWidth, textHeight});
    y += textHeight + cardTopInset;
    separator_->setFrame({0, y, cardWidth, hairline});
    // Starts at the same y as the separator and was added after it, so the pressed background
    // covers the line.
    cancelButton_->setFrame({0, y, cardWidth, buttonHeight});
    y += buttonHeight;
    // Has to come last, since the height is known only now. In bounds 800 high, a card of 151
    // starts at 324.5.
    card_->setFrame({(bounds.size.width - cardWidth) / 2, (bounds.size.height - y) / 2, cardWidth, y});
}

void WebAuthenticationWaitSheet::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    spinner_->startAnimating();
}

void WebAuthenticationWaitSheet::viewDidDisappear(bool animated) {
    ui::ViewController::viewDidDisappear(animated);
    spinner_->stopAnimating();
}

void WebAuthenticationWaitSheet::cancelTapped() {
    if (!onCancel_) return;
    // The callback may lead to the sheet being dismissed and released while it runs. Moving it to
    // a local keeps the function alive until it returns, and clearing the member first makes a
    // second tap do nothing.
    auto onCancel = std::move(onCancel_);
    onCancel_ = nullptr;
    onCancel();
}

} // namespace services
