#include "Views/Common/ScrollColumn.h"

#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/lists/ScrollView.h"

void pinScrollColumn(ui::View& root, const ui::LayoutYAxisAnchor& top, ui::ScrollView& scrollView, ui::View& content) {
    scrollView.setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(scrollView.shared_from_this());
    content.setTranslatesAutoresizingMaskIntoConstraints(false);
    scrollView.addSubview(content.shared_from_this());
    ui::LayoutConstraint::activate({
        scrollView.topAnchor().constraintEqualTo(top),
        scrollView.leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        scrollView.trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        scrollView.bottomAnchor().constraintEqualTo(root.bottomAnchor()),
        content.topAnchor().constraintEqualTo(scrollView.topAnchor()),
        content.leadingAnchor().constraintEqualTo(scrollView.leadingAnchor()),
        content.trailingAnchor().constraintEqualTo(scrollView.trailingAnchor()),
        content.bottomAnchor().constraintEqualTo(scrollView.bottomAnchor()),
        content.widthAnchor().constraintEqualTo(scrollView.widthAnchor()),
    });
}
