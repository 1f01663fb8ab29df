/*
 * Provides the input bar for writing a comment. A tap on the button reaches sendTapped, which
 * passes the field's text to onSend and leaves the field as it is. The owner sets onSend, and
 * calls clearText when it is done with the text. The bar fixes the sizes of its controls but not
 * its own height, which the owner has to give.
 */
#include "Views/Comment/CommentReplyBar.h"

#include "Constants/AppColors.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/text/AttributedString.h"

namespace CommentDetail {

namespace {

// Room that keeps the text 16 points inside the field's rounded ends.
std::shared_ptr<ui::View> makeSpacer() { return std::make_shared<ui::View>(ui::Rect{0, 0, 16, 1}); }

} // namespace

// Delegates with an empty frame, for owners that place the bar by constraints.
CommentReplyBar::CommentReplyBar() : CommentReplyBar(ui::Rect{}) {}

CommentReplyBar::CommentReplyBar(const ui::Rect& frame)
    : ui::View(frame),
      textField(std::make_shared<ui::TextField>()),
      sendButton(std::make_shared<ui::Button>(ui::ButtonType::System)) {
    setupUI();
}

CommentReplyBar::~CommentReplyBar() = default;

void CommentReplyBar::setupUI() {
    setBackgroundColor(AppColors::surface());

    // The bar is dark in either appearance: the hint is drawn in a colour that reads on it.
    ui::TextAttributes placeholder;
    placeholder.foregroundColor = AppColors::textTertiary();
    textField->setAttributedPlaceholder(ui::AttributedString("写下你的评论...", placeholder));
    textField->setFont(ui::Font::systemFont(14));
    textField->setTextColor(AppColors::textPrimary());
    textField->setBackgroundColor(AppColors::surfaceVariant());
    // Half of the 40-point height set below, which gives the field fully round ends; the button's
    // 16 is likewise half of its 32.
    textField->layer().setCornerRadius(20);
    // Each side gets a spacer of its own, since a view can sit in only one place at a time.
    textField->setLeftView(makeSpacer());
    // The spacer has to show whether or not the field is being edited, or the text would shift on
    // focus.
    textField->setLeftViewMode(ui::TextFieldViewMode::Always);
    textField->setRightView(makeSpacer());
    textField->setRightViewMode(ui::TextFieldViewMode::Always);
    addSubview(textField);

    sendButton->setTitle("发送");
    sendButton->setTitleColor(ui::Color::white());
    sendButton->setBackgroundColor(AppColors::primaryDark());
    sendButton->layer().setCornerRadius(16);
    sendButton->titleLabel().setFont(ui::Font::systemFont(14, ui::FontWeight::Semibold));
    addSubview(sendButton);

    // The field has no width of its own and takes what the button leaves: on a 390-point bar that
    // is 390 - 16 - 12 - 60 - 16 = 286 points.
    textField->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.leading.equalToSuperview().offset(16);
        make.centerY.equalToSuperview();
        make.height.equalTo(40);
    });
    sendButton->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(textField->snp().trailing).offset(12);
        make.trailing.equalToSuperview().offset(-16);
        make.centerY.equalToSuperview();
        make.size.equalTo(core::Size{60, 32});
    });

    // The button lives inside the bar, so the bar outlives every tap on it.
    sendButton->addAction([this](ui::Control&) { sendTapped(); }, ui::ControlEvent::TouchUpInside);
}

void CommentReplyBar::sendTapped() {
    // A copy of its own, so the text passed to onSend stays intact even if the callback clears the
    // field.
    const std::string text = textField->text();
    // Calling an unset std::function throws, so a bar without an owner's callback ignores the tap.
    if (text.empty() || !onSend) return;
    onSend(text);
}

std::string CommentReplyBar::text() const { return textField->text(); }

void CommentReplyBar::clearText() {
    textField->setText("");
    textField->resignFirstResponder();
}

// The focus goes to the inner field, so the owner can start typing without knowing about it.
bool CommentReplyBar::becomeFirstResponder() { return textField->becomeFirstResponder(); }

} // namespace CommentDetail
