/*
 * Runs a user's profile page, a fixed header over a table of posts, from three separate reads: the
 * user, the follow state and the posts. Answers come back through the view model's callbacks:
 * onSuccess leads to showPage, which refreshes the header and the list, while onUpdate touches the
 * header alone. The table reads shownPosts, a copy that showPage takes, so its rows change only
 * when the list is told. The views must be built before the callbacks are attached, and the
 * callbacks attached before the first read starts.
 */
#include "Views/User/UserProfileViewController.h"

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "Navigation/Screens/Community.h"
#include "Services/Network/NetworkError.h"
#include "ViewModels/UserProfileViewModel.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/LiquidGlassView.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/User/UserPostTableViewCell.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/RefreshControl.h"

using UserProfile::UserPostTableViewCell;

// Only creates the objects. Whatever needs the root view or shared_from_this waits for
// viewDidLoad, because no shared pointer owns the controller while it is being constructed.
UserProfileViewController::UserProfileViewController(int64_t userId)
    : viewModel(std::make_unique<UserProfileViewModel>()),
      headerGlassView(std::make_shared<LiquidGlassView>(LiquidGlassView::Style::prominent)),
      tableView(std::make_shared<ui::TableView>(ui::TableViewStyle::Grouped)),
      userId(userId),
      avatarImageView(std::make_shared<ui::ImageView>()),
      nicknameLabel(std::make_shared<ui::Label>()),
      bioLabel(std::make_shared<ui::Label>()),
      statsStackView(std::make_shared<ui::StackView>()),
      followButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      refreshControl(std::make_shared<ui::RefreshControl>()),
      emptyStateView(std::make_shared<EmptyStateView>()),
      errorView(std::make_shared<ErrorView>()) {}

// Defined here because destroying the unique_ptr needs the complete UserProfileViewModel, which
// the header only declares.
UserProfileViewController::~UserProfileViewController() = default;

void UserProfileViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
    // Comes after setupUI, whose table and placeholders it hands to the list, and before the
    // reads, so that no answer can arrive without a handler.
    setupViewModel();
    viewModel->loadUserInfo(userId);
    viewModel->loadFollowState(userId);
    viewModel->loadUserPosts(userId);
}

// ---- Layout ------------------------------------------------------------------------------------

