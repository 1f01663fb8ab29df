// The cards of the scanner: confirmation, success, expired and invalid.
#include "Views/QRCode/QRCodeScannerViewController.h"

#include "Constants/AppColors.h"
#include "Views/Common/WhileAlive.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/text/Font.h"

namespace {

constexpr const char* rescanTitle = "重新扫描";

// Shared by the texts of every card. Lines are centred, and a caller whose text may wrap sets the
// number of lines to 0 itself.
std::shared_ptr<ui::Label> makeCardLabel(const std::string& text, const ui::Font& font, const ui::Color& color) {
    auto label = std::make_shared<ui::Label>();
    label->setText(text);
    label->setFont(font);
    label->setTextColor(color);
    label->setTextAlignment(ui::TextAlignment::Center);
    return label;
}

std::shared_ptr<ui::ImageView> makeCardIcon(const char* symbol, const ui::Color& tint) {
    auto icon = std::make_shared<ui::ImageView>(ui::Image::systemName(symbol));
    icon->setTintColor(tint);
    icon->setContentMode(ui::ContentMode::ScaleAspectFit);
    return icon;
}

// The filled button of a card: white title on the brand blue.
std::shared_ptr<ui::Button> makeFilledButton(const char* title) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::System);
    button->setTitle(title);
    button->setTitleColor(ui::Color::white());
    // "确认中..." while the confirmation runs reads as plainly as the title it replaces.
    button->setTitleColor(ui::Color::white(), ui::ControlState::Disabled);
    button->setBackgroundColor(AppColors::primaryDark());
    button->layer().setCornerRadius(8);
    button->titleLabel().setFont(ui::Font::systemFont(16, ui::FontWeight::Medium));
    return button;
}

// A message that goes on after a full-width comma starts its next clause on a line of its own, so
// that a wrapped line never leaves a character or two alone under the rest.
std::string clausePerLine(const std::string& text) {
    static const std::string comma = "，";
    std::string lines;
    std::size_t from = 0;
    // Each round copies one clause together with its comma and moves past it. The comma's size is
    // used because a full-width comma takes several bytes; stepping by one would cut the character
    // apart.
    for (std::size_t at = text.find(comma); at != std::string::npos; at = text.find(comma, from)) {
        lines += text.substr(from, at + comma.size() - from);
        from = at + comma.size();
        // A comma at the very end gets no line break, so no empty line follows it. "A，B" becomes
        // "A，" and "B" on two lines, while "A，" stays as it is.
        if (from < text.size()) lines += '\n';
    }
    return lines + text.substr(from);
}

// The message of the expired and invalid cards, under their title, over as many lines as it takes.
std::function<ui::View&(ui::View&, ui::View&)> messageText(const std::string& error) {
    // The text is copied into the closure, so the closure does not depend on the caller's string.
    // It returns the view it added, and showResultCard hangs the button under that; the reference
    // stays valid after the local pointer is gone because the card holds the label.
    return [error](ui::View& card, ui::View& title) -> ui::View& {
        auto message = makeCardLabel(clausePerLine(error), ui::Font::systemFont(14), AppColors::textSecondary());
        message->setNumberOfLines(0);
        card.addSubview(message);
        message->snp().makeConstraints([&](ui::ConstraintMaker& make) {
            make.top.equalTo(title.snp().bottom).offset(12);
            make.leading.trailing.equalToSuperview().inset(24);
        });
        return *message;
    };
}

} // namespace

std::shared_ptr<ui::View> QRCodeScannerViewController::createCardContainer() {
    auto card = std::make_shared<ui::View>();
    card->setBackgroundColor(AppColors::surface());
    card->layer().setCornerRadius(16);
    return card;
}

// The card must be in the view before its constraints are made, since they refer to the superview.
// Only its sides and centre are fixed here; its height comes from the chain of constraints its
// content adds later. Callers set stateView first, so updateScanViewsVisibility runs with the new
// card already recorded.
void QRCodeScannerViewController::addStateView(const std::shared_ptr<ui::View>& card) {
    view()->addSubview(card);
    updateScanViewsVisibility();
    card->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.leading.trailing.equalToSuperview().inset(24);
        make.centerY.equalToSuperview();
    });
}

