/*
 * Draws one gift code as a rounded card in a table row. The constructor makes the views and
 * setupUI fixes their look and constraints once; configure then rewrites texts and visibility for
 * each gift, since a table hands the same cell to different rows. configure also stores the code
 * in currentCode, and a tap on the copy button passes that stored code to onCopyCode, which the
 * cell's owner sets. The cell does no copying itself.
 */
#include "Views/MyGifts/MyGiftCell.h"

#include <initializer_list>

#include "Constants/AppColors.h"
#include "Models/GiftPackModels.h"
#include "platform/core/DateFormatter.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/ConstraintMaker.h"

namespace MyGifts {

namespace {

// The values gift.status is compared with. MyGiftsViewController matches the same numbers against
// its segment index, so 0, 1 and 2 must stay in step with the order of its segments.
enum GiftCodeStatus : int64_t { unused = 0, used = 1, expired = 2 };

// Sets only font and colour; the text and the place in the card come later, from configure and
// setupUI.
std::shared_ptr<ui::Label> makeLabel(double size, ui::FontWeight weight, const ui::Color& color) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(ui::Font::systemFont(size, weight));
    label->setTextColor(color);
    return label;
}

} // namespace

// setupUI runs in the body because it works on the views that the initialiser list makes.
MyGiftCell::MyGiftCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      containerView(std::make_shared<ui::View>()),
      iconImageView(std::make_shared<ui::ImageView>()),
      nameLabel(makeLabel(16, ui::FontWeight::Semibold, AppColors::textPrimary())),
      gameLabel(makeLabel(12, ui::FontWeight::Regular, AppColors::textSecondary())),
      descLabel(makeLabel(12, ui::FontWeight::Regular, AppColors::textTertiary())),
      codeLabel(makeLabel(14, ui::FontWeight::Medium, AppColors::primary())),
      expireLabel(makeLabel(11, ui::FontWeight::Regular, AppColors::textTertiary())),
      copyButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      statusBadge(makeLabel(10, ui::FontWeight::Bold, AppColors::success())) {
    setupUI();
}

MyGiftCell::~MyGiftCell() = default;

