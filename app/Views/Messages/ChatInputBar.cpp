/*
 * Lays out a text field with a send button beside it and hands typed text to whoever set the send
 * callback. A tap reads the field and calls that callback if there is text; the bar itself neither
 * sends nor clears anything, so the owner calls clearText once it has taken the text over.
 */
#include "Views/Messages/ChatInputBar.h"

#include "Constants/AppColors.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/ConstraintMaker.h"

namespace ChatDetail {

ChatInputBar::ChatInputBar()
    : textField(std::make_shared<ui::TextField>()),
      sendButton(std::make_shared<ui::Button>(ui::ButtonType::System)) {
    setupUI();
}

ChatInputBar::~ChatInputBar() = default;

void ChatInputBar::setupUI() {
    setBackgroundColor(AppColors::surface());

    textField->setPlaceholder("输入消息...");
    textField->setFont(ui::Font::systemFont(15));
    textField->setTextColor(AppColors::textPrimary());
    textField->setBackgroundColor(AppColors::surfaceVariant());
    // Half of the field's height of 40 set below, which makes the ends full half circles; the two
    // figures have to change together.
    textField->layer().setCornerRadius(20);
    // Empty views that keep the text 16 points off the rounded ends. Two are needed because a view
    // can have only one parent.
    auto leftPadding = std::make_shared<ui::View>(core::Rect{0, 0, 16, 40});
    auto rightPadding = std::make_shared<ui::View>(core::Rect{0, 0, 16, 40});
    textField->setLeftView(leftPadding);
    textField->setLeftViewMode(ui::TextFieldViewMode::Always);
    textField->setRightView(rightPadding);
    textField->setRightViewMode(ui::TextFieldViewMode::Always);
    textField->setAccessibilityIdentifier("chatDetail.input");
    addSubview(textField);

    sendButton->setImage(ui::Image::systemName("paperplane.fill"));
    sendButton->setTintColor(AppColors::primary());
    sendButton->setAccessibilityIdentifier("chatDetail.send");
    addSubview(sendButton);

    textField->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.leading.equalToSuperview().offset(16);
        make.centerY.equalToSuperview();
        make.height.equalTo(40);
    });
    // The field has no trailing edge of its own; this chain sets its width. In a bar 375 wide the
    // button spans 319 to 359 and the field ends 12 before it, at 307, so it is 291 wide.
    sendButton->snp().makeConstraints([this](ui::ConstraintMaker& make) {
        make.leading.equalTo(textField->snp().trailing).offset(12);
        make.trailing.equalToSuperview().offset(-16);
        make.centerY.equalToSuperview();
        make.size.equalTo(core::Size{40, 40});
    });
    // The button lives inside the bar, so the bar outlives every tap on it.
    sendButton->addAction([this](ui::Control&) { sendTapped(); }, ui::ControlEvent::TouchUpInside);
}

void ChatInputBar::sendTapped() {
    // A copy, so the text handed to the callback stays whole even when the callback clears the
    // field.
    const std::string text = textField->text();
    // An empty field or a callback not set makes the tap do nothing.
    if (!text.empty() && onSend) onSend(text);
}

void ChatInputBar::clearText() { textField->setText(""); }

} // namespace ChatDetail
