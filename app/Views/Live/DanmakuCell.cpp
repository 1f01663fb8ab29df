/*
 * Lays out one line of chat as two labels side by side in a half-transparent bubble. The
 * constructor builds and constrains the views, and `configure` then only replaces the two texts.
 * The constraints let the texts decide both the width of the bubble and the height of the row.
 */
#include "Views/Live/DanmakuCell.h"

#include "Constants/AppColors.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/ConstraintMaker.h"

namespace LiveRoomDetail {

DanmakuCell::DanmakuCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      containerView(std::make_shared<ui::View>()),
      usernameLabel(std::make_shared<ui::Label>()),
      contentLabel(std::make_shared<ui::Label>()) {
    setupUI();
}

DanmakuCell::~DanmakuCell() = default;

void DanmakuCell::setupUI() {
    // The cell and its content view are both clear, so that what lies behind the list shows around
    // the bubble and, at half strength, through it.
    setBackgroundColor(ui::Color::clear());
    contentView().setBackgroundColor(ui::Color::clear());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);

    containerView->setBackgroundColor(AppColors::surface().withAlphaComponent(0.5));
    containerView->layer().setCornerRadius(8);
    contentView().addSubview(containerView);

    usernameLabel->setFont(ui::Font::systemFont(12, ui::FontWeight::Semibold));
    usernameLabel->setTextColor(AppColors::primary());
    containerView->addSubview(usernameLabel);

    contentLabel->setFont(ui::Font::systemFont(13));
    contentLabel->setTextColor(AppColors::textPrimary());
    contentLabel->setNumberOfLines(1);
    containerView->addSubview(contentLabel);

    // The trailing edge is only bounded, so the bubble shrinks to its labels: 10, the name, 6, the
    // words and 10. In a row 375 wide it can reach 375 - 32 = 343.
    containerView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.equalToSuperview().offset(2);
        make.leading.equalToSuperview().offset(16);
        make.bottom.equalToSuperview().offset(-2);
        make.trailing.lessThanOrEqualToSuperview().offset(-16);
    });
    usernameLabel->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.leading.equalToSuperview().offset(10);
        make.top.equalToSuperview().offset(6);
    });
    // Only this label is pinned at both top and bottom, so it sets the row's height: 2 + 6 + text
    // + 6 + 2, or the text plus 16.
    contentLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(usernameLabel->snp().trailing).offset(6);
        make.trailing.equalToSuperview().offset(-10);
        make.top.equalToSuperview().offset(6);
        make.bottom.equalToSuperview().offset(-6);
    });
}

void DanmakuCell::configure(const LiveDanmakuItem& item) {
    // The colon belongs to the name's label and so takes its colour and weight.
    usernameLabel->setText(item.username + ":");
    contentLabel->setText(item.content);
}

} // namespace LiveRoomDetail
