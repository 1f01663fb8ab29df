/*
 * Drives a screen that shows one topic's record in a header card above a table of its posts.
 * Loading the view builds the hierarchy, binds the table to the list helper and then sends two
 * reads, one for the record and one for the posts, whose handlers fill the fields that the drawing
 * code reads. The posts vector is shared: the row count and the cells come from it, the posts read
 * replaces it, and the record's reply may fill it while it is empty. A follow tap goes out as a
 * write, and its answer updates the follow state, the button and the count.
 */
#include "Views/Topic/TopicDetailViewController.h"

#include <algorithm>

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "Constants/EmptyStateStrings.h"
#include "Constants/ToastMessages.h"
#include "Navigation/Screens/Community.h"
#include "Services/Endpoints/EngagementEndpoints.h"
#include "Services/Network/NetworkError.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Topic/PostListCell.h"
#include "platform/core/Text.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/images/ImageFetcher.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/views/Window.h"

using TopicDetail::PostListCell;

namespace {

// Side of the icon in points, used both for its constraints and for the size asked of the image
// fetcher. The corner radius of 32 set in setupHeader is half of it, so the two have to change
// together.
constexpr double topicIconSize = 64;

// Turning the autoresizing mask off here lets the labels be placed by constraints alone; left on,
// the mask would add constraints that clash with the ones activated later.
std::shared_ptr<ui::Label> makeLabel(const ui::Font& font, const ui::Color& color) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(font);
    label->setTextColor(color);
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    return label;
}

} // namespace

// Every view is made here, before any setup runs, so the setup methods and the reply handlers can
// use the pointers without a null check.
TopicDetailViewController::TopicDetailViewController(int64_t topicId)
    : topicId(topicId),
      headerCardView(std::make_shared<ui::View>()),
      iconImageView(std::make_shared<ui::ImageView>()),
      nameLabel(makeLabel(AppFonts::subtitle(), AppColors::textPrimary())),
      descriptionLabel(makeLabel(AppFonts::body(), AppColors::textSecondary())),
      postCountLabel(makeLabel(AppFonts::caption(), AppColors::textTertiary())),
      followerCountLabel(makeLabel(AppFonts::caption(), AppColors::textTertiary())),
      followButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      sectionTitleLabel(makeLabel(AppFonts::subtitle(), AppColors::textPrimary())),
      tableView(std::make_shared<ui::TableView>()),
      emptyStateView(std::make_shared<EmptyStateView>()),
      errorView(std::make_shared<ErrorView>()),
      refreshControl(std::make_shared<ui::RefreshControl>()) {}

// The fetch is null until a record with an icon address that parses has come, hence the test.
// Cancelling drops a download whose picture no longer has a screen to go to.
TopicDetailViewController::~TopicDetailViewController() {
    if (iconFetch) iconFetch->cancel();
}

// The order matters: setupUI attaches the list helper, and loadData then asks that helper for its
// reply handlers.
void TopicDetailViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
    loadData();
}

// ---- Layout ------------------------------------------------------------------------------------

