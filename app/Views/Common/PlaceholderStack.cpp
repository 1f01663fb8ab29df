/*
 * Builds two layouts that fit together: install() fills a host with a centred stack, and
 * centreOver() places finished placeholders on a screen. The second sets a centre and a width but
 * no height; for a placeholder built with install(), the height comes from the stack's top and
 * bottom limits.
 */
#include "Views/Common/PlaceholderStack.h"

#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/views/View.h"

void PlaceholderStack::install(ui::View& host, const std::shared_ptr<ui::StackView>& stack,
                               const std::shared_ptr<ui::View>& picture,
                               std::initializer_list<std::shared_ptr<ui::View>> below) {
    stack->setAxis(ui::LayoutAxis::Vertical);
    stack->setSpacing(16);
    stack->setAlignment(ui::StackView::Alignment::Center);
    stack->setTranslatesAutoresizingMaskIntoConstraints(false);
    picture->setTranslatesAutoresizingMaskIntoConstraints(false);
    stack->addArrangedSubview(picture);
    for (const std::shared_ptr<ui::View>& member : below) {
        member->setTranslatesAutoresizingMaskIntoConstraints(false);
        stack->addArrangedSubview(member);
    }
    host.addSubview(stack);

    // The side limits are inequalities, so they cap the stack's width without stretching it: in a
    // host 320 wide it may grow to 256.
    ui::LayoutConstraint::activate({
        picture->widthAnchor().constraintEqualToConstant(80),
        picture->heightAnchor().constraintEqualToConstant(80),
        stack->centerXAnchor().constraintEqualTo(host.centerXAnchor()),
        stack->centerYAnchor().constraintEqualTo(host.centerYAnchor()),
        stack->leadingAnchor().constraintGreaterThanOrEqualTo(host.leadingAnchor(), 32),
        stack->trailingAnchor().constraintLessThanOrEqualTo(host.trailingAnchor(), -32),
    });
    // A host placed only by its centre takes the stack's height; one given a height of its own
    // keeps it.
    auto top = stack->topAnchor().constraintGreaterThanOrEqualTo(host.topAnchor());
    auto bottom = stack->bottomAnchor().constraintLessThanOrEqualTo(host.bottomAnchor());
    // Just below required, so a host with a shorter fixed height keeps it and the stack overflows,
    // instead of the constraints conflicting.
    top->setPriority(999);
    bottom->setPriority(999);
    ui::LayoutConstraint::activate({top, bottom});
}

void PlaceholderStack::centreOver(ui::View& host, ui::View& area,
                                  std::initializer_list<std::shared_ptr<ui::View>> placeholders) {
    for (const std::shared_ptr<ui::View>& placeholder : placeholders) {
        placeholder->setTranslatesAutoresizingMaskIntoConstraints(false);
        host.addSubview(placeholder);
        // Centre and width follow different views: over a list 300 wide in a host 400 wide, the
        // placeholder is 320 wide and centred on the list.
        ui::LayoutConstraint::activate({
            placeholder->centerXAnchor().constraintEqualTo(area.centerXAnchor()),
            placeholder->centerYAnchor().constraintEqualTo(area.centerYAnchor()),
            placeholder->widthAnchor().constraintEqualTo(host.widthAnchor(), 0.8),
        });
    }
}
