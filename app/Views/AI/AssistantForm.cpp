/*
 * Supplies the controls, page layouts and hint behaviour that form screens assemble. A screen
 * makes its controls, stacks them with makeColumn, then attaches the column with either pinColumn
 * or pinScrollingColumn. When it sends, selectedValue turns the chosen segment into the value for
 * the request. InTextHint works separately, as a text view's delegate, and uses the text colour as
 * its only record of whether the hint is still showing.
 */
#include "Views/AI/AssistantForm.h"

#include "Constants/AppColors.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/ScrollView.h"

namespace AssistantForm {

std::shared_ptr<ui::SegmentedControl> makeOptions(const std::vector<std::string>& titles) {
    auto options = std::make_shared<ui::SegmentedControl>(titles);
    options->setSelectedSegmentIndex(0);
    return options;
}

std::optional<std::string> selectedValue(const ui::SegmentedControl& options, const std::vector<std::string>& values) {
    const int index = options.selectedSegmentIndex();
    // With three values, indexes 0 to 2 give a result, while -1 and 3 give none. The sign is
    // tested before the cast, which would turn -1 into a huge unsigned number.
    if (index < 0 || static_cast<std::size_t>(index) >= values.size()) return std::nullopt;
    return values[static_cast<std::size_t>(index)];
}

std::shared_ptr<ui::TextField> makeTextField(const std::string& placeholder) {
    auto field = std::make_shared<ui::TextField>();
    field->setPlaceholder(placeholder);
    field->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    return field;
}

std::shared_ptr<ui::Button> makeActionButton(const std::string& title, double cornerRadius) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::System);
    button->setTitle(title);
    button->setTitleColor(ui::Color::white());
    button->setBackgroundColor(AppColors::primaryDark());
    button->layer().setCornerRadius(cornerRadius);
    return button;
}

std::shared_ptr<ui::StackView> makeColumn(const std::vector<std::shared_ptr<ui::View>>& views, double spacing) {
    auto column = std::make_shared<ui::StackView>(views);
    column->setAxis(ui::LayoutAxis::Vertical);
    column->setSpacing(spacing);
    return column;
}

void pinColumn(ui::View& root, ui::StackView& column, bool fillToBottom) {
    column.setTranslatesAutoresizingMaskIntoConstraints(false);
    // shared_from_this requires that a shared_ptr already owns the column, as one from makeColumn
    // does. The column joins `root` before the constraints that tie the two together are
    // activated.
    root.addSubview(column.shared_from_this());
    ui::LayoutGuide& safeArea = root.safeAreaLayoutGuide();
    ui::LayoutConstraint::activate({
        column.topAnchor().constraintEqualTo(safeArea.topAnchor(), 20),
        column.leadingAnchor().constraintEqualTo(root.leadingAnchor(), 20),
        column.trailingAnchor().constraintEqualTo(root.trailingAnchor(), -20),
    });
    // When this is skipped nothing ties the column's bottom, and its height follows from its
    // content.
    if (fillToBottom) column.bottomAnchor().constraintEqualTo(safeArea.bottomAnchor(), -20)->setActive(true);
}

void pinScrollingColumn(ui::View& root, ui::ScrollView& scrollView, ui::StackView& column) {
    scrollView.setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(scrollView.shared_from_this());
    column.setTranslatesAutoresizingMaskIntoConstraints(false);
    scrollView.addSubview(column.shared_from_this());
    // The column's four edges define the scrollable content, not a visible width, so the last
    // constraint sets the width from the scroll view itself: 390 points wide gives 390 - 40 = 350,
    // matching the two 20 point side insets. This rules out sideways scrolling.
    ui::LayoutConstraint::activate({
        scrollView.topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor()),
        scrollView.leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        scrollView.trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        scrollView.bottomAnchor().constraintEqualTo(root.bottomAnchor()),
        column.topAnchor().constraintEqualTo(scrollView.topAnchor(), 20),
        column.leadingAnchor().constraintEqualTo(scrollView.leadingAnchor(), 20),
        column.trailingAnchor().constraintEqualTo(scrollView.trailingAnchor(), -20),
        column.bottomAnchor().constraintEqualTo(scrollView.bottomAnchor(), -20),
        column.widthAnchor().constraintEqualTo(scrollView.widthAnchor(), 1.0, -40),
    });
}

// `self` must be the shared pointer that owns this object, because it is what the text view
// receives as delegate. Any text already in the view is replaced.
void InTextHint::install(ui::TextView& textView, const std::shared_ptr<InTextHint>& self) {
    textView.setText(hint);
    textView.setTextColor(ui::Color::placeholderText());
    textView.setDelegate(self);
}

void InTextHint::didBeginEditing(ui::TextView& textView) {
    // Once the colour has changed, later edits return here and the user's text survives. Code that
    // recolours the text view would break this test: giving typed text the placeholder colour
    // would erase it at the next edit.
    if (textView.textColor() != ui::Color::placeholderText()) return;
    textView.setText("");
    textView.setTextColor(ui::Color::label());
}

} // namespace AssistantForm
