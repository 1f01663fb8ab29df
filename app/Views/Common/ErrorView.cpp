#include "Views/Common/ErrorView.h"

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "Views/Common/PlaceholderStack.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/layout/StackView.h"

ErrorView::ErrorView() : ErrorView(ui::Rect{}) {}

ErrorView::ErrorView(const ui::Rect& frame)
    : ui::View(frame),
      imageView_(std::make_shared<ui::ImageView>()),
      label_(std::make_shared<ui::Label>()),
      button_(std::make_shared<ui::Button>(ui::ButtonType::System)),
      stackView_(std::make_shared<ui::StackView>())
{
    setupViews();
}

ErrorView::~ErrorView() = default;

void ErrorView::setupViews()
{
    setBackgroundColor(std::nullopt);

    imageView_->setImage(ui::Image::systemName("exclamationmark.triangle"));
    imageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    imageView_->setTintColor(AppColors::danger());

    label_->setTextColor(ui::Color::systemGray());
    label_->setFont(AppFonts::body());
    label_->setTextAlignment(ui::TextAlignment::Center);
    label_->setNumberOfLines(0);

    button_->setTitle("重试");
    button_->titleLabel().setFont(AppFonts::subtitle());
    button_->setTitleColor(AppColors::primary());
    // The button lives inside this view, so its action never outlives it.
    button_->addAction([this](ui::Control&) { retryTapped(); }, ui::ControlEvent::TouchUpInside);

    PlaceholderStack::install(*this, stackView_, imageView_, {label_, button_});
}

void ErrorView::configure(const std::string& text)
{
    label_->setText(text);
}

void ErrorView::retryTapped()
{
    if (retryAction)
        retryAction();
}
