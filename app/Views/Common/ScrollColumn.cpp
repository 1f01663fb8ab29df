/*
 * Lays out a vertically scrolling page by constraints alone. pinScrollColumn places the scroll
 * view in its root, then hands over to fillScrollColumn, which ties the content to all four edges
 * of the scroll view and fixes its width.
 */
#include "Views/Common/ScrollColumn.h"

#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/lists/ScrollView.h"

void fillScrollColumn(ui::ScrollView& scrollView, ui::View& content, const core::EdgeInsets& insets) {
    content.setTranslatesAutoresizingMaskIntoConstraints(false);
    // The content joins the scroll view before any constraint between them is activated, since
    // both ends need a common ancestor. shared_from_this requires a view already held by a shared
    // pointer.
    scrollView.addSubview(content.shared_from_this());
    // Right and bottom insets are negated because offsets grow rightwards and downwards. The width
    // is explicit so that nothing scrolls sideways: 320 wide with insets of 16 gives 320 - 32 =
    // 288.
    ui::LayoutConstraint::activate({
        content.topAnchor().constraintEqualTo(scrollView.topAnchor(), insets.top),
        content.leadingAnchor().constraintEqualTo(scrollView.leadingAnchor(), insets.left),
        content.trailingAnchor().constraintEqualTo(scrollView.trailingAnchor(), -insets.right),
        content.bottomAnchor().constraintEqualTo(scrollView.bottomAnchor(), -insets.bottom),
        content.widthAnchor().constraintEqualTo(scrollView.widthAnchor(), 1, -(insets.left + insets.right)),
    });
}

void pinScrollColumn(ui::View& root, const ui::LayoutYAxisAnchor& top, ui::ScrollView& scrollView, ui::View& content,
                     const core::EdgeInsets& insets) {
    scrollView.setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(scrollView.shared_from_this());
    ui::LayoutConstraint::activate({
        scrollView.topAnchor().constraintEqualTo(top),
        scrollView.leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        scrollView.trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        scrollView.bottomAnchor().constraintEqualTo(root.bottomAnchor()),
    });
    fillScrollColumn(scrollView, content, insets);
}
