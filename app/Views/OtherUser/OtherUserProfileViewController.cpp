/*
 * Shows another user's profile in one scrolling column: a header, a tab control and a list of
 * posts. loadData fills the user and posts after a delay from the sample builders below, then
 * configures the header and reloads the table, which reads posts directly. The header's buttons
 * come back here as callbacks: following flips a local flag, while messaging asks the network
 * service for a conversation and opens the chat once it has an id. Reporting, chats and post
 * details are separate screens pushed on the navigation stack.
 */
#include "Views/OtherUser/OtherUserProfileViewController.h"

#include "Constants/AppColors.h"
#include "Models/ReportContentType.h"
#include "Navigation/Screens/Community.h"
#include "Navigation/Screens/Messages.h"
#include "Services/Endpoints/CommunityEndpoints.h"
#include "Services/Network/FailureWords.h"
#include "Views/Common/LoadingView.h"
#include "Views/Common/SegmentLook.h"
#include "Views/Common/Toast.h"
#include "Views/Common/ScrollColumn.h"
#include "Views/Common/WhileAlive.h"
#include "Views/OtherUser/OtherUserPostCell.h"
#include "Views/OtherUser/UserProfileHeaderView.h"
#include "platform/core/Date.h"
#include "platform/core/DispatchQueue.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/lists/ScrollView.h"

using OtherUserProfile::OtherUserPostCell;
using OtherUserProfile::UserProfileHeaderView;

namespace {

// Only the id comes from the caller. The clock is read once, so all the timestamps passed along
// are the same instant.
UserItem sampleUser(int64_t userId) {
    const core::Date now = core::Date::now();
    return UserItem(userId, "proplayer", std::nullopt, "职业电竞选手", std::nullopt,
                    "三年手游老玩家，主玩打野位置，梦想是有朝一日成为职业选手", "上海", "男", "2000-01-01",
                    std::nullopt, std::nullopt, now, "purple", 2500, 3, 1, now, now, std::nullopt, std::nullopt);
}

// The author goes into the post itself, since the post cell takes the name it shows from
// post.user.
Post samplePost(int64_t userId, const UserItem& author) {
    Post post;
    post.id = 1;
    post.userId = userId;
    post.title = "今天上分了吗？";
    post.content = "连胜5把，状态火热！";
    post.contentType = "text";
    post.status = 1;
    post.likeCount = 256;
    post.commentCount = 32;
    post.shareCount = 10;
    post.viewCount = 1000;
    post.createdAt = core::Date::now();
    post.user = author;
    return post;
}

} // namespace

// Builds the views without connecting them: the table's data source and delegate need
// shared_from_this, which works only after construction.
OtherUserProfileViewController::OtherUserProfileViewController(int64_t userId)
    : userId(userId),
      scrollView(std::make_shared<ui::ScrollView>()),
      contentView(std::make_shared<ui::View>()),
      headerView(std::make_shared<UserProfileHeaderView>()),
      segmentedControl(std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"帖子", "动态", "成就"})),
      postsTableView(std::make_shared<ui::TableView>()) {}

OtherUserProfileViewController::~OtherUserProfileViewController() = default;

void OtherUserProfileViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // The views are laid out and the header's callbacks set before loading starts, because the
    // load puts its spinner on the view and later fills the header and table.
    setupUI();
    setupHeaderActions();
    loadData();
}

// ---- Layout ------------------------------------------------------------------------------------

void OtherUserProfileViewController::setupUI() {
    view()->setBackgroundColor(AppColors::background());
    setTitle("个人主页");
    setupNavigationBar();
    setupScrollView();
    setupPostsTableView();
}

void OtherUserProfileViewController::setupNavigationBar() {
    // This controller's navigation item holds the button, so a handler that owned the controller
    // would form a cycle; the handler captures a plain this, wrapped in whileAlive.
    auto more = std::make_shared<ui::BarButtonItem>(ui::Image::systemName("ellipsis"), ui::BarButtonItem::Style::Plain,
                                                    whileAlive(*this, [this] { moreTapped(); }));
    more->setTintColor(AppColors::textPrimary());
    navigationItem().setRightBarButtonItem(more);
}

