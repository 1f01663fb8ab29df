/*
 * Shows a picture, texts and a button in place of missing content. setupViews creates the fixed
 * look and hands the parts to PlaceholderStack::install; configure then fills them and may be
 * called again for another state. It leaves the colours, the pulse and `action` as they are, since
 * those are set separately. A tap goes through buttonTapped to whatever `action` holds at that
 * moment.
 */
#include "Views/Common/EmptyStateView.h"

#include <utility>

#include "Constants/AppColors.h"
#include "Views/Common/PlaceholderStack.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/StackView.h"

EmptyStateView::EmptyStateView() : EmptyStateView(ui::Rect{}) {}

EmptyStateView::EmptyStateView(const ui::Rect& frame)
    : ui::View(frame),
      imageView(std::make_shared<ui::ImageView>()),
      titleLabel(std::make_shared<ui::Label>()),
      subtitleLabel(std::make_shared<ui::Label>()),
      button(std::make_shared<ui::Button>(ui::ButtonType::System)),
      stackView(std::make_shared<ui::StackView>()) {
    setupViews();
}

EmptyStateView::~EmptyStateView() = default;

void EmptyStateView::setupViews() {
    setBackgroundColor(std::nullopt);

    imageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    // The grey that stands out at 3:1 from the dark backgrounds and from white alike.
    imageView->setTintColor(ui::Color::systemGray());

    titleLabel->setTextColor(ui::Color::systemGray());
    titleLabel->setFont(ui::Font::systemFont(16, ui::FontWeight::Medium));
    titleLabel->setTextAlignment(ui::TextAlignment::Center);
    titleLabel->setNumberOfLines(0);

    subtitleLabel->setTextColor(ui::Color::systemGray()); // the lightest grey that reads on the dark backgrounds
    subtitleLabel->setFont(ui::Font::systemFont(14, ui::FontWeight::Regular));
    subtitleLabel->setTextAlignment(ui::TextAlignment::Center);
    subtitleLabel->setNumberOfLines(0);
    subtitleLabel->setHidden(true);

    button->setTitle(defaultButtonTitle);
    button->titleLabel().setFont(ui::Font::systemFont(16, ui::FontWeight::Medium));
    button->setTitleColor(AppColors::primary());
    button->setBackgroundColor(AppColors::primary().withAlphaComponent(0.1));
    button->layer().setCornerRadius(8);
    button->setContentEdgeInsets({10, 24, 10, 24});
    // The button lives inside this view, so its action never outlives it.
    button->addAction([this](ui::Control&) { buttonTapped(); }, ui::ControlEvent::TouchUpInside);
    button->setHidden(true);

    PlaceholderStack::install(*this, stackView, imageView, {titleLabel, subtitleLabel, button});
}

// Recolours the texts and the button; the picture keeps its grey. configure sets no colours, so
// one call lasts through later ones.
void EmptyStateView::useSystemColours() {
    titleLabel->setTextColor(ui::Color::secondaryLabel());
    subtitleLabel->setTextColor(ui::Color::secondaryLabel());
    button->setTitleColor(ui::Color::systemBlue());
    button->setBackgroundColor(ui::Color::systemBlue().withAlphaComponent(0.1));
}

void EmptyStateView::configure(std::shared_ptr<ui::Image> image, const std::string& title,
                               std::optional<std::string> subtitle, bool showButton, const std::string& buttonTitle) {
    imageView->setImage(image ? std::move(image) : ui::Image::systemName("tray"));
    titleLabel->setText(title);
    // Without a subtitle the text is cleared as well as hidden, so the words of an earlier state
    // don't linger in the label.
    subtitleLabel->setText(subtitle.value_or(""));
    subtitleLabel->setHidden(!subtitle);
    button->setTitle(buttonTitle);
    button->setHidden(!showButton);
}

void EmptyStateView::startBreathingAnimation() {
    // The block sets the end state, 98 % of full size. Autoreverse plays the way back and Repeat
    // starts over, so one whole pulse takes four seconds.
    ui::View::animate(2.0, 0, ui::AnimationOptions::Repeat | ui::AnimationOptions::Autoreverse,
                      [this] { imageView->setTransform(ui::AffineTransform::makeScale(0.98, 0.98)); });
}

void EmptyStateView::stopBreathingAnimation() {
    imageView->removeAllAnimations();
    // Needed besides removing the animation: the transform was set to 0.98 when the pulse began,
    // and the picture would otherwise stay slightly small.
    imageView->setTransform(ui::AffineTransform::identity());
}

void EmptyStateView::buttonTapped() {
    // Checked at the tap, so `action` may be set or replaced after the button is shown; until then
    // a tap does nothing.
    if (action) action();
}