void UserProfileViewController::setupUI() {
    ui::View& root = *view();
    root.setBackgroundColor(AppColors::deepSpaceBlack());
    setTitle("用户资料");

    avatarImageView->setImage(ui::Image::systemName("person.circle.fill"));
    avatarImageView->setTintColor(AppColors::cyberCyan());
    avatarImageView->setBackgroundColor(AppColors::cardBackground());
    avatarImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    avatarImageView->setClipsToBounds(true);
    // Half of the 80-point side set in the constraints below, which makes the picture a circle.
    // Change the two together.
    avatarImageView->layer().setCornerRadius(40);
    nicknameLabel->setFont(AppFonts::title());
    nicknameLabel->setTextColor(AppColors::textPrimary());
    nicknameLabel->setTextAlignment(ui::TextAlignment::Center);
    nicknameLabel->setNumberOfLines(1);
    bioLabel->setFont(AppFonts::body());
    bioLabel->setTextColor(AppColors::textSecondary());
    bioLabel->setTextAlignment(ui::TextAlignment::Center);
    bioLabel->setNumberOfLines(2);
    statsStackView->setAxis(ui::LayoutAxis::Horizontal);
    statsStackView->setAlignment(ui::StackView::Alignment::Fill);
    statsStackView->setDistribution(ui::StackView::Distribution::FillEqually);
    statsStackView->setSpacing(12);
    // The order matters: createStatItem appends each value label to statValueLabels, and
    // updateHeader fills them by index as posts, followers, following. The dash stays until the
    // counts arrive.
    for (const char* label : {"帖子", "粉丝", "关注"}) statsStackView->addArrangedSubview(createStatItem(label, "-"));
    followButton->setTitle("+ 关注", ui::ControlState::Normal);
    // The button carries both titles from the start; updateHeader picks one by setting the
    // selected state.
    followButton->setTitle("已关注", ui::ControlState::Selected);
    followButton->setTitleColor(AppColors::cyberCyan());
    followButton->setTintColor(AppColors::cyberCyan());
    followButton->setBackgroundColor(AppColors::cyberCyan().withAlphaComponent(0.15));
    followButton->layer().setCornerRadius(8);
    // The button lives in this screen's view, so the screen outlives every tap on it.
    followButton->addAction([this](ui::Control&) { followTapped(); }, ui::ControlEvent::TouchUpInside);
    // Until the user and whether the user is followed are both known, nothing is offered.
    followButton->setHidden(true);

    headerGlassView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(headerGlassView);
    ui::View& header = *headerGlassView;
    for (const auto& item : std::initializer_list<std::shared_ptr<ui::View>>{avatarImageView, nicknameLabel, bioLabel,
                                                                             statsStackView, followButton}) {
        item->setTranslatesAutoresizingMaskIntoConstraints(false);
        header.addSubview(item);
    }

    tableView->setBackgroundColor(ui::Color::clear());
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // A row is as tall as its post's title and text need.
    tableView->setRowHeight(ui::TableView::automaticDimension);
    tableView->setEstimatedRowHeight(140);
    tableView->registerClass<UserPostTableViewCell>(UserPostTableViewCell::reuseIdentifier);
    // The controller must already be owned by a shared_ptr when its view loads, or
    // shared_from_this throws. The table gets weak pointers because the controller owns the table,
    // and strong ones would keep both alive for good.
    auto self = std::static_pointer_cast<UserProfileViewController>(shared_from_this());
    tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    tableView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(tableView);

    // The header is 280 points tall, taller only where its texts need it.
    auto usualHeight = header.heightAnchor().constraintEqualToConstant(280);
    // The low priority lets this height give way, while the required minimum of 280 below stops
    // the header from shrinking. The fixed distances, picture and button take 210 points, which
    // leaves 70 for name, bio and counts. If those need 113, the button's required bottom margin
    // pushes the header to 323.
    usualHeight->setPriority(250);
    // The follow button keeps its place in these constraints even while hidden, so the header does
    // not jump when the button appears.
    ui::LayoutConstraint::activate({
        usualHeight,
        header.topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor(), 8),
        header.leadingAnchor().constraintEqualTo(root.leadingAnchor(), 8),
        header.trailingAnchor().constraintEqualTo(root.trailingAnchor(), -8),
        header.heightAnchor().constraintGreaterThanOrEqualToConstant(280),
        avatarImageView->topAnchor().constraintEqualTo(header.topAnchor(), 24),
        avatarImageView->centerXAnchor().constraintEqualTo(header.centerXAnchor()),
        avatarImageView->widthAnchor().constraintEqualToConstant(80),
        avatarImageView->heightAnchor().constraintEqualToConstant(80),
        nicknameLabel->topAnchor().constraintEqualTo(avatarImageView->bottomAnchor(), 12),
        nicknameLabel->leadingAnchor().constraintEqualTo(header.leadingAnchor(), 16),
        nicknameLabel->trailingAnchor().constraintEqualTo(header.trailingAnchor(), -16),
        bioLabel->topAnchor().constraintEqualTo(nicknameLabel->bottomAnchor(), 6),
        bioLabel->leadingAnchor().constraintEqualTo(header.leadingAnchor(), 16),
        bioLabel->trailingAnchor().constraintEqualTo(header.trailingAnchor(), -16),
        statsStackView->topAnchor().constraintEqualTo(bioLabel->bottomAnchor(), 16),
        statsStackView->leadingAnchor().constraintEqualTo(header.leadingAnchor(), 16),
        statsStackView->trailingAnchor().constraintEqualTo(header.trailingAnchor(), -16),
        followButton->topAnchor().constraintEqualTo(statsStackView->bottomAnchor(), 16),
        followButton->centerXAnchor().constraintEqualTo(header.centerXAnchor()),
        followButton->widthAnchor().constraintEqualToConstant(120),
        followButton->heightAnchor().constraintEqualToConstant(36),
        followButton->bottomAnchor().constraintLessThanOrEqualTo(header.bottomAnchor(), -20),
        tableView->topAnchor().constraintEqualTo(header.bottomAnchor(), 8),
        tableView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        tableView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        tableView->bottomAnchor().constraintEqualTo(root.safeAreaLayoutGuide().bottomAnchor()),
    });

    emptyStateView->configure(ui::Image::systemName("doc.text"), "还没有发布过帖子");
    // Both placeholders start hidden because nothing is known of the posts yet; setupViewModel
    // hands them to the list.
    emptyStateView->setHidden(true);
    errorView->setHidden(true);
    PlaceholderStack::centreOver(root, *tableView, {emptyStateView, errorView});
}