void OtherUserProfileViewController::setupScrollView() {
    ui::View& root = *view();
    pinScrollColumn(root, root.topAnchor(), *scrollView, *contentView);
    segmentedControl->setSelectedSegmentIndex(0);
    segmentedControl->setBackgroundColor(AppColors::surface());
    applySegmentLook(*segmentedControl, {.tint = AppColors::primaryDark(), .selectedText = ui::Color::white()});
    // Every tab lists the same posts.
    segmentedControl->addAction([this](ui::Control&) { postsTableView->reloadData(); }, ui::ControlEvent::ValueChanged);
    // The list type is spelled out because the three pointers have different types, from which a
    // bare braced list could not be deduced.
    for (const auto& item :
         std::initializer_list<std::shared_ptr<ui::View>>{headerView, segmentedControl, postsTableView}) {
        item->setTranslatesAutoresizingMaskIntoConstraints(false);
        contentView->addSubview(item);
    }
    ui::View& content = *contentView;
    // The chain from the header's top to the table's bottom fixes the column's height: the header
    // plus 16 + 36 + 16 + 400 + 20, or 488 points more than the header. Breaking a link would
    // leave the content without a definite height to scroll.
    ui::LayoutConstraint::activate({
        headerView->topAnchor().constraintEqualTo(content.topAnchor()),
        headerView->leadingAnchor().constraintEqualTo(content.leadingAnchor()),
        headerView->trailingAnchor().constraintEqualTo(content.trailingAnchor()),
        segmentedControl->topAnchor().constraintEqualTo(headerView->bottomAnchor(), 16),
        segmentedControl->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 16),
        segmentedControl->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -16),
        segmentedControl->heightAnchor().constraintEqualToConstant(36),
        postsTableView->topAnchor().constraintEqualTo(segmentedControl->bottomAnchor(), 16),
        postsTableView->leadingAnchor().constraintEqualTo(content.leadingAnchor()),
        postsTableView->trailingAnchor().constraintEqualTo(content.trailingAnchor()),
        postsTableView->heightAnchor().constraintEqualToConstant(400),
        postsTableView->bottomAnchor().constraintEqualTo(content.bottomAnchor(), -20),
    });
}

void OtherUserProfileViewController::setupPostsTableView() {
    postsTableView->setBackgroundColor(ui::Color::clear());
    postsTableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // The table sits inside the screen's scroll view; with its own scrolling on, the two would
    // compete for the same drag.
    postsTableView->setScrollEnabled(false);
    postsTableView->setEstimatedRowHeight(280);
    postsTableView->registerClass<OtherUserPostCell>(OtherUserPostCell::reuseIdentifier);
    // The controller owns the table, so the table gets weak pointers back to it. The cast is
    // needed because shared_from_this returns the base controller type.
    auto self = std::static_pointer_cast<OtherUserProfileViewController>(shared_from_this());
    postsTableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    postsTableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
}

void OtherUserProfileViewController::setupHeaderActions() {
    headerView->onFollowTapped = whileAlive(*this, [this] { toggleFollow(); });
    headerView->onMessageTapped = whileAlive(*this, [this] { sendMessage(); });
}

// ---- Actions -----------------------------------------------------------------------------------

void OtherUserProfileViewController::push(std::shared_ptr<ui::ViewController> screen) {
    // Outside a navigation controller there is no stack to push on, and the screen is simply
    // dropped.
    if (ui::NavigationController* navigation = navigationController())
        navigation->pushViewController(std::move(screen), true);
}

void OtherUserProfileViewController::moreTapped() {
    auto sheet = ui::AlertController::make(std::nullopt, std::nullopt, ui::AlertControllerStyle::ActionSheet);
    // Each handler runs after this method has returned, when the user picks an entry, hence the
    // whileAlive wrapper around the captured this. Cancel needs no handler.
    sheet->addAction(ui::AlertAction::make("举报", ui::AlertActionStyle::Destructive,
                                           whileAlive(*this, [this](ui::AlertAction&) { reportUser(); })));
    sheet->addAction(ui::AlertAction::make("拉黑", ui::AlertActionStyle::Destructive,
                                           whileAlive(*this, [this](ui::AlertAction&) { blockUser(); })));
    sheet->addAction(ui::AlertAction::make("取消", ui::AlertActionStyle::Cancel));
    present(sheet, true);
}

