/*
 * Builds a one-row notice of a failure: a warning symbol, a message of at most two lines and a
 * retry button. The constructor does all the layout and leaves the banner hidden; after that, show
 * and hide change just the text and the visibility. The height comes from constraints of graded
 * priority, so it can grow with the text or fold away. A tap runs retryAction and doesn't hide the
 * banner, which is left to the caller.
 */
#include "Views/Common/FailureBanner.h"

#include <initializer_list>

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "Views/Common/ErrorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"

FailureBanner::FailureBanner()
    : symbol(std::make_shared<ui::ImageView>()),
      label(std::make_shared<ui::Label>()),
      button(std::make_shared<ui::Button>(ui::ButtonType::System)) {
    symbol->setImage(ui::Image::systemName("exclamationmark.triangle"));
    symbol->setContentMode(ui::ContentMode::ScaleAspectFit);
    symbol->setTintColor(AppColors::danger());
    label->setFont(ui::Font::systemFont(13));
    label->setTextColor(AppColors::textSecondary());
    label->setNumberOfLines(2);
    // Its two lines outrank the banner's 44 points.
    label->setContentCompressionResistancePriority(999, ui::LayoutAxis::Vertical);
    button->setTitle(ErrorView::retryTitle);
    button->titleLabel().setFont(AppFonts::subtitle());
    button->setTitleColor(AppColors::primary());
    // The button lives inside this view, so its action never outlives it.
    button->addAction(
        [this](ui::Control&) {
            // Looked up at the tap, so retryAction may be set after construction.
            if (retryAction) retryAction();
        },
        ui::ControlEvent::TouchUpInside);
    // One above 750, the usual resistance of a label, so a long message wraps or is cut before the
    // button's title is. The hugging keeps the button as wide as its title.
    button->setContentHuggingPriority(751, ui::LayoutAxis::Horizontal);
    button->setContentCompressionResistancePriority(751, ui::LayoutAxis::Horizontal);
    // The element type is spelled out because the three pointers differ in type, and a bare braced
    // list couldn't deduce a common one.
    for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{symbol, label, button}) {
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        addSubview(view);
    }
    // Below required, so that a hidden banner folds to nothing in its stack view; 44 high unless
    // its two lines need more, whatever room the stack has to give.
    auto labelTop = label->topAnchor().constraintGreaterThanOrEqualTo(topAnchor(), 8);
    auto labelBottom = label->bottomAnchor().constraintLessThanOrEqualTo(bottomAnchor(), -8);
    auto preferredHeight = heightAnchor().constraintEqualToConstant(44);
    for (const auto& constraint : {labelTop, labelBottom}) constraint->setPriority(999);
    // One below the label's margins and its resistance, so the 44 gives way first. Text 32 high
    // needs 8 + 32 + 8 = 48 and the banner grows to that; text 16 high needs only 32, and the 44
    // holds.
    preferredHeight->setPriority(998);
    // The gap between message and button is a minimum: a short message leaves the spare room
    // there, and a long one stops 8 points before the button.
    ui::LayoutConstraint::activate({
        symbol->leadingAnchor().constraintEqualTo(leadingAnchor(), 16),
        symbol->centerYAnchor().constraintEqualTo(centerYAnchor()),
        symbol->widthAnchor().constraintEqualToConstant(18),
        symbol->heightAnchor().constraintEqualToConstant(18),
        label->leadingAnchor().constraintEqualTo(symbol->trailingAnchor(), 8),
        label->centerYAnchor().constraintEqualTo(centerYAnchor()),
        labelTop,
        labelBottom,
        button->leadingAnchor().constraintGreaterThanOrEqualTo(label->trailingAnchor(), 8),
        button->trailingAnchor().constraintEqualTo(trailingAnchor(), -16),
        button->centerYAnchor().constraintEqualTo(centerYAnchor()),
        preferredHeight,
    });
    setHidden(true);
}

FailureBanner::~FailureBanner() = default;

// The symbol keeps its danger colour; only the message and the button change.
void FailureBanner::useSystemColours() {
    label->setTextColor(ui::Color::secondaryLabel());
    button->setTitleColor(ui::Color::systemBlue());
}

void FailureBanner::show(const std::string& text) {
    label->setText(text);
    setHidden(false);
}

void FailureBanner::hide() {
    label->setText("");
    setHidden(true);
}

// Depends on visibility as well as the label, so a banner hidden through setHidden rather than
// hide also reads as empty.
std::string FailureBanner::text() const { return isHidden() ? std::string() : label->text(); }
