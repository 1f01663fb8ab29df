/*
 * Builds a row for a match record from a round icon, four labels in a header line and below it,
 * and fills it with fixed sample text. The constructor creates the views and setupUI arranges them
 * once; configure then runs for each row and changes only texts and the result's colour. The row
 * number is its sole input, and it decides nothing but the result.
 */
#include "Views/Tools/RecordCell.h"

#include <vector>

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/StackView.h"

namespace Tools {

RecordCell::RecordCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      iconImageView(std::make_shared<ui::ImageView>()),
      gameLabel(std::make_shared<ui::Label>()),
      modeLabel(std::make_shared<ui::Label>()),
      resultLabel(std::make_shared<ui::Label>()),
      statsLabel(std::make_shared<ui::Label>()),
      timeLabel(std::make_shared<ui::Label>()) {
    // Runs in the body, after the initializer list, because setupUI dereferences the image view
    // and each label.
    setupUI();
}

RecordCell::~RecordCell() = default;

void RecordCell::setupUI() {
    setSelectionStyle(SelectionStyle::None);
    ui::View& content = contentView();

    // The radius of 20 is half the 40-point side fixed below, so the square is drawn as a circle;
    // clipping keeps an image inside it.
    iconImageView->setBackgroundColor(ui::Color::systemGray5());
    iconImageView->layer().setCornerRadius(20);
    iconImageView->setClipsToBounds(true);
    iconImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    gameLabel->setFont(AppFonts::subtitle());
    gameLabel->setTextColor(ui::Color::label());
    modeLabel->setFont(AppFonts::caption());
    modeLabel->setTextColor(ui::Color::secondaryLabel());
    resultLabel->setFont(AppFonts::subtitle());
    statsLabel->setFont(AppFonts::body());
    statsLabel->setTextColor(ui::Color::secondaryLabel());
    timeLabel->setFont(AppFonts::caption());
    timeLabel->setTextColor(ui::Color::tertiaryLabel());

    auto headerStack = std::make_shared<ui::StackView>(
        std::vector<std::shared_ptr<ui::View>>{iconImageView, gameLabel, modeLabel, resultLabel});
    headerStack->setAxis(ui::LayoutAxis::Horizontal);
    headerStack->setSpacing(12);
    headerStack->setAlignment(ui::StackView::Alignment::Center);
    auto stackView =
        std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{headerStack, statsLabel, timeLabel});
    stackView->setAxis(ui::LayoutAxis::Vertical);
    stackView->setSpacing(8);
    // Needed for the outer stack, which is placed by the constraints below. The header stack and
    // the labels are positioned by the stack that holds them.
    stackView->setTranslatesAutoresizingMaskIntoConstraints(false);
    content.addSubview(stackView);

    ui::LayoutConstraint::activate({
        iconImageView->widthAnchor().constraintEqualToConstant(40),
        iconImageView->heightAnchor().constraintEqualToConstant(40),
        stackView->topAnchor().constraintEqualTo(content.topAnchor(), 16),
        stackView->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 16),
        stackView->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -16),
        stackView->bottomAnchor().constraintEqualTo(content.bottomAnchor(), -16),
    });
}

void RecordCell::configure(int index) {
    gameLabel->setText("王者荣耀");
    modeLabel->setText("排位赛");
    // Rows 0 and 2 read "胜利", row 1 reads "失败". Text and colour both follow this flag, so a reused
    // cell cannot keep the colour of its previous row.
    const bool won = index % 2 == 0;
    resultLabel->setText(won ? "胜利" : "失败");
    resultLabel->setTextColor(won ? AppColors::success() : AppColors::danger());
    statsLabel->setText("15杀 5死 12助攻");
    timeLabel->setText("2小时前");
}

} // namespace Tools
