/*
 * Lays out one event as a scrolling page with a join button fixed below it. The constructor takes
 * a copy of the event and creates the views; viewDidLoad then runs setupUI once, which builds the
 * tree, sets the constraints and fills in the texts. The helpers above the class turn a state into
 * its words and lists into bullet lines. An empty text matters here: it is the sign by which
 * setupUI leaves out a whole section.
 */
#include "Views/Profile/EventDetailViewController.h"

#include <string>
#include <utility>
#include <vector>

#include "Constants/AppColors.h"
#include "Views/Common/NeonButton.h"
#include "Views/Common/ScrollColumn.h"
#include "Views/Common/TechCardView.h"
#include "Views/Profile/EventStyle.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/ScrollView.h"

namespace {

// What the page says and allows for one state. The pointers refer to string literals, which last
// for the whole program, so the struct can be copied freely.
struct DetailStatusLook {
    const char* text;
    const char* joinTitle;
    bool canJoin;
};

// Leaves the switch for upcoming, so the last return also covers a value outside the three states.
// Without a default branch, a compiler can warn when a new state is added. For ended it gives "●
// 已结束", the title "活动已结束" and a button that cannot be pressed.
DetailStatusLook detailStatusLook(EventStatus status) {
    switch (status) {
    case EventStatus::ongoing: return {"● 进行中", "立即参与", true};
    case EventStatus::ended: return {"● 已结束", "活动已结束", false};
    case EventStatus::upcoming: break;
    }
    return {"● 即将开始", "预约报名", true};
}

// A line count of 0 sets no limit and is passed for the title and the section bodies, whose length
// depends on the event. Automatic constraints are turned off here, so each label needs its place
// in setupUI.
std::shared_ptr<ui::Label> makeDetailLabel(double size, ui::FontWeight weight, const ui::Color& color, int lines = 1) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(ui::Font::systemFont(size, weight));
    label->setTextColor(color);
    label->setNumberOfLines(lines);
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    return label;
}

// Each entry on a line of its own after a bullet.
std::string eventBulletLines(const std::vector<std::string>& entries) {
    // The line break goes before each entry but the first: {"A", "B"} becomes "• A", a break, "•
    // B", with none at the end. The bullet makes the text non-empty even after an empty entry. An
    // empty list gives an empty string, on which setupUI relies to hide the section.
    std::string text;
    for (const std::string& entry : entries) {
        if (!text.empty()) text += "\n";
        text += "• " + entry;
    }
    return text;
}

} // namespace

// The parameter has the same name as the member; the move takes from the parameter, and the
// constructor body would see that one too. The status label's colour is only a starting value,
// which setupUI replaces according to the state.
EventDetailViewController::EventDetailViewController(EventItem event)
    : event(std::move(event)),
      scrollView(std::make_shared<ui::ScrollView>()),
      contentView(std::make_shared<ui::View>()),
      coverImageView(std::make_shared<ui::ImageView>()),
      titleLabel(makeDetailLabel(22, ui::FontWeight::Bold, AppColors::textPrimary(), 0)),
      statusLabel(makeDetailLabel(14, ui::FontWeight::Medium, AppColors::warning())),
      typeLabel(makeDetailLabel(13, ui::FontWeight::Medium, AppColors::cyberCyan())),
      participantsLabel(makeDetailLabel(13, ui::FontWeight::Regular, AppColors::textSecondary())),
      dateLabel(makeDetailLabel(13, ui::FontWeight::Regular, AppColors::textSecondary())),
      descriptionTitleLabel(makeDetailLabel(18, ui::FontWeight::Bold, AppColors::textPrimary())),
      descriptionLabel(makeDetailLabel(15, ui::FontWeight::Regular, AppColors::textSecondary(), 0)),
      rulesTitleLabel(makeDetailLabel(18, ui::FontWeight::Bold, AppColors::textPrimary())),
      rulesLabel(makeDetailLabel(15, ui::FontWeight::Regular, AppColors::textSecondary(), 0)),
      rewardsTitleLabel(makeDetailLabel(18, ui::FontWeight::Bold, AppColors::textPrimary())),
      rewardsLabel(makeDetailLabel(15, ui::FontWeight::Regular, AppColors::textSecondary(), 0)),
      joinButton(std::make_shared<NeonButton>(NeonButton::Style::primary)) {}

