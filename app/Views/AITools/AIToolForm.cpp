/*
 * Supplies the parts from which a single-purpose tool screen assembles its form. A screen makes
 * its option rows and action button, gathers them with makeStack, then places the stack with
 * either placeInView or placeInScrollView. When the action runs, wireValue turns the chosen
 * segment into the string to send. Nothing is kept here between calls, so the screen owns what it
 * is given.
 */
#include "Views/AITools/AIToolForm.h"

#include "Views/Common/KeyboardAvoidance.h"
#include "Views/Common/ScrollColumn.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/ScrollView.h"

namespace AIToolForm {

namespace {
// One margin serves both placements, so a form keeps its distance from the edges whether or not it
// scrolls.
constexpr double formMargin = 20;
constexpr double actionButtonHeight = 50;
} // namespace

std::shared_ptr<ui::Button> makeActionButton(const std::string& title, ui::Color background) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::System);
    button->setTitle(title);
    button->setTitleColor(ui::Color::white());
    button->setBackgroundColor(background);
    button->layer().setCornerRadius(10);
    // Just below required, so that a stack may fold the button away while it is hidden.
    auto fixedHeight = button->heightAnchor().constraintEqualToConstant(actionButtonHeight);
    // The priority is set before the constraint is activated, so the height never takes part in
    // layout at a stricter one.
    fixedHeight->setPriority(999);
    fixedHeight->setActive(true);
    return button;
}

// `selected` is passed on unchecked, so it must be an index into `titles`.
std::shared_ptr<ui::SegmentedControl> makeOptionRow(const std::vector<std::string>& titles, int selected) {
    auto row = std::make_shared<ui::SegmentedControl>(titles);
    row->setSelectedSegmentIndex(selected);
    return row;
}

std::optional<std::string> wireValue(const ui::SegmentedControl& row, std::span<const char* const> values) {
    const int index = row.selectedSegmentIndex();
    // The negative test must come first: cast to size_t, -1 would become a huge number. With three
    // values, index 2 gives the third, while 3 or -1 gives nullopt. The values must stand in the
    // same order as the row's titles, since the position is all that links them.
    if (index < 0 || static_cast<std::size_t>(index) >= values.size()) return std::nullopt;
    return values[static_cast<std::size_t>(index)];
}

std::shared_ptr<ui::StackView> makeStack(const std::vector<std::shared_ptr<ui::View>>& views, double spacing) {
    auto stack = std::make_shared<ui::StackView>(views);
    stack->setAxis(ui::LayoutAxis::Vertical);
    stack->setSpacing(spacing);
    stack->setTranslatesAutoresizingMaskIntoConstraints(false);
    return stack;
}

void placeInView(ui::View& root, ui::StackView& stack) {
    // shared_from_this needs a stack that a shared_ptr already owns, as one from makeStack is.
    root.addSubview(stack.shared_from_this());
    // No bottom constraint is set, so the stack takes the height of its contents. A form that may
    // outgrow the screen belongs in placeInScrollView.
    ui::LayoutConstraint::activate({
        stack.topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor(), formMargin),
        stack.leadingAnchor().constraintEqualTo(root.leadingAnchor(), formMargin),
        stack.trailingAnchor().constraintEqualTo(root.trailingAnchor(), -formMargin),
    });
}

std::shared_ptr<ui::ScrollView> placeInScrollView(ui::ViewController& screen,
                                                  const std::shared_ptr<ui::StackView>& stack) {
    ui::View& root = *screen.view();
    auto scrollView = std::make_shared<ui::ScrollView>();
    // The stack's bottom gives the scroll view its content height, so a long form scrolls.
    pinScrollColumn(root, root.safeAreaLayoutGuide().topAnchor(), *scrollView, *stack,
                    {.top = formMargin, .left = formMargin, .bottom = formMargin, .right = formMargin});
    // The whole screen is passed along with the scroll view, so this comes after the column has
    // been placed in the screen's view.
    KeyboardAvoidance::insetContent(screen, scrollView);
    return scrollView;
}

} // namespace AIToolForm
