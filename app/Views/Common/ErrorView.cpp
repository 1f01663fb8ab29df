#include "Views/Common/ErrorView.h"

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "Views/Common/PlaceholderStack.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/StackView.h"

ErrorView::ErrorView() : ErrorView(ui::Rect{}) {}

ErrorView::ErrorView(const ui::Rect& frame)
    : ui::View(frame),
      imageView(std::make_shared<ui::ImageView>()),
      label(std::make_shared<ui::Label>()),
      button(std::make_shared<ui::Button>(ui::ButtonType::System)),
      stackView(std::make_shared<ui::StackView>()) {
    setupViews();
}

ErrorView::~ErrorView() = default;

void ErrorView::setupViews() {
    setBackgroundColor(std::nullopt);

    imageView->setImage(ui::Image::systemName("exclamationmark.triangle"));
    imageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    imageView->setTintColor(AppColors::danger());

    label->setTextColor(ui::Color::systemGray());
    label->setFont(AppFonts::body());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setNumberOfLines(0);

    button->setTitle("重试");
    button->titleLabel().setFont(AppFonts::subtitle());
    button->setTitleColor(AppColors::primary());
    // The button lives inside this view, so its action never outlives it.
    button->addAction([this](ui::Control&) { retryTapped(); }, ui::ControlEvent::TouchUpInside);

    PlaceholderStack::install(*this, stackView, imageView, {label, button});
}

void ErrorView::useSystemColours() {
    label->setTextColor(ui::Color::secondaryLabel());
    button->setTitleColor(ui::Color::systemBlue());
}

void ErrorView::configure(const std::string& text) { label->setText(text); }

void ErrorView::retryTapped() {
    if (retryAction) retryAction();
}