// Returns a value above its caption and also records the value label in statValueLabels. Any
// further call would add a fourth label, and updateHeader fills the counts only when there are
// exactly three.
std::shared_ptr<ui::View> UserProfileViewController::createStatItem(const std::string& label,
                                                                    const std::string& value) {
    auto item = std::make_shared<ui::View>();
    auto valueLabel = std::make_shared<ui::Label>();
    valueLabel->setText(value);
    statValueLabels.push_back(valueLabel);
    valueLabel->setFont(AppFonts::title());
    valueLabel->setTextColor(AppColors::textPrimary());
    valueLabel->setTextAlignment(ui::TextAlignment::Center);
    // A ten-digit count shows whole, in a smaller size.
    valueLabel->setAdjustsFontSizeToFitWidth(true);
    // Half size is the floor: a 24-point font would shrink to 12 points and no further.
    valueLabel->setMinimumScaleFactor(0.5);
    auto nameLabel = std::make_shared<ui::Label>();
    nameLabel->setText(label);
    nameLabel->setFont(AppFonts::caption());
    nameLabel->setTextColor(AppColors::textTertiary());
    nameLabel->setTextAlignment(ui::TextAlignment::Center);
    valueLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    nameLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    item->addSubview(valueLabel);
    item->addSubview(nameLabel);
    ui::LayoutConstraint::activate({
        valueLabel->topAnchor().constraintEqualTo(item->topAnchor()),
        valueLabel->leadingAnchor().constraintEqualTo(item->leadingAnchor()),
        valueLabel->trailingAnchor().constraintEqualTo(item->trailingAnchor()),
        nameLabel->topAnchor().constraintEqualTo(valueLabel->bottomAnchor(), 4),
        nameLabel->leadingAnchor().constraintEqualTo(item->leadingAnchor()),
        nameLabel->trailingAnchor().constraintEqualTo(item->trailingAnchor()),
        nameLabel->bottomAnchor().constraintEqualTo(item->bottomAnchor()),
    });
    return item;
}

// ---- Data --------------------------------------------------------------------------------------

// Every answer ends the pull's spinner; a failure shows its message.
void UserProfileViewController::setupViewModel() {
    // The row count comes from shownPosts, as in numberOfRowsInSection, so the list and the table
    // agree even when the view model's posts have already changed.
    list.attach(
        *this, tableView, refreshControl,
        // The posts are neither empty nor failed before they answer: a failure of the user's read
        // meanwhile is said over them, not by a failure page the posts' answer takes away.
        {.rowCount = [this] { return shownPosts.size(); },
         .refresh = [this] { loadData(); },
         .rowsAnswered = [this] { return viewModel->postsAnswer != UserProfileViewModel::PostsAnswer::awaited; }},
        {.emptyView = emptyStateView, .errorView = errorView, .errorSaysWhy = true, .readAgainWhenShown = true});
    list.bind(*viewModel);
    // The lambda captures a bare this, so keep the whileAlive wrapper around it, here and in the
    // other callbacks.
    viewModel->onSuccess = whileAlive(*this, [this] { showPage(); });
    // The follow state and the counts it moves are the header's: the list and what stands in its
    // place (a failure said there) are left as they are.
    viewModel->onUpdate = whileAlive(*this, [this] { updateHeader(); });
}

