/*
 * Shows one event in a card with a cover block, texts and a join button. Fonts, the cover symbol
 * and constraints are set once at construction; `configure` then fills in the event, with its
 * status deciding the status text and colour, the button's title and whether it can be tapped. A
 * tap goes from the button through `joinButtonTapped` to `onJoin`, which carries no event.
 * `configure` does not touch `onJoin`, so whoever fills a reused cell must also set a callback
 * that knows the event now shown.
 */
#include "Views/Profile/ProfileEventCell.h"

#include <initializer_list>

#include "Constants/AppColors.h"
#include "Models/ActivityModels.h"
#include "Views/Common/CornerBadge.h"
#include "Views/Common/FigureFit.h"
#include "Views/Common/NeonButton.h"
#include "Views/Common/TechCardView.h"
#include "Views/Profile/EventStyle.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"

namespace EventCenter {

namespace {

// The button's title and its enabled state travel together, so that a status cannot get one
// without the other.
struct RowLook {
    const char* joinTitle;
    bool canJoin;
};

// An upcoming event leaves the switch for the final return, which also covers a value outside the
// enum. Booking and joining are both enabled and end in the same `onJoin`, so the two differ on
// this side by title alone.
RowLook rowLook(EventStatus status) {
    switch (status) {
    case EventStatus::ongoing: return {"立即参与", true};
    case EventStatus::ended: return {"已结束", false};
    case EventStatus::upcoming: break;
    }
    return {"预约报名", true};
}

// Makes a label that is ready for constraints. `lines` caps the wrapping, so with the default of 1
// a long text does not make the row's column taller.
std::shared_ptr<ui::Label> makeRowLabel(double size, ui::FontWeight weight, const ui::Color& color, int lines = 1) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(ui::Font::systemFont(size, weight));
    label->setTextColor(color);
    label->setNumberOfLines(lines);
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    return label;
}

} // namespace

// The colours given here are starting values: `configure` replaces the status label's with that of
// the event's status, while the title, description, participants and dates keep theirs.
ProfileEventCell::ProfileEventCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      cardView(std::make_shared<TechCardView>(TechCardView::Style::normal)),
      coverImageView(std::make_shared<ui::ImageView>()),
      hotBadge(std::make_shared<CornerBadge>(CornerBadge::Style::hot)),
      titleLabel(makeRowLabel(18, ui::FontWeight::Bold, AppColors::textPrimary(), 2)),
      typeLabel(makeRowLabel(12, ui::FontWeight::Medium, AppColors::cyberCyan())),
      descriptionLabel(makeRowLabel(13, ui::FontWeight::Regular, AppColors::textSecondary(), 2)),
      statusLabel(makeRowLabel(13, ui::FontWeight::Medium, AppColors::warning())),
      participantsLabel(makeRowLabel(12, ui::FontWeight::Regular, AppColors::textTertiary())),
      dateLabel(makeRowLabel(12, ui::FontWeight::Regular, AppColors::textTertiary())),
      joinButton(std::make_shared<NeonButton>(NeonButton::Style::primary)) {
    setupView();
}

ProfileEventCell::~ProfileEventCell() = default;