void TopicDetailViewController::setupUI() {
    ui::View& root = *view();
    root.setBackgroundColor(AppColors::background());
    // A general title for the time before the record arrives; applyTopicDetail puts the topic's
    // name in its place.
    setTitle("话题详情");
    // Without a navigation controller there is no bar to style and the step is skipped. The bar's
    // current attributes are read first and only the colour is changed, so a font or other
    // attribute set elsewhere is kept.
    if (auto* navigation = navigationController()) {
        ui::TextAttributes title = navigation->navigationBar().titleTextAttributes();
        title.foregroundColor = AppColors::textPrimary();
        navigation->navigationBar().setTitleTextAttributes(title);
    }
    // These have to run before the constraints below, which tie the views to one another and so
    // need them under a common ancestor. The order also sets the stacking: the empty state is
    // added after the table and lies above it.
    setupHeader();
    setupSectionTitle();
    setupTableView();
    setupEmptyState();

    // The vertical chain runs from the safe area through the card and the section title to the
    // table, which takes the height that is left. The card gets no height here: its own content
    // sets it, through the constraints in setupHeader.
    ui::LayoutConstraint::activate({
        headerCardView->topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor(), 12),
        headerCardView->leadingAnchor().constraintEqualTo(root.leadingAnchor(), 16),
        headerCardView->trailingAnchor().constraintEqualTo(root.trailingAnchor(), -16),
        sectionTitleLabel->topAnchor().constraintEqualTo(headerCardView->bottomAnchor(), 20),
        sectionTitleLabel->leadingAnchor().constraintEqualTo(root.leadingAnchor(), 16),
        sectionTitleLabel->trailingAnchor().constraintEqualTo(root.trailingAnchor(), -16),
        tableView->topAnchor().constraintEqualTo(sectionTitleLabel->bottomAnchor(), 8),
        tableView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        tableView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        tableView->bottomAnchor().constraintEqualTo(root.bottomAnchor()),
        // The placeholder covers the table's place and centres its content there, 32 points from
        // the sides; sized so, its retry button lies inside it and takes taps.
        emptyStateView->topAnchor().constraintEqualTo(tableView->topAnchor()),
        emptyStateView->bottomAnchor().constraintEqualTo(tableView->bottomAnchor()),
        emptyStateView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        emptyStateView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
    });
    // The error view has no constraints of its own in this method; it is handed to the helper
    // together with the root and the table, which must already be in the tree.
    PlaceholderStack::centreOver(root, *tableView, {errorView});
}

// Until a record arrives the labels are empty, the icon shows its symbol and the follow button is
// hidden: whether the topic is followed is not known yet.
void TopicDetailViewController::setupHeader() {
    headerCardView->setBackgroundColor(AppColors::surface());
    headerCardView->layer().setCornerRadius(16);
    headerCardView->layer().setBorderWidth(1);
    headerCardView->layer().setBorderColor(AppColors::border());
    headerCardView->setClipsToBounds(true);
    headerCardView->setTranslatesAutoresizingMaskIntoConstraints(false);
    view()->addSubview(headerCardView);

    // On a square of 64 points a radius of 32 with clipping gives a disc. Aspect fill crops a
    // picture that is not square instead of stretching it: one of 128 by 64 is drawn at that size
    // and loses 32 points on each side.
    iconImageView->layer().setCornerRadius(32);
    iconImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    iconImageView->setClipsToBounds(true);
    iconImageView->setBackgroundColor(AppColors::surfaceVariant());
    iconImageView->setTintColor(AppColors::textTertiary());
    iconImageView->setImage(ui::Image::systemName("number.square"));
    iconImageView->setTranslatesAutoresizingMaskIntoConstraints(false);

    // The name shares its row with the button and is held to one line. Zero lines means no limit,
    // so a long description grows and pushes the counts and the card's lower edge down.
    nameLabel->setNumberOfLines(1);
    descriptionLabel->setNumberOfLines(0);

    followButton->titleLabel().setFont(AppFonts::caption());
    // Half of the height of 32 fixed below, which makes both ends of the button half circles.
    followButton->layer().setCornerRadius(16);
    followButton->layer().setBorderWidth(1);
    // The button has no width constraint: its width follows from the title and these insets, and
    // changes when updateFollowButton switches the title.
    followButton->setContentEdgeInsets({8, 20, 8, 20});
    followButton->setAccessibilityIdentifier("topicDetail.follow");
    followButton->setHidden(true);
    followButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The target is passed weakly and the handler captures a plain pointer, so the button, which
    // this controller owns, does not keep the controller alive in a cycle.
    followButton->addTarget(
        weak_from_this(), [this](ui::Control&) { followButtonTapped(); }, ui::ControlEvent::TouchUpInside);

    // The list's type is written out because the pointers have different element types, from which
    // a bare braced list could not be deduced. The loop has to come before the constraints below,
    // which tie these views to the card.
    for (const std::shared_ptr<ui::View>& member : std::initializer_list<std::shared_ptr<ui::View>>{
             iconImageView, nameLabel, followButton, descriptionLabel, postCountLabel, followerCountLabel})
        headerCardView->addSubview(member);

    // The left column runs unbroken from the card's top to its bottom and so gives the card its
    // height: 16 + 64 + 12 + description + 12 + counts + 16, which is 120 points plus the heights
    // of the two labels. Without the last bottom constraint the card would have no height of its
    // own. The name is held between the icon and the button, so a long one is cut short and does
    // not run under the button.
    ui::LayoutConstraint::activate({
        iconImageView->topAnchor().constraintEqualTo(headerCardView->topAnchor(), 16),
        iconImageView->leadingAnchor().constraintEqualTo(headerCardView->leadingAnchor(), 16),
        iconImageView->widthAnchor().constraintEqualToConstant(topicIconSize),
        iconImageView->heightAnchor().constraintEqualToConstant(topicIconSize),
        nameLabel->topAnchor().constraintEqualTo(headerCardView->topAnchor(), 20),
        nameLabel->leadingAnchor().constraintEqualTo(iconImageView->trailingAnchor(), 12),
        nameLabel->trailingAnchor().constraintEqualTo(followButton->leadingAnchor(), -12),
        followButton->topAnchor().constraintEqualTo(headerCardView->topAnchor(), 18),
        followButton->trailingAnchor().constraintEqualTo(headerCardView->trailingAnchor(), -16),
        followButton->heightAnchor().constraintEqualToConstant(32),
        descriptionLabel->topAnchor().constraintEqualTo(iconImageView->bottomAnchor(), 12),
        descriptionLabel->leadingAnchor().constraintEqualTo(headerCardView->leadingAnchor(), 16),
        descriptionLabel->trailingAnchor().constraintEqualTo(headerCardView->trailingAnchor(), -16),
        postCountLabel->topAnchor().constraintEqualTo(descriptionLabel->bottomAnchor(), 12),
        postCountLabel->leadingAnchor().constraintEqualTo(headerCardView->leadingAnchor(), 16),
        postCountLabel->bottomAnchor().constraintEqualTo(headerCardView->bottomAnchor(), -16),
        followerCountLabel->centerYAnchor().constraintEqualTo(postCountLabel->centerYAnchor()),
        followerCountLabel->leadingAnchor().constraintEqualTo(postCountLabel->trailingAnchor(), 16),
    });
}

