/*
 * Builds one row of the team-up hall in code and fills it from a post. The constructor makes the
 * subviews, and setupUI styles, nests and constrains them once; configure then replaces only the
 * texts, the status colour and the button's visibility, so it can run again on the same row for
 * another post. A press on the join button leaves the row through onJoin, which is read at the
 * moment of the press.
 */
#include "Views/Team/TeamPostTableViewCell.h"

#include <initializer_list>
#include <utility>

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "Models/TeamUpModels.h"
#include "Views/Common/LiquidGlassView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"

namespace TeamHall {

TeamPostTableViewCell::TeamPostTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      containerGlassView(std::make_shared<LiquidGlassView>(LiquidGlassView::Style::prominent)),
      userNameLabel(std::make_shared<ui::Label>()),
      gameNameLabel(std::make_shared<ui::Label>()),
      titleLabel(std::make_shared<ui::Label>()),
      contentLabel(std::make_shared<ui::Label>()),
      memberCountLabel(std::make_shared<ui::Label>()),
      statusLabel(std::make_shared<ui::Label>()),
      likeCountLabel(std::make_shared<ui::Label>()),
      joinButton(std::make_shared<ui::Button>(ui::ButtonType::System)) {
    // Runs last because it dereferences the panel, the labels and the button without a check; the
    // initializer list has made them all by now.
    setupUI();
}

TeamPostTableViewCell::~TeamPostTableViewCell() = default;

void TeamPostTableViewCell::setupUI() {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // The cell and its content view are both cleared, since either one left opaque would hide what
    // lies behind the glass panel.
    setBackgroundColor(ui::Color::clear());
    ui::View& content = contentView();
    content.setBackgroundColor(ui::Color::clear());
    containerGlassView->setTranslatesAutoresizingMaskIntoConstraints(false);
    content.addSubview(containerGlassView);

    userNameLabel->setFont(AppFonts::subtitle());
    userNameLabel->setTextColor(AppColors::textPrimary());
    gameNameLabel->setFont(AppFonts::caption());
    gameNameLabel->setTextColor(AppColors::neonPurple());
    titleLabel->setFont(AppFonts::body());
    titleLabel->setTextColor(AppColors::textPrimary());
    // Two lines here and three for the description cap how far a long post can stretch the row.
    titleLabel->setNumberOfLines(2);
    contentLabel->setFont(AppFonts::caption());
    contentLabel->setTextColor(AppColors::textSecondary());
    contentLabel->setNumberOfLines(3);
    memberCountLabel->setFont(AppFonts::caption());
    memberCountLabel->setTextColor(AppColors::cyberCyan());
    statusLabel->setFont(AppFonts::caption());
    statusLabel->setTextAlignment(ui::TextAlignment::Right);
    statusLabel->setTextColor(AppColors::neonGreen());
    likeCountLabel->setFont(AppFonts::caption());
    likeCountLabel->setTextColor(AppColors::textTertiary());
    // The bottom line keeps its three parts apart: the state keeps its word, and a count too long
    // for its side is drawn smaller, whole.
    statusLabel->setContentCompressionResistancePriority(760, ui::LayoutAxis::Horizontal);
    // Shrinking needs a bounded width: constraints below stop these two labels 8 points short of
    // the status label. The scale factor is the floor, so the text may go down to half its font
    // size.
    for (const std::shared_ptr<ui::Label>& count : {memberCountLabel, likeCountLabel}) {
        count->setAdjustsFontSizeToFitWidth(true);
        count->setMinimumScaleFactor(0.5);
    }

    joinButton->setTitle("加入");
    joinButton->setTitleColor(AppColors::cyberCyan());
    joinButton->setTintColor(AppColors::cyberCyan());
    joinButton->setBackgroundColor(AppColors::cyberCyan().withAlphaComponent(0.15));
    joinButton->layer().setCornerRadius(8);
    // The button lives and dies with the row.
    joinButton->addAction(
        [this](ui::Control&) {
            // Calling an empty std::function throws std::bad_function_call, so a row without a
            // handler ignores the press. The member is looked up here and not copied into the
            // action, so a handler set or replaced later takes effect.
            if (onJoin) onJoin();
        },
        ui::ControlEvent::TouchUpInside);

    // The list's type is spelled out because labels and a button have different pointer types,
    // from which a bare braced list could not be deduced; each converts to a pointer to ui::View.
    for (const std::shared_ptr<ui::View>& member :
         std::initializer_list<std::shared_ptr<ui::View>>{userNameLabel, gameNameLabel, titleLabel, contentLabel,
                                                          memberCountLabel, statusLabel, likeCountLabel, joinButton}) {
        member->setTranslatesAutoresizingMaskIntoConstraints(false);
        containerGlassView->addSubview(member);
    }

    ui::View& box = *containerGlassView;
    // Short posts keep the row at its usual height; the bottom line keeps clear of the edge below.
    auto usualHeight = content.heightAnchor().constraintGreaterThanOrEqualToConstant(minimumHeight);
    // One short of the required 1000, so the minimum gives way to a height imposed on the content
    // view from outside instead of conflicting with it.
    usualHeight->setPriority(999);
    // Activated only after the views are nested, since constraints between two views need a common
    // ancestor. The vertical chain from the panel's top to its bottom sets the row's height:
    // margins, gaps and the 28-point button add up to 8+16+12+8+12+28+8+8 = 100, so name, title
    // and description together reach the minimum of 160 at 60 points, and taller text makes the
    // row grow. The gap under the button is a lower bound, which lets a short post leave its spare
    // height there.
    ui::LayoutConstraint::activate({
        usualHeight,
        box.topAnchor().constraintEqualTo(content.topAnchor(), 8),
        box.leadingAnchor().constraintEqualTo(content.leadingAnchor(), 8),
        box.trailingAnchor().constraintEqualTo(content.trailingAnchor(), -8),
        box.bottomAnchor().constraintEqualTo(content.bottomAnchor(), -8),

        userNameLabel->topAnchor().constraintEqualTo(box.topAnchor(), 16),
        userNameLabel->leadingAnchor().constraintEqualTo(box.leadingAnchor(), 16),
        userNameLabel->trailingAnchor().constraintLessThanOrEqualTo(gameNameLabel->leadingAnchor(), -8),
        gameNameLabel->topAnchor().constraintEqualTo(box.topAnchor(), 16),
        gameNameLabel->trailingAnchor().constraintEqualTo(box.trailingAnchor(), -16),

        titleLabel->topAnchor().constraintEqualTo(userNameLabel->bottomAnchor(), 12),
        titleLabel->leadingAnchor().constraintEqualTo(box.leadingAnchor(), 16),
        titleLabel->trailingAnchor().constraintEqualTo(box.trailingAnchor(), -16),
        contentLabel->topAnchor().constraintEqualTo(titleLabel->bottomAnchor(), 8),
        contentLabel->leadingAnchor().constraintEqualTo(box.leadingAnchor(), 16),
        contentLabel->trailingAnchor().constraintEqualTo(box.trailingAnchor(), -16),

        memberCountLabel->topAnchor().constraintEqualTo(contentLabel->bottomAnchor(), 12),
        memberCountLabel->leadingAnchor().constraintEqualTo(box.leadingAnchor(), 16),
        memberCountLabel->trailingAnchor().constraintLessThanOrEqualTo(statusLabel->leadingAnchor(), -8),
        statusLabel->topAnchor().constraintEqualTo(contentLabel->bottomAnchor(), 12),
        statusLabel->centerXAnchor().constraintEqualTo(box.centerXAnchor()),
        likeCountLabel->topAnchor().constraintEqualTo(contentLabel->bottomAnchor(), 12),
        likeCountLabel->trailingAnchor().constraintEqualTo(joinButton->leadingAnchor(), -12),
        likeCountLabel->leadingAnchor().constraintGreaterThanOrEqualTo(statusLabel->trailingAnchor(), 8),
        joinButton->topAnchor().constraintEqualTo(contentLabel->bottomAnchor(), 12),
        joinButton->trailingAnchor().constraintEqualTo(box.trailingAnchor(), -16),
        joinButton->widthAnchor().constraintEqualToConstant(60),
        joinButton->heightAnchor().constraintEqualToConstant(28),
        box.bottomAnchor().constraintGreaterThanOrEqualTo(joinButton->bottomAnchor(), 8),
    });
}

// onJoin is left alone here, so whoever fills the row for another post must set the handler for
// that post too. The status word is shown as given, while its colour and the button follow
// post.postStatus(), so the caller has to pass a word that agrees with it.
void TeamPostTableViewCell::configure(const TeamPostItem& post, const std::string& statusText) {
    // The fallback word covers only an absent name; one that is present but empty shows as an
    // empty label.
    userNameLabel->setText(post.userName.value_or("用户"));
    gameNameLabel->setText(post.gameName.value_or("游戏"));
    titleLabel->setText(post.title);
    contentLabel->setText(post.content);
    // 3 members with a limit of 5 read "3/5 人"; the two numbers are not compared, so a count above
    // the limit shows as it is.
    memberCountLabel->setText(std::to_string(post.currentMembers) + "/" + std::to_string(post.maxMembers) + " 人");
    statusLabel->setText(statusText);
    likeCountLabel->setText(std::to_string(post.likeCount) + " 赞");
    // Only a call still recruiting can be joined; a full one's state shows in purple, any other's in grey.
    const std::optional<TeamPostStatus> status = post.postStatus();
    // An empty optional equals neither value, so a post without a status gets the grey and, below,
    // no join button.
    statusLabel->setTextColor(status == TeamPostStatus::recruiting ? AppColors::neonGreen()
                              : status == TeamPostStatus::full     ? AppColors::neonPurple()
                                                                   : AppColors::textTertiary());
    // A hidden view keeps its constraints, so the like count stays in place and the bottom line
    // keeps its height without the button.
    joinButton->setHidden(status != TeamPostStatus::recruiting);
}

} // namespace TeamHall
