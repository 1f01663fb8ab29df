/*
 * Shows a placeholder in a text view through a label added as its subview. setPlaceholder replaces
 * any earlier label, then has the new one observe edits and set its first visibility. No separate
 * table is kept: the label is found again by searching the subviews.
 */
#include "Views/Common/TextViewPlaceholder.h"

#include <utility>

#include "platform/ui/controls/TextView.h"
#include "platform/ui/drawing/Color.h"
#include "platform/ui/layout/Anchors.h"

void setPlaceholder(ui::TextView& textView, std::optional<std::string> placeholder) {
    if (TextViewPlaceholder* previous = TextViewPlaceholder::of(textView)) {
        // The raw pointer may dangle once the label leaves its superview, so removal comes last.
        previous->stopObserving();
        previous->removeFromSuperview();
    }

    auto label = std::make_shared<TextViewPlaceholder>(std::move(placeholder));
    label->setFont(textView.font());
    textView.addSubview(label);
    const ui::EdgeInsets inset = textView.textContainerInset();
    ui::LayoutConstraint::activate({
        label->topAnchor().constraintEqualTo(textView.topAnchor(), inset.top),
        label->leadingAnchor().constraintEqualTo(textView.leadingAnchor(), inset.left + 4),
        label->trailingAnchor().constraintLessThanOrEqualTo(textView.trailingAnchor(), -inset.right),
        label->bottomAnchor().constraintLessThanOrEqualTo(textView.bottomAnchor(), -inset.bottom),
    });
    label->observe(textView);
    // Edits are only reported from now on, so text already in the view has to be checked once
    // here.
    label->updateVisibility(textView);
}

std::optional<std::string> placeholder(const ui::TextView& textView) {
    const TextViewPlaceholder* label = TextViewPlaceholder::of(textView);
    // No label and a label set with no placeholder both give nullopt.
    return label ? label->placeholder() : std::nullopt;
}

TextViewPlaceholder::TextViewPlaceholder(std::optional<std::string> placeholder)
    : placeholderText(std::move(placeholder)) {
    // A missing placeholder shows as empty text, while placeholderText still tells it from an
    // empty string.
    setText(placeholderText.value_or(""));
    setTextColor(ui::Color::placeholderText());
    setNumberOfLines(0);
    setTranslatesAutoresizingMaskIntoConstraints(false);
}

TextViewPlaceholder::~TextViewPlaceholder() { stopObserving(); }

TextViewPlaceholder* TextViewPlaceholder::of(const ui::TextView& textView) {
    // Only direct subviews are searched, and the first match wins.
    for (const auto& subview : textView.subviews())
        if (auto* label = dynamic_cast<TextViewPlaceholder*>(subview.get())) return label;
    return nullptr;
}

void TextViewPlaceholder::updateVisibility(const ui::TextView& textView) { setHidden(!textView.text().empty()); }

void TextViewPlaceholder::observe(ui::TextView& textView) {
    // Observing again replaces the earlier registration. The label must already be in a shared
    // pointer, so this cannot run from its constructor.
    stopObserving();
    // Held by the text view's own lifetime: once the view is gone the registration is dropped,
    // and only that view's edits reach the label.
    std::weak_ptr<TextViewPlaceholder> weakLabel = std::static_pointer_cast<TextViewPlaceholder>(shared_from_this());
    observation = core::NotificationCenter::defaultCenter().addObserver(
        textView.weak_from_this(), core::textViewTextDidChangeNotification, static_cast<const ui::View*>(&textView),
        [weakLabel](const core::Notification& notification) {
            // The sender is read back as the same View pointer type it was registered with, then
            // narrowed to a text view.
            const auto* sender = dynamic_cast<const ui::TextView*>(static_cast<const ui::View*>(notification.object));
            if (auto label = weakLabel.lock(); label && sender) label->updateVisibility(*sender);
        });
}

void TextViewPlaceholder::stopObserving() {
    // The token is zeroed as it is handed over, so a second call, such as the destructor's after a
    // replacement, does nothing.
    if (observation != 0) core::NotificationCenter::defaultCenter().removeObserver(std::exchange(observation, 0));
}