// May be called with no card showing. The pointer is cleared before updateScanViewsVisibility
// runs, so that the update finds no card.
void QRCodeScannerViewController::removeStateView() {
    if (stateView) stateView->removeFromSuperview();
    stateView.reset();
    updateScanViewsVisibility();
}

// ---- Confirmation ------------------------------------------------------------------------------

// The card does not show the scanned text: it is a credential.
void QRCodeScannerViewController::showConfirmView(const std::string&) {
    // The camera stops before the card goes up, so no further code is read while the user decides.
    stopCaptureSession();
    // At most one card is up at a time: the old one goes before stateView is pointed at the new
    // one, or it would stay on screen with nothing left to remove it by.
    removeStateView();
    std::shared_ptr<ui::View> card = createCardContainer();
    stateView = card;
    addStateView(card);

    auto icon = makeCardIcon("qrcode.viewfinder", AppColors::primary());
    card->addSubview(icon);
    icon->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.equalToSuperview().offset(32);
        make.centerX.equalToSuperview();
        make.width.height.equalTo(64);
    });
    auto title = makeCardLabel("扫码成功", ui::Font::boldSystemFont(20), AppColors::textPrimary());
    card->addSubview(title);
    title->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(icon->snp().bottom).offset(16);
        make.centerX.equalToSuperview();
    });
    auto question = makeCardLabel("确认登录QuenvaroPC端？", ui::Font::systemFont(14), AppColors::textSecondary());
    card->addSubview(question);
    question->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(title->snp().bottom).offset(8);
        make.centerX.equalToSuperview();
    });
    auto errorLabel = makeCardLabel("", ui::Font::systemFont(13), AppColors::danger());
    // Created empty and hidden, but already part of the layout: the confirm button hangs under it.
    // While it has no text the button sits 12 + 0 + 16 = 28 below the question, and the card grows
    // when showConfirmError fills it in.
    errorLabel->setNumberOfLines(0);
    errorLabel->setHidden(true);
    // The label and the confirm button are not kept as members; showConfirmError and
    // updateConfirmViewLoading find them again by these tags.
    errorLabel->setTag(errorLabelTag);
    card->addSubview(errorLabel);
    errorLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(question->snp().bottom).offset(12);
        make.leading.trailing.equalToSuperview().inset(24);
    });

    auto confirmButton = makeFilledButton(confirmTitle);
    confirmButton->setTag(confirmButtonTag);
    // The handler captures the raw this pointer, so it is passed through whileAlive like the other
    // button handlers of the cards.
    confirmButton->addAction(whileAlive(*this, [this](ui::Control&) { confirmButtonTapped(); }),
                             ui::ControlEvent::TouchUpInside);
    card->addSubview(confirmButton);
    confirmButton->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(errorLabel->snp().bottom).offset(16);
        make.leading.trailing.equalToSuperview().inset(24);
        make.height.equalTo(44);
    });

    auto rescanButton = std::make_shared<ui::Button>(ui::ButtonType::System);
    rescanButton->setTitle(rescanTitle);
    rescanButton->setTitleColor(AppColors::textSecondary());
    rescanButton->titleLabel().setFont(ui::Font::systemFont(14));
    rescanButton->addAction(whileAlive(*this, [this](ui::Control&) { rescanButtonTapped(); }),
                            ui::ControlEvent::TouchUpInside);
    card->addSubview(rescanButton);
    rescanButton->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(confirmButton->snp().bottom).offset(12);
        make.centerX.equalToSuperview();
        // The last link of the chain from the card's top to its bottom, which gives the card its
        // height.
        make.bottom.equalToSuperview().offset(-24);
    });
}

// Disabling the button keeps a second tap from confirming again while the first is under way.
// showConfirmError enables it again.
void QRCodeScannerViewController::updateConfirmViewLoading() {
    if (!stateView) return;
    // When no view has the tag, or the one found is not a button, the cast gives null and nothing
    // changes.
    if (auto* button = dynamic_cast<ui::Button*>(stateView->viewWithTag(confirmButtonTag))) {
        button->setEnabled(false);
        button->setTitle("确认中...");
    }
}

