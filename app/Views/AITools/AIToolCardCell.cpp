/*
 * Builds the three views of a tool card once, in the constructor, and has
 * AIToolCatalogue::layOutCard stack them in the cell. After that, configure only changes their
 * contents, so a reused cell keeps its views and constraints.
 */
#include "Views/AITools/AIToolCardCell.h"

#include "Views/AITools/AIToolCatalogue.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"

AIToolCardCell::AIToolCardCell(Metrics metrics)
    : iconView(std::make_shared<ui::ImageView>()),
      nameLabel(std::make_shared<ui::Label>()),
      descLabel(std::make_shared<ui::Label>()) {
    iconView->setContentMode(ui::ContentMode::ScaleAspectFit);
    iconView->setTintColor(ui::Color::systemBlue());
    // The symbol gives way first where a narrow card wraps the description onto its second line.
    auto iconHeight = iconView->heightAnchor().constraintEqualToConstant(metrics.iconHeight);
    // At 700 this height yields to stricter constraints, such as the stack's pins to the card,
    // instead of conflicting with them.
    iconHeight->setPriority(700);
    iconHeight->setActive(true);
    nameLabel->setFont(ui::Font::systemFont(15, ui::FontWeight::Medium));
    descLabel->setFont(ui::Font::systemFont(12));
    descLabel->setTextColor(ui::Color::secondaryLabel());
    descLabel->setNumberOfLines(2);
    AIToolCatalogue::layOutCard(*this, {iconView, nameLabel, descLabel}, metrics.spacing,
                                ui::StackView::Alignment::Leading);
}

AIToolCardCell::~AIToolCardCell() = default;

// Overwrites the symbol and both texts on each call, so a reused cell shows nothing of its
// previous tool.
void AIToolCardCell::configure(const std::string& icon, const std::string& name, const std::string& description) {
    iconView->setImage(ui::Image::systemName(icon));
    nameLabel->setText(name);
    descLabel->setText(description);
}