// Only the text and the parent are set here; the position is left to setupUI, because it links the
// card above to the table below.
void TopicDetailViewController::setupSectionTitle() {
    sectionTitleLabel->setText("热门帖子");
    view()->addSubview(sectionTitleLabel);
}

void TopicDetailViewController::setupTableView() {
    // This needs the controller to be owned by a shared pointer already, so it cannot move to the
    // constructor. The table gets weak pointers made from it, since the controller owns the table
    // and a strong one would form a cycle.
    auto self = std::static_pointer_cast<TopicDetailViewController>(shared_from_this());
    tableView->setBackgroundColor(ui::Color::clear());
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    // Each row takes its height from its cell's own constraints; the 92 serves only as an estimate
    // for rows not yet measured.
    tableView->setRowHeight(ui::TableView::automaticDimension);
    tableView->setEstimatedRowHeight(92);
    // cellForRowAt dequeues by this same identifier and casts the result to this class without a
    // check, so the two places must stay in step.
    tableView->registerClass<PostListCell>(PostListCell::reuseIdentifier);
    tableView->setAccessibilityIdentifier("topicDetail.posts");
    tableView->setTranslatesAutoresizingMaskIntoConstraints(false);
    view()->addSubview(tableView);

    // The control is only tinted here; setupEmptyState hands it to the list helper along with the
    // table.
    refreshControl->setTintColor(AppColors::primary());
}

// While a placeholder shows, the table and its pull are hidden: its button loads again. An empty
// list only says so (its button refreshes); posts that could not be had say that, with the retry.
void TopicDetailViewController::setupEmptyState() {
    emptyStateView->configure(ui::Image::systemName("doc.text"), EmptyStateStrings::noHotPosts, std::nullopt, true,
                              "刷新");
    emptyStateView->action = whileAlive(*this, [this] { refreshData(); });
    // Hidden at the start, so the screen does not say there are no posts before a reply has come.
    emptyStateView->setHidden(true);
    emptyStateView->setTranslatesAutoresizingMaskIntoConstraints(false);
    view()->addSubview(emptyStateView);
    errorView->configure(EmptyStateStrings::loadingFailed);

    // Attached last, when the table and both placeholders are set up, and before loadData uses the
    // helper. The row count is given as a callback, so it reads the current size of the vector
    // after each replacement. The failure toast is switched off because the handlers in loadData
    // raise their own.
    list.attach(*this, tableView, refreshControl,
                {.rowCount = [this] { return posts.size(); }, .refresh = [this] { refreshData(); }},
                {.emptyView = emptyStateView,
                 .errorView = errorView,
                 .loadingOverlay = true,
                 .failureToast = false,
                 .readAgainWhenShown = true});
}

