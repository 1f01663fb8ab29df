/*
 * Shows one hero entry as an icon box with title, type and description stacked beneath it. The
 * constructor builds and constrains the views once through setupUI; configure then picks the title
 * from a fixed table by index, while type and description are the same for every row.
 */
#include "Views/Tools/EncyclopediaCell.h"

#include <array>
#include <vector>

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/StackView.h"

namespace Tools {

namespace {

// The size is part of the type: a seventh name does not compile until the 6 is raised, and fewer
// names would leave null pointers at the end that configure still counts as known.
constexpr std::array<const char*, 6> heroNames{"亚瑟", "安琪拉", "韩信", "李白", "貂蝉", "诸葛亮"};

} // namespace

EncyclopediaCell::EncyclopediaCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      iconImageView(std::make_shared<ui::ImageView>()),
      titleLabel(std::make_shared<ui::Label>()),
      descriptionLabel(std::make_shared<ui::Label>()),
      typeLabel(std::make_shared<ui::Label>()) {
    setupUI();
}

EncyclopediaCell::~EncyclopediaCell() = default;

void EncyclopediaCell::setupUI() {
    setSelectionStyle(SelectionStyle::None);
    ui::View& content = contentView();

    iconImageView->setBackgroundColor(ui::Color::systemGray5());
    iconImageView->layer().setCornerRadius(8);
    // Scaling to fill can make a picture larger than the square; clipping cuts it at the rounded
    // edge.
    iconImageView->setClipsToBounds(true);
    iconImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    titleLabel->setFont(AppFonts::subtitle());
    titleLabel->setTextColor(ui::Color::label());
    typeLabel->setFont(AppFonts::caption());
    typeLabel->setTextColor(AppColors::primary());
    descriptionLabel->setFont(AppFonts::body());
    descriptionLabel->setTextColor(ui::Color::secondaryLabel());
    descriptionLabel->setNumberOfLines(2);

    // Leading-aligned, so the icon keeps its square.
    auto stackView = std::make_shared<ui::StackView>(
        std::vector<std::shared_ptr<ui::View>>{iconImageView, titleLabel, typeLabel, descriptionLabel});
    stackView->setAxis(ui::LayoutAxis::Vertical);
    stackView->setSpacing(8);
    stackView->setAlignment(ui::StackView::Alignment::Leading);
    stackView->setTranslatesAutoresizingMaskIntoConstraints(false);
    content.addSubview(stackView);

    // Top and bottom are both pinned, so the stack sets the row's height: the 60-point icon, three
    // gaps of 8 and two margins of 16 make 116 before any text.
    ui::LayoutConstraint::activate({
        iconImageView->widthAnchor().constraintEqualToConstant(60),
        iconImageView->heightAnchor().constraintEqualToConstant(60),
        stackView->topAnchor().constraintEqualTo(content.topAnchor(), 16),
        stackView->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 16),
        stackView->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -16),
        stackView->bottomAnchor().constraintEqualTo(content.bottomAnchor(), -16),
    });
}

// Indexes 0 to 5 pick a name; -1 or 6 gives an empty title, with description and type still set.
// The sign is tested first, so the casts see no negative value.
void EncyclopediaCell::configure(int index) {
    const bool known = index >= 0 && static_cast<std::size_t>(index) < heroNames.size();
    titleLabel->setText(known ? heroNames[static_cast<std::size_t>(index)] : "");
    descriptionLabel->setText("英雄技能介绍与使用攻略");
    typeLabel->setText("英雄");
}

} // namespace Tools
