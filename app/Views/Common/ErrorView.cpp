#include "Views/Common/ErrorView.h"

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/layout/Anchors.h"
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

    stackView_->setAxis(ui::LayoutAxis::Vertical);
    stackView_->setSpacing(16);
    stackView_->setAlignment(ui::StackView::Alignment::Center);
    stackView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    for (const std::shared_ptr<ui::View>& member :
         {std::static_pointer_cast<ui::View>(imageView_), std::static_pointer_cast<ui::View>(label_),
          std::static_pointer_cast<ui::View>(button_)}) {
        member->setTranslatesAutoresizingMaskIntoConstraints(false);
        stackView_->addArrangedSubview(member);
    }
    addSubview(stackView_);

    ui::LayoutConstraint::activate({
        imageView_->widthAnchor().constraintEqualToConstant(80),
        imageView_->heightAnchor().constraintEqualToConstant(80),
        stackView_->centerXAnchor().constraintEqualTo(centerXAnchor()),
        stackView_->centerYAnchor().constraintEqualTo(centerYAnchor()),
        stackView_->leadingAnchor().constraintGreaterThanOrEqualTo(leadingAnchor(), 32),
        stackView_->trailingAnchor().constraintLessThanOrEqualTo(trailingAnchor(), -32),
    });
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