// ---- Loading -----------------------------------------------------------------------------------

// The topic and its posts are two reads: each answer shows as it comes (the list reloads from the
// posts the screen holds), and a failure keeps what was shown. Each says in a toast which load
// failed, but for a quiet read (the screen shown again), which says nothing.
void TopicDetailViewController::loadData() {
    NetworkService::getTopicDetail(topicId, list.read(
                                                ScreenReads::pageChannel,
                                                [this](TopicDetailItem detail) {
                                                    // A copy is kept because a later follow changes the
                                                    // follower count in it, and because its presence
                                                    // tells the failure handler that a record has been
                                                    // shown.
                                                    topicDetail = detail;
                                                    // This has to be set before applyTopicDetail, which
                                                    // calls updateFollowButton, and that reads this
                                                    // field and not the record.
                                                    isFollowing = detail.isFollowing;
                                                    applyTopicDetail(detail, posts);
                                                },
                                                [this](const NetworkError& error, bool quiet) {
                                                    if (!quiet) list.toastFailure(error.localizedDescription());
                                                    // The stored record is empty only until the first
                                                    // success, so this text fills a blank name and does
                                                    // not replace one already shown. It is set for a
                                                    // quiet read too.
                                                    if (!topicDetail) nameLabel->setText("话题加载失败");
                                                }));
    // Only page 1 is asked for, with 20 posts to a page. The reply replaces the whole vector,
    // including hot posts that the record may have put there.
    NetworkService::getTopicPosts(topicId, 1, pageSize,
                                  list.read(
                                      "posts", [this](std::vector<Post> page) { posts = std::move(page); },
                                      [this](const NetworkError& error, bool quiet) {
                                          if (!quiet) list.toastFailure(error.localizedDescription());
                                      }));
}

// The list helper's refresh callback and the empty state's button both come here. Nothing is
// cleared first, so the old header and rows stay up while the reads are out.
void TopicDetailViewController::refreshData() { loadData(); }

// Runs for each record that arrives and writes every text afresh, so nothing is left over from the
// record before. The icon is the exception: it stays when the new record has none or its address
// does not parse.
void TopicDetailViewController::applyTopicDetail(const TopicDetailItem& detail, std::vector<Post>& rows) {
    setTitle(detail.name);
    nameLabel->setText(detail.name);

    // A hidden description keeps its line, so the counts stand at the same height either way.
    const std::string description = core::Text::trimmingWhitespaceAndNewlines(detail.description.value_or(""));
    // A missing, an empty and a blank description end alike: one of two spaces and a line break
    // trims to nothing, and the label gets the fallback text and is hidden. The text is set all
    // the same because a label without text would take no height.
    descriptionLabel->setText(description.empty() ? "暂无简介" : description);
    descriptionLabel->setHidden(description.empty());

    postCountLabel->setText("帖子 " + std::to_string(detail.postCount));
    followerCountLabel->setText("关注 " + std::to_string(detail.followerCount));

    if (detail.icon)
        if (auto url = core::URL::parse(*detail.icon)) loadTopicIcon(*url);
    updateFollowButton();

    // Rows that are already there win, whichever reply comes first. With 3 hot posts and no rows
    // the list gets those 3; with 20 rows loaded nothing changes.
    if (detail.hotPosts && !detail.hotPosts->empty() && rows.empty()) rows = *detail.hotPosts;
}