EventDetailViewController::~EventDetailViewController() = default;

// One pass is enough, since nothing in this class changes the event after construction.
void EventDetailViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
}

void EventDetailViewController::setupUI() {
    ui::View& root = *view();
    root.setBackgroundColor(AppColors::deepSpaceBlack());
    setTitle(event.title);
    if (ui::NavigationController* navigation = navigationController())
        navigation->navigationBar().setTintColor(AppColors::navigationTint());

    scrollView->setShowsVerticalScrollIndicator(false);
    // The column's content hangs on contentView, while the join button goes straight into root.
    pinScrollColumn(root, root.safeAreaLayoutGuide().topAnchor(), *scrollView, *contentView);

    coverImageView->setBackgroundColor(AppColors::darkSurface());
    // The cover block holds the calendar symbol, so that it does not stand empty.
    coverImageView->setContentMode(ui::ContentMode::Center);
    coverImageView->setImage(ui::Image::systemName("calendar", 56));
    coverImageView->setTintColor(AppColors::textTertiary());
    coverImageView->setClipsToBounds(true);
    coverImageView->setTranslatesAutoresizingMaskIntoConstraints(false);
    auto infoCard = std::make_shared<TechCardView>(TechCardView::Style::normal);
    infoCard->setTranslatesAutoresizingMaskIntoConstraints(false);
    // Sets the badge's look only; its text follows further down and its height of 24 comes from
    // the constraints.
    EventStyle::styleTypeBadge(*typeLabel);
    for (const auto& label : {titleLabel, statusLabel, typeLabel, participantsLabel, dateLabel})
        infoCard->addSubview(label);
    descriptionTitleLabel->setText("活动介绍");
    rulesTitleLabel->setText("活动规则");
    rewardsTitleLabel->setText("活动奖励");
    contentView->addSubview(coverImageView);
    // Added after the cover so that it is drawn over it: the constraints let the card overlap the
    // cover's last 20 points, which puts its top at 200 - 20 = 180.
    contentView->addSubview(infoCard);
    // Each section is its title over its body; a section with nothing to show is left out, and the
    // stack closes up behind it.
    auto sections = std::make_shared<ui::StackView>();
    sections->setAxis(ui::LayoutAxis::Vertical);
    sections->setSpacing(24);
    sections->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The inner stacks are not kept in members. They are reached again below as the superview of
    // their body label, so a body must stay a direct child of its section.
    for (const auto& [title, body] :
         {std::pair{descriptionTitleLabel, descriptionLabel}, std::pair{rulesTitleLabel, rulesLabel},
          std::pair{rewardsTitleLabel, rewardsLabel}}) {
        auto section = std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{title, body});
        section->setAxis(ui::LayoutAxis::Vertical);
        section->setSpacing(12);
        // Leading alignment leaves each view its own width, which suits the short titles. The
        // bodies are therefore tied to the full width of the sections in the constraints below;
        // without that, long text would have no width to wrap at.
        section->setAlignment(ui::StackView::Alignment::Leading);
        sections->addArrangedSubview(section);
    }
    contentView->addSubview(sections);
    joinButton->titleLabel().setFont(ui::Font::systemFont(16, ui::FontWeight::Semibold));
    joinButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    // Belongs to root and not to the content, so it stays in place while the page scrolls.
    root.addSubview(joinButton);

    ui::View& content = *contentView;
    // From the cover's top to the sections' bottom the constraints form an unbroken vertical
    // chain, which gives the content its height and so the scroll range. The same holds inside the
    // card, from the title down to the date. The 100 left under the sections is more than the 48
    // of the button plus its margin of 16, so the end of the text can be scrolled clear of it. A
    // view added in between must be linked into the chain at both ends.
    ui::LayoutConstraint::activate({
        coverImageView->topAnchor().constraintEqualTo(content.topAnchor()),
        coverImageView->leadingAnchor().constraintEqualTo(content.leadingAnchor()),
        coverImageView->trailingAnchor().constraintEqualTo(content.trailingAnchor()),
        coverImageView->heightAnchor().constraintEqualToConstant(200),
        infoCard->topAnchor().constraintEqualTo(coverImageView->bottomAnchor(), -20),
        infoCard->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 16),
        infoCard->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -16),
        titleLabel->topAnchor().constraintEqualTo(infoCard->topAnchor(), 16),
        titleLabel->leadingAnchor().constraintEqualTo(infoCard->leadingAnchor(), 16),
        titleLabel->trailingAnchor().constraintEqualTo(infoCard->trailingAnchor(), -16),
        statusLabel->topAnchor().constraintEqualTo(titleLabel->bottomAnchor(), 12),
        statusLabel->leadingAnchor().constraintEqualTo(infoCard->leadingAnchor(), 16),
        typeLabel->topAnchor().constraintEqualTo(titleLabel->bottomAnchor(), 12),
        typeLabel->leadingAnchor().constraintEqualTo(statusLabel->trailingAnchor(), 8),
        typeLabel->heightAnchor().constraintEqualToConstant(24),
        participantsLabel->topAnchor().constraintEqualTo(statusLabel->bottomAnchor(), 8),
        participantsLabel->leadingAnchor().constraintEqualTo(infoCard->leadingAnchor(), 16),
        dateLabel->topAnchor().constraintEqualTo(participantsLabel->bottomAnchor(), 4),
        dateLabel->leadingAnchor().constraintEqualTo(infoCard->leadingAnchor(), 16),
        dateLabel->bottomAnchor().constraintEqualTo(infoCard->bottomAnchor(), -16),
        sections->topAnchor().constraintEqualTo(infoCard->bottomAnchor(), 24),
        sections->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 16),
        sections->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -16),
        sections->bottomAnchor().constraintEqualTo(content.bottomAnchor(), -100),
        descriptionLabel->widthAnchor().constraintEqualTo(sections->widthAnchor()),
        rulesLabel->widthAnchor().constraintEqualTo(sections->widthAnchor()),
        rewardsLabel->widthAnchor().constraintEqualTo(sections->widthAnchor()),
        joinButton->bottomAnchor().constraintEqualTo(root.safeAreaLayoutGuide().bottomAnchor(), -16),
        joinButton->leadingAnchor().constraintEqualTo(root.leadingAnchor(), 24),
        joinButton->trailingAnchor().constraintEqualTo(root.trailingAnchor(), -24),
        joinButton->heightAnchor().constraintEqualToConstant(48),
    });

    titleLabel->setText(event.title);
    typeLabel->setText(EventStyle::typeBadgeText(event));
    // A missing description becomes an empty text and is treated below like an empty list of rules
    // or rewards.
    descriptionLabel->setText(event.description.value_or(""));
    rulesLabel->setText(eventBulletLines(event.rules()));
    rewardsLabel->setText(eventBulletLines(event.rewards()));
    // Must come after the three texts are set, since it reads them back. Hiding the superview
    // takes the title away with the body; hiding the label alone would leave a heading over
    // nothing.
    for (const auto& body : {descriptionLabel, rulesLabel, rewardsLabel})
        body->superview()->setHidden(body->text().empty());
    participantsLabel->setText(std::to_string(event.participants()) + "人已参与");
    dateLabel->setText(EventStyle::dateRange(event, "yyyy年MM月dd日 HH:mm"));
    // The words come from the local table, the colour from EventStyle, which the event rows use as
    // well. Both are chosen by the same state and should be extended together.
    const DetailStatusLook look = detailStatusLook(event.eventStatus());
    statusLabel->setText(look.text);
    statusLabel->setTextColor(EventStyle::statusColor(event.eventStatus()));
    joinButton->setTitle(look.joinTitle);
    // The button stays visible for an ended event, but disabled, and its title gives the reason.
    joinButton->setEnabled(look.canJoin);
}
