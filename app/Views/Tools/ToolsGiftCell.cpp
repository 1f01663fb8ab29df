#include "Views/Tools/ToolsGiftCell.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "Models/GiftPackModels.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/StackView.h"

namespace Tools {

ToolsGiftCell::ToolsGiftCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      iconImageView(std::make_shared<ui::ImageView>()),
      titleLabel(std::make_shared<ui::Label>()),
      descriptionLabel(std::make_shared<ui::Label>()),
      countLabel(std::make_shared<ui::Label>()),
      claimButton(std::make_shared<ui::Button>(ui::ButtonType::System)) {
    setupUI();
}

ToolsGiftCell::~ToolsGiftCell() = default;

void ToolsGiftCell::setupUI() {
    setSelectionStyle(SelectionStyle::None);
    ui::View& content = contentView();

    iconImageView->setBackgroundColor(ui::Color::systemGray5());
    iconImageView->layer().setCornerRadius(12);
    iconImageView->setClipsToBounds(true);
    iconImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    titleLabel->setFont(AppFonts::subtitle());
    titleLabel->setTextColor(ui::Color::label());
    titleLabel->setNumberOfLines(1);
    descriptionLabel->setFont(AppFonts::body());
    descriptionLabel->setTextColor(ui::Color::secondaryLabel());
    descriptionLabel->setNumberOfLines(2);

    // Leading-aligned, so the icon keeps its square and the texts take the width they need.
    auto stackView = std::make_shared<ui::StackView>(
        std::vector<std::shared_ptr<ui::View>>{iconImageView, titleLabel, descriptionLabel});
    stackView->setAxis(ui::LayoutAxis::Vertical);
    stackView->setSpacing(8);
    stackView->setAlignment(ui::StackView::Alignment::Leading);

    countLabel->setFont(AppFonts::caption());
    countLabel->setTextColor(ui::Color::tertiaryLabel());

    claimButton->setTitle("领取");
    claimButton->titleLabel().setFont(AppFonts::subtitle());
    claimButton->setTitleColor(ui::Color::white());
    claimButton->setBackgroundColor(AppColors::primaryDark());
    claimButton->layer().setCornerRadius(8);
    // The button lives and dies with this cell, so its action may hold it plainly.
    claimButton->addAction([this](ui::Control&) { claimButtonTapped(); }, ui::ControlEvent::TouchUpInside);

    for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{stackView, countLabel, claimButton}) {
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        content.addSubview(view);
    }
    ui::LayoutConstraint::activate({
        iconImageView->widthAnchor().constraintEqualToConstant(80),
        iconImageView->heightAnchor().constraintEqualToConstant(80),
        stackView->topAnchor().constraintEqualTo(content.topAnchor(), 16),
        stackView->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 16),
        stackView->trailingAnchor().constraintLessThanOrEqualTo(content.trailingAnchor(), -16),
        countLabel->topAnchor().constraintEqualTo(stackView->bottomAnchor(), 8),
        countLabel->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 16),
        countLabel->trailingAnchor().constraintLessThanOrEqualTo(claimButton->leadingAnchor(), -8),
        countLabel->bottomAnchor().constraintEqualTo(content.bottomAnchor(), -16),
        claimButton->widthAnchor().constraintEqualToConstant(70),
        claimButton->heightAnchor().constraintEqualToConstant(36),
        claimButton->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -16),
        claimButton->centerYAnchor().constraintEqualTo(countLabel->centerYAnchor()),
    });
}

void ToolsGiftCell::configure(const GiftItem& gift) {
    titleLabel->setText(gift.name ? *gift.name : gift.title.value_or(""));
    descriptionLabel->setText(gift.description.value_or(""));
    // Counts from a reply can be anything: below 0 they count as 0, so what is left lies between 0
    // and the codes issued (and the difference cannot overflow). A count the pack does not carry is
    // not known, and neither is what is left: "--", not 0.
    const std::optional<int64_t> total =
        gift.totalCount ? std::optional<int64_t>(std::max<int64_t>(*gift.totalCount, 0)) : std::nullopt;
    const std::optional<int64_t> remaining =
        total && gift.usedCount
            ? std::optional<int64_t>(std::max<int64_t>(*total - std::max<int64_t>(*gift.usedCount, 0), 0))
            : std::nullopt;
    const auto countText = [](const std::optional<int64_t>& count) {
        return count ? std::to_string(*count) : std::string("--");
    };
    countLabel->setText("剩余: " + countText(remaining) + "/" + countText(total));
    // Only a pack known to have codes left offers its claim: none left says so, and a stock not
    // known is not offered as available beside its "--".
    const bool claimable = remaining && *remaining > 0;
    claimButton->setTitle(remaining == std::optional<int64_t>(0) ? "已领完" : "领取");
    claimButton->setEnabled(claimable);
    claimButton->setBackgroundColor(claimable ? AppColors::primaryDark() : AppColors::textDisabled());
}

void ToolsGiftCell::claimButtonTapped() {
    if (onClaim && claimButton->isEnabled()) onClaim();
}

} // namespace Tools