void OtherUserProfileViewController::toggleFollow() {
    // Flipped first, so that the header and the toast both speak of the new state: from false, the
    // tap gives true and "关注成功".
    isFollowing = !isFollowing;
    headerView->updateFollowState(isFollowing);
    Toast::showSuccess(isFollowing ? "关注成功" : "已取消关注", *view());
}

void OtherUserProfileViewController::sendMessage() {
    // The chat needs the real conversation with this user, never a made-up one.
    if (isOpeningChat) return;
    // Set before the request goes out, so a second tap while it is under way returns at the check
    // above and does not open the chat twice.
    isOpeningChat = true;
    // Taken at the tap and carried into the callback, so the chat is titled with what was known
    // then. Before loadData has set the user, or when there is no nickname, it is "用户".
    const std::string partnerName = user && user->nickname ? *user->nickname : "用户";
    LoadingView::show(*view());
    NetworkService::createOrGetConversation(
        userId, whileAlive(*this, [this, partnerName](Result<ConversationItem> result) {
            // The flag and the spinner are cleared before the result is looked at, so a failure
            // also leaves the button ready for another try.
            isOpeningChat = false;
            LoadingView::hide(*view());
            if (!result) {
                Toast::showError(messageAfter("无法打开私信: ", result.error()), *view());
                // Needed so that a failed result, which holds no conversation, is never
                // dereferenced below.
                return;
            }
            // The id comes from the service's answer, which ties the chat to an existing
            // conversation.
            push(Screens::makeChat(result->id, partnerName));
        }));
}

void OtherUserProfileViewController::reportUser() { push(Screens::makeReportContent(ReportContentType::user, userId)); }

void OtherUserProfileViewController::blockUser() { Toast::showInfo("已拉黑该用户", *view()); }

void OtherUserProfileViewController::loadData() {
    // Kept in a member so that the delayed block can stop and remove this same view.
    loadingView = LoadingView::show(*view());
    // Runs on the main queue because the block touches views. Until then posts is empty and the
    // table has no rows.
    core::DispatchQueue::main().asyncAfter(sampleDelay, whileAlive(*this, [this] {
                                               loadingView->stopLoading();
                                               loadingView->removeFromSuperview();
                                               user = sampleUser(userId);
                                               // The post takes the user set just above as its
                                               // author, so this order matters: user is empty
                                               // before that assignment.
                                               posts = {samplePost(userId, *user)};
                                               isFollowing = false;
                                               headerView->configure(*user, isFollowing);
                                               // Last, since the reload makes the table ask for
                                               // counts and cells, which come from the posts just
                                               // stored.
                                               postsTableView->reloadData();
                                           }));
}

// ---- List --------------------------------------------------------------------------------------

int OtherUserProfileViewController::numberOfRowsInSection(ui::TableView&, int) {
    // The selected tab plays no part in the count, in line with the tab action, which only
    // reloads.
    return static_cast<int>(posts.size());
}

std::shared_ptr<ui::TableViewCell> OtherUserProfileViewController::cellForRowAt(ui::TableView& table,
                                                                                ui::IndexPath indexPath) {
    auto cell = std::static_pointer_cast<OtherUserPostCell>(
        table.dequeueReusableCell(OtherUserPostCell::reuseIdentifier, indexPath));
    // The sign is checked before the cast, as -1 would become a huge unsigned number. With one
    // post, row 0 is configured and row 1 is not, though a cell is returned either way.
    if (indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < posts.size())
        cell->configure(posts[static_cast<std::size_t>(indexPath.row)]);
    return cell;
}

double OtherUserProfileViewController::heightForRowAt(ui::TableView&, ui::IndexPath) {
    // Each row takes its height from the constraint chain inside OtherUserPostCell; the estimate
    // of 280 serves only until a row is measured.
    return ui::TableView::automaticDimension;
}

void OtherUserProfileViewController::didSelectRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    table.deselectRow(indexPath, true);
    // The same bounds check as for cells: a row without a post is deselected and opens nothing.
    if (indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < posts.size())
        push(Screens::makePostDetail(posts[static_cast<std::size_t>(indexPath.row)]));
}