// A picture that fails or is none keeps what the icon shows.
void TopicDetailViewController::loadTopicIcon(const core::URL& url) {
    // Dropping the earlier download first keeps a slow old picture from landing on top of a newer
    // one. The member then holds the new fetch, which the destructor can cancel.
    if (iconFetch) iconFetch->cancel();
    // The size is converted from points to the screen's pixels: at a scale of 3, a side of 64
    // points is 192 pixels.
    iconFetch = ui::ImageFetcher::shared().fetch(url, ui::Screen::main().pixels({topicIconSize, topicIconSize}),
                                                 whileAlive(*this, [this](std::shared_ptr<ui::Image> image) {
                                                     if (image) iconImageView->setImage(std::move(image));
                                                 }));
}

// Until the topic has come the screen does not know the follow state: the button stays hidden.
void TopicDetailViewController::updateFollowButton() {
    // This tests whether the optional is empty, not whether its value is false. A topic known to
    // be not followed holds false, so its button is shown.
    followButton->setHidden(!isFollowing);
    const bool following = isFollowing.value_or(false);
    followButton->setTitle(following ? "已关注" : "+ 关注");
    followButton->setTitleColor(following ? AppColors::textSecondary() : AppColors::textPrimary());
    followButton->setBackgroundColor(following ? AppColors::surfaceVariant() : AppColors::primaryDark());
    followButton->layer().setBorderColor(following ? AppColors::border() : AppColors::primary());
}

// ---- Following ---------------------------------------------------------------------------------

// The state changes only once the back end has said yes, and then to the state that was asked for,
// so a reload that lands meanwhile is never turned around, and a read of the topic still out when
// it answers is dropped and read again after it. The follower count moves with a change the screen
// makes, once (a reload that already brought the new state brought its count too).
void TopicDetailViewController::followButtonTapped() {
    // Ignores a tap while a request is out or while the follow state is unknown. The second test
    // also makes it valid to read the optional below.
    if (isFollowActionInProgress || !isFollowing) return;
    isFollowActionInProgress = true;
    followButton->setEnabled(false);
    // Settled at the moment of the tap and captured by value, so the handler applies what was
    // asked for even if a reload changes isFollowing in between.
    const bool follow = !*isFollowing;
    auto done = list.writeThenReadAgain([this, follow](Result<bool> result) {
        // Released before the result is looked at, so that a failure also leaves the button ready
        // for another try.
        isFollowActionInProgress = false;
        followButton->setEnabled(true);
        if (!result) {
            Toast::showError(follow ? ToastMessages::followFailed : ToastMessages::unfollowFailed, *view());
            return;
        }
        // The comparison must come before isFollowing is assigned below. With a count of 10, a
        // follow makes it 11; if a reload has already brought the followed state and 11, the two
        // are equal and it stays 11.
        if (topicDetail && isFollowing != follow) {
            // The lower bound keeps an unfollow at a count of 0 from showing -1.
            topicDetail->followerCount = std::max<int64_t>(topicDetail->followerCount + (follow ? 1 : -1), 0);
            followerCountLabel->setText("关注 " + std::to_string(topicDetail->followerCount));
        }
        isFollowing = follow;
        updateFollowButton();
        Toast::showSuccess(follow ? ToastMessages::followSuccess : ToastMessages::unfollowSuccess, *view());
    });
    // Just one of the two branches runs, so the callback is moved from only once.
    if (follow) NetworkService::followTopic(topicId, std::move(done));
    else NetworkService::unfollowTopic(topicId, std::move(done));
}

// ---- List --------------------------------------------------------------------------------------

int TopicDetailViewController::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(posts.size()); }

std::shared_ptr<ui::TableViewCell> TopicDetailViewController::cellForRowAt(ui::TableView& table,
                                                                           ui::IndexPath indexPath) {
    auto cell =
        std::static_pointer_cast<PostListCell>(table.dequeueReusableCell(PostListCell::reuseIdentifier, indexPath));
    // The lookup can give null, and then the cell is returned as it was dequeued, since the table
    // needs a cell in any case.
    if (const Post* post = ListBinding::row(posts, indexPath.row)) cell->configure(*post);
    return cell;
}

void TopicDetailViewController::didSelectRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    // Done before the lookup, so the highlight goes away even when there is no post or no
    // navigation controller to open it with.
    table.deselectRow(indexPath, true);
    const Post* post = ListBinding::row(posts, indexPath.row);
    if (!post) return;
    if (auto* navigation = navigationController()) navigation->pushViewController(Screens::makePostDetail(*post), true);
}