// Views are added to the card before any constraint is made, because the constraints refer to the
// superview and to sibling views.
void MyGiftCell::setupUI() {
    // Cell and content view are clear so that only the card is seen, with the page's background in
    // the gaps around it.
    setBackgroundColor(ui::Color::clear());
    contentView().setBackgroundColor(ui::Color::clear());
    setSelectionStyle(SelectionStyle::None);
    containerView->setBackgroundColor(AppColors::surface());
    containerView->layer().setCornerRadius(12);
    iconImageView->setBackgroundColor(AppColors::surfaceVariant());
    iconImageView->layer().setCornerRadius(8);
    // Without clipping, a picture scaled to fill could spill past the 60 by 60 box and its rounded
    // corners.
    iconImageView->setClipsToBounds(true);
    iconImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    iconImageView->setImage(ui::Image::systemName("gift.fill"));
    iconImageView->setTintColor(AppColors::primary());
    copyButton->setTitle("复制");
    copyButton->setTitleColor(ui::Color::white());
    copyButton->titleLabel().setFont(ui::Font::systemFont(12, ui::FontWeight::Medium));
    copyButton->setBackgroundColor(AppColors::primaryDark());
    copyButton->layer().setCornerRadius(4);
    // The button lives and dies with this cell, so its action may hold it plainly.
    copyButton->addAction([this](ui::Control&) { copyTapped(); }, ui::ControlEvent::TouchUpInside);
    statusBadge->setTextAlignment(ui::TextAlignment::Center);
    statusBadge->layer().setCornerRadius(4);
    statusBadge->setClipsToBounds(true);
    expireLabel->setTextAlignment(ui::TextAlignment::Right);
    // The date is never squeezed: a long game name gives way to it.
    expireLabel->setContentCompressionResistancePriority(ui::ConstraintPriority::required, ui::LayoutAxis::Horizontal);

    contentView().addSubview(containerView);
    for (const std::shared_ptr<ui::View>& view : std::initializer_list<std::shared_ptr<ui::View>>{
             iconImageView, nameLabel, gameLabel, descLabel, codeLabel, expireLabel, copyButton, statusBadge})
        containerView->addSubview(view);

    // Two neighbouring cards stand 8 + 8 = 16 apart, and a row of 132 leaves a card 116 high.
    containerView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.bottom.equalToSuperview().inset(8);
        make.leading.trailing.equalToSuperview().inset(16);
    });
    iconImageView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.leading.equalToSuperview().offset(12);
        make.centerY.equalToSuperview();
        make.size.equalTo(core::Size{60, 60});
    });
    // With an inset of 12 and a height of 18 the badge ends at 30, so the expiry line starts at
    // 36.
    statusBadge->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.trailing.equalToSuperview().inset(12);
        make.size.equalTo(core::Size{40, 18});
    });
    // The expiry sits under the badge, where no other line runs.
    expireLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(statusBadge->snp().bottom).offset(6);
        make.trailing.equalToSuperview().offset(-12);
    });
    // The text column starts 12 + 60 + 12 = 84 from the card's left edge, and the lines below
    // align to this label.
    nameLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalToSuperview().offset(12);
        make.leading.equalTo(iconImageView->snp().trailing).offset(12);
        make.trailing.lessThanOrEqualTo(statusBadge->snp().leading).offset(-8);
    });
    gameLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(nameLabel->snp().bottom).offset(4);
        make.leading.equalTo(nameLabel->snp().leading);
        make.trailing.lessThanOrEqualTo(expireLabel->snp().leading).offset(-8);
    });
    descLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(gameLabel->snp().bottom).offset(4);
        make.leading.equalTo(nameLabel->snp().leading);
        // Clear of the copy button below it at its right, which a long line would run under.
        make.trailing.lessThanOrEqualTo(copyButton->snp().leading).offset(-8);
    });
    copyButton->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.trailing.bottom.equalToSuperview().inset(12);
        make.size.equalTo(core::Size{50, 28});
    });
    // Pinned to the card's bottom and not to the description, so the row height alone decides the
    // gap between them.
    codeLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.bottom.equalToSuperview().offset(-12);
        make.leading.equalTo(nameLabel->snp().leading);
        make.trailing.lessThanOrEqualTo(copyButton->snp().leading).offset(-8);
    });
}

// A missing game name or description is written as an empty text, so that a reused cell does not
// go on showing the former gift's.
void MyGiftCell::configure(const MyGiftItem& gift) {
    nameLabel->setText(gift.giftName);
    gameLabel->setText(gift.gameName.value_or(""));
    descLabel->setText(gift.description.value_or(""));
    codeLabel->setText("码: " + gift.code);
    // Kept apart from the label, which adds a prefix, so that copying yields the bare code.
    currentCode = gift.code;

    struct Look {
        const char* badge;
        ui::Color colour;
        bool showsCode;
    };
    std::optional<Look> look;
    switch (gift.status) {
    case unused: look = Look{"可用", AppColors::success(), true}; break;
    case used: look = Look{"已用", AppColors::textTertiary(), false}; break;
    case expired: look = Look{"过期", AppColors::danger(), false}; break;
    default: break; // shown in no segment; the card keeps its look
    }
    if (look) {
        statusBadge->setText(look->badge);
        statusBadge->setTextColor(look->colour);
        // The fill is the text colour at 20% opacity, so one colour per status is enough.
        statusBadge->setBackgroundColor(look->colour.withAlphaComponent(0.2));
        // Code line and button share one flag. An unused gift shows both again, undoing what an
        // earlier row may have hidden.
        codeLabel->setHidden(!look->showsCode);
        copyButton->setHidden(!look->showsCode);
    }

    if (gift.expireAt && gift.status == unused) {
        const core::DateFormatter formatter("有效期至MM-dd");
        expireLabel->setText(formatter.format(*gift.expireAt));
        expireLabel->setHidden(false);
    } else {
        // Needed on a reused cell, which may have shown a dated, unused gift before.
        expireLabel->setHidden(true);
    }
}

void MyGiftCell::copyTapped() {
    // Tested first because calling an empty std::function throws.
    if (onCopyCode) onCopyCode(currentCode);
}

} // namespace MyGifts
