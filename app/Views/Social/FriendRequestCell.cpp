#include "Views/Social/FriendRequestCell.h"

#include "Constants/AppColors.h"
#include "Views/Social/FriendRequest.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/StackView.h"

namespace FriendRequests {

namespace {

std::shared_ptr<ui::Button> makeAnswerButton(const std::string& title) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::System);
    button->setTitle(title);
    button->layer().setCornerRadius(8);
    // Just below required, so that the row's stack folds a hidden button away without a conflict.
    button->snp().makeConstraints([](ui::ConstraintMaker& make) { make.width.equalTo(60).priority(999); });
    return button;
}

} // namespace

FriendRequestCell::FriendRequestCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      avatarImageView(std::make_shared<ui::ImageView>()),
      nameLabel(std::make_shared<ui::Label>()),
      rankLabel(std::make_shared<ui::Label>()),
      messageLabel(std::make_shared<ui::Label>()),
      acceptButton(makeAnswerButton("接受")),
      rejectButton(makeAnswerButton("拒绝")),
      stateLabel(std::make_shared<ui::Label>()) {
    setupViews();
}

FriendRequestCell::~FriendRequestCell() = default;

void FriendRequestCell::setupViews() {
    // The sender's face as a symbol: the row never opens with an empty space.
    avatarImageView->setImage(ui::Image::systemName("person.circle.fill"));
    // A darker grey on the light disc: system grey stands out at only 2.6:1 from it there.
    avatarImageView->setTintColor(ui::Color::dynamic(ui::Color::fromHex(0x636366), ui::Color::systemGray()));
    avatarImageView->setBackgroundColor(ui::Color::systemGray5());
    avatarImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    avatarImageView->layer().setCornerRadius(24);
    avatarImageView->setClipsToBounds(true);
    avatarImageView->snp().makeConstraints([](ui::ConstraintMaker& make) { make.size.equalTo(core::Size{48, 48}); });
    nameLabel->setFont(ui::Font::systemFont(16, ui::FontWeight::Medium));
    rankLabel->setFont(ui::Font::systemFont(12));
    rankLabel->setTextColor(ui::Color::systemBlue());
    messageLabel->setFont(ui::Font::systemFont(13));
    messageLabel->setTextColor(ui::Color::secondaryLabel());
    messageLabel->setNumberOfLines(2);
    // 200 pt where the row has room; on a narrow screen the texts give way to the buttons.
    messageLabel->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.width.lessThanOrEqualTo(200);
        make.width.equalTo(200).priority(ui::ConstraintPriority::low);
    });
    messageLabel->setContentCompressionResistancePriority(ui::ConstraintPriority::low, ui::LayoutAxis::Horizontal);
    nameLabel->setContentCompressionResistancePriority(ui::ConstraintPriority::low, ui::LayoutAxis::Horizontal);
    rankLabel->setContentCompressionResistancePriority(ui::ConstraintPriority::low, ui::LayoutAxis::Horizontal);

    acceptButton->setTitleColor(ui::Color::white());
    acceptButton->setBackgroundColor(AppColors::primaryDark());
    rejectButton->setBackgroundColor(ui::Color::systemGray5());
    // The plain text colour reads on the grey in either appearance; the tint is too faint on it.
    rejectButton->setTitleColor(ui::Color::label());

    auto labelStack =
        std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{nameLabel, rankLabel, messageLabel});
    labelStack->setAxis(ui::LayoutAxis::Vertical);
    labelStack->setSpacing(4);
    // The state of an answered request stands where its buttons stood, at the row's end.
    stateLabel->setFont(ui::Font::systemFont(13));
    stateLabel->setTextColor(ui::Color::secondaryLabel());
    stateLabel->setTextAlignment(ui::TextAlignment::Right);
    stateLabel->setContentCompressionResistancePriority(ui::ConstraintPriority::required, ui::LayoutAxis::Horizontal);
    stateLabel->setContentHuggingPriority(1, ui::LayoutAxis::Horizontal);
    stateLabel->setHidden(true);
    auto buttonStack =
        std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{acceptButton, rejectButton});
    buttonStack->setAxis(ui::LayoutAxis::Horizontal);
    buttonStack->setSpacing(8);
    auto rowStack = std::make_shared<ui::StackView>(
        std::vector<std::shared_ptr<ui::View>>{avatarImageView, labelStack, buttonStack, stateLabel});
    rowStack->setAxis(ui::LayoutAxis::Horizontal);
    rowStack->setSpacing(12);
    rowStack->setAlignment(ui::StackView::Alignment::Center);
    contentView().addSubview(rowStack);
    rowStack->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.equalToSuperview().offset(12);
        make.bottom.equalToSuperview().offset(-12);
        make.leading.equalToSuperview().offset(16);
        make.trailing.equalToSuperview().offset(-16);
    });

    // The buttons live inside the cell, so the cell outlives every tap on them.
    acceptButton->addAction([this](ui::Control&) { acceptTapped(); }, ui::ControlEvent::TouchUpInside);
    rejectButton->addAction([this](ui::Control&) { rejectTapped(); }, ui::ControlEvent::TouchUpInside);
}

void FriendRequestCell::configure(const FriendRequest& request, bool canAnswer) {
    nameLabel->setText(request.username);
    rankLabel->setText(request.rank.value_or(""));
    messageLabel->setText(request.message.value_or(""));
    const bool answerable = canAnswer && request.status == "pending";
    acceptButton->setHidden(!answerable);
    rejectButton->setHidden(!answerable);
    stateLabel->setText(answerable ? std::string() : stateText(request.status));
    stateLabel->setHidden(answerable);
}

std::string FriendRequestCell::stateText(const std::string& status) {
    if (status == "pending") return "等待对方回应";
    if (status == "accepted") return "已接受";
    if (status == "rejected") return "已拒绝";
    return "已处理";
}

void FriendRequestCell::acceptTapped() {
    if (onAccept) onAccept();
}

void FriendRequestCell::rejectTapped() {
    if (onReject) onReject();
}

} // namespace FriendRequests