void ProfileEventCell::setupView() {
    setBackgroundColor(ui::Color::clear());
    contentView().setBackgroundColor(ui::Color::clear());
    setSelectionStyle(SelectionStyle::None);
    coverImageView->setBackgroundColor(AppColors::darkSurface());
    coverImageView->layer().setCornerRadius(8);
    coverImageView->setClipsToBounds(true);
    // The cover block holds the calendar symbol, so that it does not stand empty.
    coverImageView->setContentMode(ui::ContentMode::Center);
    // The symbol is drawn at size 40 and centred, so it is not stretched to the 120 by 156 block.
    // `configure` sets no image, so this symbol stays for each event the cell shows.
    coverImageView->setImage(ui::Image::systemName("calendar", 40));
    coverImageView->setTintColor(AppColors::textTertiary());
    EventStyle::styleTypeBadge(*typeLabel);
    joinButton->titleLabel().setFont(ui::Font::systemFont(14, ui::FontWeight::Medium));
    // The button lives and dies with this cell, so its action may hold it plainly.
    joinButton->addAction([this](ui::Control&) { joinButtonTapped(); }, ui::ControlEvent::TouchUpInside);
    // A start and an end leave the button its corner: the dates shrink a little first, then the end
    // takes a line of its own.
    fitFigure(*dateLabel);

    ui::View& content = contentView();
    cardView->setTranslatesAutoresizingMaskIntoConstraints(false);
    content.addSubview(cardView);
    for (const std::shared_ptr<ui::View>& view : std::initializer_list<std::shared_ptr<ui::View>>{
             coverImageView, hotBadge, titleLabel, typeLabel, descriptionLabel, statusLabel, participantsLabel,
             dateLabel, joinButton}) {
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        cardView->addSubview(view);
    }
    // A plain reference to shorten the constraints below; `cardView` keeps the ownership.
    ui::View& card = *cardView;
    // The card takes its height from the row, as nothing ties the cover or the texts to its
    // bottom. The cover needs 12 + 156 + 12 = 180, so with the outer gaps of 8 a row of 196 gives
    // it equal margins. The texts start at 12 + 120 + 12 = 144. In a table 375 wide the card is
    // 343, the button begins at 343 - 12 - 88 = 243, and the description ends at 235, which leaves
    // it 91.
    ui::LayoutConstraint::activate({
        card.topAnchor().constraintEqualTo(content.topAnchor(), 8),
        card.bottomAnchor().constraintEqualTo(content.bottomAnchor(), -8),
        card.leadingAnchor().constraintEqualTo(content.leadingAnchor(), 16),
        card.trailingAnchor().constraintEqualTo(content.trailingAnchor(), -16),
        coverImageView->topAnchor().constraintEqualTo(card.topAnchor(), 12),
        coverImageView->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 12),
        coverImageView->widthAnchor().constraintEqualToConstant(120),
        coverImageView->heightAnchor().constraintEqualToConstant(156),
        hotBadge->topAnchor().constraintEqualTo(card.topAnchor(), 12),
        hotBadge->trailingAnchor().constraintEqualTo(card.trailingAnchor(), -12),
        titleLabel->topAnchor().constraintEqualTo(card.topAnchor(), 12),
        titleLabel->leadingAnchor().constraintEqualTo(coverImageView->trailingAnchor(), 12),
        titleLabel->trailingAnchor().constraintLessThanOrEqualTo(hotBadge->leadingAnchor(), -8),
        // Inside the card whether or not the badge shows.
        titleLabel->trailingAnchor().constraintLessThanOrEqualTo(card.trailingAnchor(), -12),
        typeLabel->topAnchor().constraintEqualTo(titleLabel->bottomAnchor(), 8),
        typeLabel->leadingAnchor().constraintEqualTo(coverImageView->trailingAnchor(), 12),
        typeLabel->widthAnchor().constraintGreaterThanOrEqualToConstant(60),
        typeLabel->heightAnchor().constraintEqualToConstant(24),
        descriptionLabel->topAnchor().constraintEqualTo(typeLabel->bottomAnchor(), 8),
        descriptionLabel->leadingAnchor().constraintEqualTo(coverImageView->trailingAnchor(), 12),
        // Clear of the button in the card's corner, which a two-line title brings it down to.
        descriptionLabel->trailingAnchor().constraintEqualTo(joinButton->leadingAnchor(), -8),
        statusLabel->topAnchor().constraintEqualTo(descriptionLabel->bottomAnchor(), 12),
        statusLabel->leadingAnchor().constraintEqualTo(coverImageView->trailingAnchor(), 12),
        participantsLabel->topAnchor().constraintEqualTo(descriptionLabel->bottomAnchor(), 12),
        participantsLabel->leadingAnchor().constraintEqualTo(statusLabel->trailingAnchor(), 12),
        dateLabel->topAnchor().constraintEqualTo(statusLabel->bottomAnchor(), 6),
        dateLabel->leadingAnchor().constraintEqualTo(coverImageView->trailingAnchor(), 12),
        dateLabel->trailingAnchor().constraintLessThanOrEqualTo(joinButton->leadingAnchor(), -8),
        joinButton->bottomAnchor().constraintEqualTo(card.bottomAnchor(), -12),
        joinButton->trailingAnchor().constraintEqualTo(card.trailingAnchor(), -12),
        joinButton->widthAnchor().constraintEqualToConstant(88),
        joinButton->heightAnchor().constraintEqualToConstant(36),
    });
}

// Sets or clears what an event can change in the views, including the parts that may be missing,
// because a reused cell still shows the event before.
void ProfileEventCell::configure(const EventItem& event) {
    titleLabel->setText(event.title);
    typeLabel->setText(EventStyle::typeBadgeText(event));
    // A missing description becomes empty text, so the previous event's does not remain.
    descriptionLabel->setText(event.description.value_or(""));
    participantsLabel->setText(std::to_string(event.participants()) + "人参与");
    // Set in both directions: hiding without ever showing again would lose the badge for a hot
    // event in a reused cell.
    hotBadge->setHidden(!event.isHot());
    dateLabel->setText(EventStyle::dateRange(event, "MM-dd HH:mm"));
    // Read once, so that the label, its colour and the button all follow the same status.
    const EventStatus status = event.eventStatus();
    statusLabel->setText(displayText(status));
    statusLabel->setTextColor(EventStyle::statusColor(status));
    const RowLook look = rowLook(status);
    joinButton->setTitle(look.joinTitle);
    // Must be set to true as well as false, or a cell that showed an ended event would keep its
    // button dead for the next one. A disabled button sends no tap, so an ended event does not
    // reach `onJoin`.
    joinButton->setEnabled(look.canJoin);
}

// Checked at the tap, so a cell whose owner set no callback ignores it; calling an empty one would
// fail.
void ProfileEventCell::joinButtonTapped() {
    if (onJoin) onJoin();
}

} // namespace EventCenter