// The header, and the posts as far as they are known: the user, the counts or the follow state
// answering first say nothing of the posts, which are neither empty nor failed until they answer.
void UserProfileViewController::showPage() {
    updateHeader();
    // Copied before the list is told anything, because the row count and the cells are read from
    // this copy. If the user answers first, the header fills while the posts are still awaited;
    // when ten posts arrive, this runs again and loaded finds ten rows.
    shownPosts = viewModel->userPosts;
    switch (viewModel->postsAnswer) {
    case UserProfileViewModel::PostsAnswer::awaited: list.showUnanswered(); break;
    case UserProfileViewModel::PostsAnswer::arrived: list.loaded(); break;
    // Reached when another read succeeds after the posts have failed. It must not go through
    // loaded, since those posts did not arrive.
    case UserProfileViewModel::PostsAnswer::failed: list.reload(); break;
    }
}

// Can run after any of the answers, in any order: each part is written only if its data is there,
// and otherwise keeps what it showed.
void UserProfileViewController::updateHeader() {
    if (const std::optional<UserItem>& user = viewModel->user) {
        // A nickname that is present wins even if it is empty; the username is used only when
        // there is none, and an empty text when both are missing.
        nicknameLabel->setText(user->nickname ? *user->nickname : user->username.value_or(""));
        bioLabel->setText(user->bio.value_or("这个人很懒，什么也没写"));
    }
    // The size check guards the indexing below. Counts of 12, 340 and 56 go to labels 0, 1 and 2
    // in that order.
    if (const std::optional<UserStatsItem>& stats = viewModel->stats; stats && statValueLabels.size() == 3) {
        const int64_t counts[] = {stats->postCount, stats->followerCount, stats->followingCount};
        for (std::size_t i = 0; i < 3; ++i) statValueLabels[i]->setText(std::to_string(counts[i]));
    }
    followButton->setSelected(viewModel->isFollowing.value_or(false));
    // Here !isFollowing asks whether the state is unknown, not whether it is false. A known false
    // shows the button with its follow title; an unknown state hides it, whatever the line above
    // selected.
    followButton->setHidden(!viewModel->user || !viewModel->isFollowing);
}

// The list's refresh action. It repeats the three reads of viewDidLoad, but passes true to
// loadUserPosts; keep the two sets in step when adding a read.
void UserProfileViewController::loadData() {
    viewModel->loadUserInfo(userId);
    viewModel->loadFollowState(userId);
    viewModel->loadUserPosts(userId, true);
}

void UserProfileViewController::followTapped() {
    // The view model sends one change at a time and ignores taps while one runs.
    viewModel->toggleFollow(userId, whileAlive(*this, [this](bool success) {
                                if (!success) return;
                                // The wording follows the state held when the answer arrives, not
                                // the one at the time of the tap: true gives the followed message,
                                // false the unfollowed one.
                                Toast::showSuccess(viewModel->isFollowing.value_or(false) ? "已关注" : "已取消关注",
                                                   *view());
                            }));
}

// ---- List --------------------------------------------------------------------------------------

int UserProfileViewController::numberOfRowsInSection(ui::TableView&, int) {
    // The section is ignored, so this count is right only while the table has a single section.
    return static_cast<int>(shownPosts.size());
}

std::shared_ptr<ui::TableViewCell> UserProfileViewController::cellForRowAt(ui::TableView& table,
                                                                           ui::IndexPath indexPath) {
    // The cast is unchecked. It holds because setupUI registers UserPostTableViewCell under this
    // same identifier.
    auto cell = std::static_pointer_cast<UserPostTableViewCell>(
        table.dequeueReusableCell(UserPostTableViewCell::reuseIdentifier, indexPath));
    // Without a post for the row the cell is returned unconfigured, since the table has to be
    // given a cell either way.
    if (const Post* post = ListBinding::row(shownPosts, indexPath.row)) cell->configure(*post);
    return cell;
}

void UserProfileViewController::didSelectRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    // Done before the checks, so the row does not stay selected when nothing can be opened.
    table.deselectRow(indexPath, true);
    const Post* post = ListBinding::row(shownPosts, indexPath.row);
    ui::NavigationController* navigation = navigationController();
    // The navigation controller is null when this screen is not inside a navigation stack; the tap
    // then does nothing more.
    if (!post || !navigation) return;
    auto detail = Screens::makePostDetail(*post);
    // Has to be set before the push, which is when the bar's visibility is decided.
    detail->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(std::move(detail), true);
}