void QRCodeScannerViewController::showConfirmError(const std::string& message) {
    // The card may have been removed by the time a failure is reported; then there is nowhere to
    // show it.
    if (!stateView) return;
    if (auto* label = dynamic_cast<ui::Label*>(stateView->viewWithTag(errorLabelTag))) {
        label->setText(message);
        label->setHidden(false);
    }
    if (auto* button = dynamic_cast<ui::Button*>(stateView->viewWithTag(confirmButtonTag))) {
        button->setEnabled(true);
        // The title was replaced while the confirmation ran, so it has to be set again. It follows
        // sessionEnded: the sign-in title once the session is over, the confirm title otherwise.
        button->setTitle(sessionEnded ? signInTitle : confirmTitle);
    }
}

// ---- Results -----------------------------------------------------------------------------------

void QRCodeScannerViewController::showSuccessView() {
    // Two lines of text go under the heading, and the lower one is returned so that the button
    // clears both. This is the only result whose button closes the scanner page through
    // backTapped; the others go back to scanning.
    showResultCard(
        "checkmark.circle.fill", AppColors::accentGreen(), "登录成功",
        [](ui::View& card, ui::View& title) -> ui::View& {
            auto done = makeCardLabel("已在PC端登录", ui::Font::systemFont(14), AppColors::textSecondary());
            card.addSubview(done);
            done->snp().makeConstraints([&](ui::ConstraintMaker& make) {
                make.top.equalTo(title.snp().bottom).offset(8);
                make.centerX.equalToSuperview();
            });
            auto next = makeCardLabel("请在PC端完成后续操作", ui::Font::systemFont(13), AppColors::textTertiary());
            card.addSubview(next);
            next->snp().makeConstraints([&](ui::ConstraintMaker& make) {
                make.top.equalTo(done->snp().bottom).offset(8);
                make.centerX.equalToSuperview();
            });
            return *next;
        },
        "完成", true);
}

void QRCodeScannerViewController::showExpiredView(const std::string& error) {
    showResultCard("clock.badge.exclamationmark", AppColors::danger(), "二维码已过期", messageText(error), rescanTitle,
                   false);
}

void QRCodeScannerViewController::showInvalidView(const std::string& error) {
    showResultCard("xmark.octagon.fill", AppColors::danger(), "无效二维码", messageText(error), rescanTitle, false);
}

// The common frame of the three results: icon, heading, the caller's text, one button. addText
// puts its views into the card and returns the lowest of them. With closes set the button calls
// backTapped, otherwise rescanButtonTapped.
void QRCodeScannerViewController::showResultCard(
    const char* symbol, const ui::Color& tint, const char* title,
    const std::function<ui::View&(ui::View& card, ui::View& title)>& addText, const char* buttonTitle, bool closes) {
    // Takes away the confirmation card, or an earlier result, before the new one is recorded in
    // stateView.
    removeStateView();
    std::shared_ptr<ui::View> card = createCardContainer();
    stateView = card;
    addStateView(card);

    auto icon = makeCardIcon(symbol, tint);
    card->addSubview(icon);
    icon->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.equalToSuperview().offset(40);
        make.centerX.equalToSuperview();
        make.width.height.equalTo(80);
    });
    auto heading = makeCardLabel(title, ui::Font::boldSystemFont(22), AppColors::textPrimary());
    card->addSubview(heading);
    heading->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(icon->snp().bottom).offset(20);
        make.centerX.equalToSuperview();
    });
    // Must run after the heading is in the card, since the text is constrained to the heading's
    // bottom, and before the button, which is placed 24 under the view returned here.
    ui::View& text = addText(*card, *heading);

    auto button = makeFilledButton(buttonTitle);
    // closes is captured by value because the tap comes long after this method has returned.
    button->addAction(whileAlive(*this,
                                 [this, closes](ui::Control&) {
                                     if (closes) backTapped();
                                     else rescanButtonTapped();
                                 }),
                      ui::ControlEvent::TouchUpInside);
    card->addSubview(button);
    // The closure captures locals by reference, which is enough because the constraints are made
    // within this call. The bottom offset completes the chain that sets the card's height: 40, the
    // 80 icon, 20, the heading, the text, 24, the 44 button and 32.
    button->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(text.snp().bottom).offset(24);
        make.leading.trailing.equalToSuperview().inset(24);
        make.height.equalTo(44);
        make.bottom.equalToSuperview().offset(-32);
    });
}
