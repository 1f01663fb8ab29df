/*
 * Runs the community tab: a segmented control sets currentSegment, and the loads, the table and
 * the placeholders branch on it. Posts and team-up posts are asked of viewModel and come back
 * through its onSuccess, which copies them into posts and teamPosts before list is told to show
 * them. Topics take a path of their own: loadTopics hands viewModel a reply made by list.read, and
 * the answer goes straight to the strip. The table and strip callbacks read those copies and not
 * the view model. The views have to exist before list is attached to them, and the handlers have
 * to be in place before the first load goes out.
 */
#include "Views/Community/CommunityViewController.h"

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "Constants/EmptyStateStrings.h"
#include "Navigation/PermissionHelper.h"
#include "Navigation/Screens/Community.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/SegmentLook.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Community/CommunityPostCell.h"
#include "Views/Community/CommunityTeamPostCell.h"
#include "Views/Community/TopicItemCell.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layers/GradientLayer.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/lists/RefreshControl.h"

using CommunityScreen::CommunityPostCell;
using CommunityScreen::CommunityTeamPostCell;
using CommunityScreen::TopicItemCell;

namespace {

// A topic tile holds its icon, its name and its post count on lines of their own; the strip holds
// a row of tiles.
constexpr ui::Size topicTileSize{90, 96};
// The 96-point tile fits inside with 4 points to spare, as the strip's content inset adds nothing
// above or below. A taller tile needs this raised with it.
constexpr double topicStripHeight = 100;

// In a horizontal flow the line spacing is the gap between columns, so that is the 12 points seen
// between tiles. The interitem spacing would part tiles stacked in one column, which the strip has
// no height for: 96 + 12 + 96 is 204, against 100.
std::shared_ptr<ui::CollectionViewFlowLayout> makeTopicLayout() {
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
    layout->setMinimumLineSpacing(12);
    layout->setMinimumInteritemSpacing(12);
    return layout;
}

} // namespace

// Creates the views but connects nothing: shared_from_this cannot be used until a shared_ptr owns
// the controller, so targets, data sources and delegates wait for the setup methods. The segment
// titles must stay in the order of the Segment enum, since the selected index is stored as
// currentSegment unchanged. emptyStateView and errorView stay null until setupTableView makes
// them.
CommunityViewController::CommunityViewController()
    : headerView(std::make_shared<ui::View>()),
      titleLabel(std::make_shared<ui::Label>()),
      segmentedControl(std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"广场", "话题", "组队"})),
      topicCollectionView(std::make_shared<ui::CollectionView>(ui::Rect{}, makeTopicLayout())),
      topicsFailedLabel(std::make_shared<ui::Label>()),
      tableView(std::make_shared<ui::TableView>()),
      refreshControl(std::make_shared<ui::RefreshControl>()),
      gradientLayer(ui::GradientLayer::make()) {}

CommunityViewController::~CommunityViewController() = default;

void CommunityViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
    // Needs setupUI done first, because it hands list the placeholders made there; loadData
    // follows so that an answer finds its handlers set.
    setupViewModel();
    loadData();
}

void CommunityViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Without a navigation controller there is no bar to hide, and the screen works the same.
    if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(true, animated);
}

// The screens this tab pushes (post and topic detail) have their bar, back button and menu.
void CommunityViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // Undoes what viewWillAppear did, with the transition's own animated flag.
    if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
}

void CommunityViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    // A bare layer takes no part in the constraints, so its frame is copied from the view at each
    // layout pass. Otherwise the gradient would keep its old size when the view's bounds change.
    gradientLayer->setFrame(view()->bounds());
}

// ---- Layout ------------------------------------------------------------------------------------

void CommunityViewController::setupUI() {
    view()->setBackgroundColor(AppColors::deepSpaceBlack());
    // The order below is fixed: the segments are pinned to the header, the strip to the segments
    // and the table to the strip, and a constraint can be activated only once both its views share
    // an ancestor.
    setupBackground();
    setupHeader();
    setupSegmentedControl();
    setupTopicCollection();
    setupTableView();
}

void CommunityViewController::setupBackground() {
    gradientLayer->setColors({AppColors::deepSpaceBlack(), AppColors::deepSpaceBlue(), AppColors::deepSpaceBlack()});
    // One location for each colour: black at the start, blue half way, black again at the end.
    gradientLayer->setLocations({0, 0.5, 1});
    // Unit coordinates, so the blend runs from the top left corner to the bottom right whatever
    // the view's size.
    gradientLayer->setStartPoint({0, 0});
    gradientLayer->setEndPoint({1, 1});
    // Index 0 puts the gradient beneath the layers of the subviews added after it.
    view()->layer().insertSublayer(gradientLayer, 0);
}

void CommunityViewController::setupHeader() {
    ui::View& root = *view();
    // Turned off for each view placed by constraints here; otherwise the autoresizing mask would
    // add constraints of its own that clash with them.
    headerView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(headerView);

    titleLabel->setText("社区");
    titleLabel->setFont(ui::Font::systemFont(28, ui::FontWeight::Bold));
    titleLabel->setTextColor(AppColors::cyberCyan());
    titleLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    headerView->addSubview(titleLabel);

    // Kept in no member, as nothing changes the button after this method; it lives on as the
    // header's subview.
    auto composeButton = std::make_shared<ui::Button>(ui::ButtonType::System);
    composeButton->setImage(ui::Image::systemName("square.and.pencil"));
    composeButton->setTintColor(AppColors::cyberCyan());
    composeButton->setAccessibilityIdentifier("community.compose");
    composeButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    headerView->addSubview(composeButton);
    // The handler captures a bare this, so the controller goes along as a weak reference. A strong
    // one would make a ring: the controller holds its view, the view the button, and the button
    // the controller.
    composeButton->addTarget(
        weak_from_this(), [this](ui::Control&) { createPost(); }, ui::ControlEvent::TouchUpInside);

    // Trailing constants are negative because they move the edge inwards: on a view 390 points
    // wide the header spans 24 to 366, which is 342 points.
    ui::LayoutConstraint::activate({
        headerView->topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor(), 8),
        headerView->leadingAnchor().constraintEqualTo(root.leadingAnchor(), 24),
        headerView->trailingAnchor().constraintEqualTo(root.trailingAnchor(), -24),
        headerView->heightAnchor().constraintEqualToConstant(44),
        titleLabel->leadingAnchor().constraintEqualTo(headerView->leadingAnchor()),
        titleLabel->centerYAnchor().constraintEqualTo(headerView->centerYAnchor()),
        composeButton->trailingAnchor().constraintEqualTo(headerView->trailingAnchor()),
        composeButton->centerYAnchor().constraintEqualTo(headerView->centerYAnchor()),
        composeButton->widthAnchor().constraintEqualToConstant(44),
    });
}

void CommunityViewController::setupSegmentedControl() {
    ui::View& root = *view();
    // Has to agree with the initial value of currentSegment, which is otherwise written only in
    // segmentChanged.
    segmentedControl->setSelectedSegmentIndex(squareSegment);
    segmentedControl->setBackgroundColor(AppColors::darkSurface());
    applySegmentLook(*segmentedControl, {.tint = AppColors::cyberCyan(),
                                         .selectedText = AppColors::deepSpaceBlack(),
                                         .font = AppFonts::caption(),
                                         .selectedFont = ui::Font::systemFont(13, ui::FontWeight::Semibold)});
    segmentedControl->setAccessibilityIdentifier("community.segments");
    segmentedControl->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(segmentedControl);
    segmentedControl->addTarget(
        weak_from_this(), [this](ui::Control&) { segmentChanged(); }, ui::ControlEvent::ValueChanged);
    // No height is given, so the control keeps its natural one and the strip below follows its
    // bottom edge.
    ui::LayoutConstraint::activate({
        segmentedControl->topAnchor().constraintEqualTo(headerView->bottomAnchor(), 16),
        segmentedControl->leadingAnchor().constraintEqualTo(root.leadingAnchor(), 24),
        segmentedControl->trailingAnchor().constraintEqualTo(root.trailingAnchor(), -24),
    });
}

void CommunityViewController::setupTopicCollection() {
    ui::View& root = *view();
    // Throws unless a shared_ptr already owns the controller, which holds by the time the view
    // loads. The strip is then given weak pointers, so it does not keep its own controller alive.
    auto self = std::static_pointer_cast<CommunityViewController>(shared_from_this());
    // cellForItemAt casts what it dequeues to TopicItemCell without a check, which is sound only
    // while this identifier is registered with this class.
    topicCollectionView->registerClass<TopicItemCell>(TopicItemCell::reuseIdentifier);
    topicCollectionView->setBackgroundColor(ui::Color::clear());
    topicCollectionView->setShowsHorizontalScrollIndicator(false);
    // The strip itself runs from edge to edge and only its content is inset, so the first tile
    // lines up with the header's 24-point margin while tiles can still scroll out to the screen's
    // edge.
    topicCollectionView->setContentInset({0, 24, 0, 24});
    topicCollectionView->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
    topicCollectionView->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(self));
    topicCollectionView->setAccessibilityIdentifier("community.topics");
    topicCollectionView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(topicCollectionView);

    // Topics that could not be had say so in the strip's place; a pull in the segment asks again.
    topicsFailedLabel->setText("话题加载失败，下拉刷新重试");
    topicsFailedLabel->setFont(AppFonts::body());
    topicsFailedLabel->setTextColor(AppColors::textSecondary());
    topicsFailedLabel->setTextAlignment(ui::TextAlignment::Center);
    // From here on showTopicsFailure alone decides whether the label shows.
    topicsFailedLabel->setHidden(true);
    topicsFailedLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(topicsFailedLabel);

    // The label is a sibling of the strip, centred on it, so it takes the strip's place without
    // being scrolled or counted as a tile.
    ui::LayoutConstraint::activate({
        topicCollectionView->topAnchor().constraintEqualTo(segmentedControl->bottomAnchor(), 16),
        topicCollectionView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        topicCollectionView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        topicCollectionView->heightAnchor().constraintEqualToConstant(topicStripHeight),
        topicsFailedLabel->centerYAnchor().constraintEqualTo(topicCollectionView->centerYAnchor()),
        topicsFailedLabel->leadingAnchor().constraintEqualTo(root.leadingAnchor(), 24),
        topicsFailedLabel->trailingAnchor().constraintEqualTo(root.trailingAnchor(), -24),
    });
}

// The table keeps its place below the strip in every segment, shown or not.
void CommunityViewController::setupTableView() {
    ui::View& root = *view();
    auto self = std::static_pointer_cast<CommunityViewController>(shared_from_this());
    tableView->setBackgroundColor(ui::Color::clear());
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // Both kinds of cell are registered at the start because the one table serves all segments;
    // cellForRowAt relies on these pairs for its unchecked casts.
    tableView->registerClass<CommunityPostCell>(CommunityPostCell::reuseIdentifier);
    tableView->registerClass<CommunityTeamPostCell>(CommunityTeamPostCell::reuseIdentifier);
    // Rows take their height from their cells' constraints; the estimate stands in until a row has
    // been measured.
    tableView->setRowHeight(ui::TableView::automaticDimension);
    tableView->setEstimatedRowHeight(280);
    tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    tableView->setAccessibilityIdentifier("community.posts");
    tableView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(tableView);

    // Not put on the table here: setupViewModel gives it to list along with the table.
    refreshControl->setTintColor(AppColors::cyberCyan());

    emptyStateView = std::make_shared<EmptyStateView>();
    // Sets the words for the segment the screen opens in, so the placeholder is ready before any
    // answer.
    configureEmptyState();
    emptyStateView->setHidden(true);
    errorView = std::make_shared<ErrorView>();
    errorView->configure(EmptyStateStrings::loadingFailed);

    // The table starts 16 + 100 + 12 = 128 points below the segments. A hidden strip still takes
    // part in the layout, so that distance is the same in each segment.
    ui::LayoutConstraint::activate({
        tableView->topAnchor().constraintEqualTo(topicCollectionView->bottomAnchor(), 12),
        tableView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        tableView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        tableView->bottomAnchor().constraintEqualTo(root.bottomAnchor()),
    });
    PlaceholderStack::centreOver(root, root, {emptyStateView, errorView});
    // The screen opens on the square; segmentChanged shows the strip when its segment is chosen.
    topicCollectionView->setHidden(true);
}

// ---- Data --------------------------------------------------------------------------------------

// The overlay covers a load of posts; every answer ends it and the pull's spinner, a failure shows
// its message, and in place of a list with no posts says so with a retry. The list shows the
// screen's copy of the segment's rows, taken on each success (the team-up list answers with
// onSuccess alone and never fails).
void CommunityViewController::setupViewModel() {
    // These callbacks read currentSegment when they are called, so one attachment serves all three
    // segments. rowCount must give the same number as numberOfRowsInSection.
    list.attach(
        *this, tableView, refreshControl,
        {.rowCount = [this] { return currentSegment == teamUpSegment ? teamPosts.size() : posts.size(); },
         .refresh = [this] { refreshData(); },
         // The topics answer beside the posts: the placeholders follow the posts' own load.
         .rowsFailure = [this]() -> const NetworkError* {
             // Points into postsFailure itself, so the pointer is good only until that is next
             // reset or assigned. Null stands for no failure, which is the constant answer for
             // team-ups.
             return currentSegment != teamUpSegment && postsFailure ? &*postsFailure : nullptr;
         }},
        {.emptyView = emptyStateView, .errorView = errorView, .loadingOverlay = true, .readAgainWhenShown = true});
    list.bind(viewModel);
    // The handlers are assigned after bind, so these are the ones the view model ends up with, and
    // it has no onUpdate at all.
    viewModel.onUpdate = nullptr;
    viewModel.onSuccess = whileAlive(*this, [this] {
        // The copies come before list.loaded, since the row count and the cells are read from
        // them.
        posts = viewModel.posts;
        teamPosts = viewModel.teamPosts;
        // Team-up answers arrive here too, so success with no posts says nothing about the square.
        // If the square failed and the team-ups then load, posts is still empty, the failure is
        // kept, and switching back shows it again.
        if (!posts.empty()) postsFailure.reset();
        configureEmptyState();
        list.loaded();
    });
    viewModel.onError = whileAlive(*this, [this](const NetworkError& error) {
        // Stored as well as shown, because segmentChanged needs it after the error passed in here
        // is gone.
        postsFailure = error;
        list.failed(error);
    });
}

void CommunityViewController::loadData() {
    switch (currentSegment) {
    case squareSegment:
        viewModel.loadPosts(false);
        loadTopics();
        break;
    case teamUpSegment: viewModel.loadTeamPosts(false); break;
    // The topics segment asks for nothing on entry: its topics were requested with the square's
    // posts when the screen loaded.
    default: break;
    }
}

// A pull, the retry, and the quiet read when the tab is shown again: the segment's rows stay until
// their answer replaces them.
void CommunityViewController::refreshData() {
    switch (currentSegment) {
    case squareSegment:
        viewModel.reloadPosts();
        loadTopics();
        break;
    case teamUpSegment: viewModel.loadTeamPosts(true); break;
    // No posts are asked for here, so the topics' own reply has to end the pull. In the square it
    // is the posts' answer that does so, and loadTopics leaves the spinner alone.
    default: loadTopics(true); break;
    }
}

// The latest read of the topics wins; the strip and its failure label are the topics' own, so their
// failure tells itself (the list's placeholders follow the posts).
void CommunityViewController::loadTopics(bool endsRefreshing) {
    viewModel.loadTopics(list.read(
        "topics",
        [this, endsRefreshing](std::vector<TopicItem> loaded) {
            if (endsRefreshing) refreshControl->endRefreshing();
            topics = std::move(loaded);
            // Both the list and the flag are set before showTopicsFailure, which reads the two of
            // them.
            topicsFailed = false;
            showTopicsFailure();
            topicCollectionView->reloadData();
        },
        [this, endsRefreshing](const NetworkError&) {
            if (endsRefreshing) refreshControl->endRefreshing();
            // The topics already held are left as they were, so a failed refresh keeps the old
            // tiles on screen.
            topicsFailed = true;
            showTopicsFailure();
        }));
}

// The list of the new segment shows at once from what the screen holds, a failure of the square's
// posts included; its load follows.
void CommunityViewController::segmentChanged() {
    // Stored first, as each call below reads it.
    currentSegment = segmentedControl->selectedSegmentIndex();
    topicCollectionView->setHidden(currentSegment != topicsSegment);
    showTopicsFailure();
    configureEmptyState();
    const bool showsPosts = currentSegment != teamUpSegment;
    // Passes the failure by the same test as rowsFailure. The topics segment counts as showing
    // posts, because the table under the strip lists them there.
    list.showAnswered(showsPosts && postsFailure ? &*postsFailure : nullptr);
    loadData();
}

void CommunityViewController::showTopicsFailure() {
    // All three must hold. After a failure with no topics held, the label shows in the topics
    // segment and stays hidden in the square; with five topics from an earlier load it stays
    // hidden in both. Hence the call after each change of the flag, the topics or the segment.
    topicsFailedLabel->setHidden(!(topicsFailed && topics.empty() && currentSegment == topicsSegment));
}

// An empty list only says so: nothing failed that asking again would mend.
void CommunityViewController::configureEmptyState() {
    // The topics segment takes the posts' words, as its table lists posts.
    if (currentSegment == teamUpSegment)
        emptyStateView->configure(ui::Image::systemName("person.3"), EmptyStateStrings::noTeams);
    else emptyStateView->configure(ui::Image::systemName("doc.text"), EmptyStateStrings::noPosts);
}

// ---- Lists -------------------------------------------------------------------------------------

int CommunityViewController::numberOfRowsInSection(ui::TableView&, int) {
    // Topics are not counted here: they belong to the strip, and their segment shows the posts'
    // rows.
    return static_cast<int>(currentSegment == teamUpSegment ? teamPosts.size() : posts.size());
}

// The segment picks the kind of cell, and the cell is filled from the copy that
// numberOfRowsInSection counted. A row with no item behind it still gets a cell, left
// unconfigured, since the table must be given one.
std::shared_ptr<ui::TableViewCell> CommunityViewController::cellForRowAt(ui::TableView& table,
                                                                         ui::IndexPath indexPath) {
    if (currentSegment == teamUpSegment) {
        auto cell = std::static_pointer_cast<CommunityTeamPostCell>(
            table.dequeueReusableCell(CommunityTeamPostCell::reuseIdentifier, indexPath));
        if (const TeamPostItem* post = ListBinding::row(teamPosts, indexPath.row)) cell->configure(*post);
        // Set again on each dequeue, because a cell is reused for other rows. The handler carries
        // no row, as joinTeam takes none.
        cell->onJoin = whileAlive(*this, [this] { joinTeam(); });
        return cell;
    }
    auto cell = std::static_pointer_cast<CommunityPostCell>(
        table.dequeueReusableCell(CommunityPostCell::reuseIdentifier, indexPath));
    if (const Post* post = ListBinding::row(posts, indexPath.row)) cell->configure(*post);
    cell->onLike = whileAlive(*this, [this] { likePost(); });
    return cell;
}

double CommunityViewController::heightForRowAt(ui::TableView&, ui::IndexPath) {
    return ui::TableView::automaticDimension;
}

double CommunityViewController::estimatedHeightForRowAt(ui::TableView&, ui::IndexPath) {
    // Used for scroll extent until rows are measured: ten unmeasured team-ups count as 2000
    // points, ten posts as 2800.
    return currentSegment == teamUpSegment ? 200 : 280;
}

void CommunityViewController::didSelectRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    // Done before the checks, so the highlight also clears on rows that open nothing.
    table.deselectRow(indexPath, true);
    // Looks in posts whatever the segment. A tap on team-up row 2 may well find a post at index 2,
    // so the segment test has to come before it is used.
    const Post* post = ListBinding::row(posts, indexPath.row);
    if (currentSegment == teamUpSegment || !post) return;
    push(Screens::makePostDetail(*post));
}

int CommunityViewController::numberOfItemsInSection(ui::CollectionView&, int) {
    return static_cast<int>(topics.size());
}

std::shared_ptr<ui::CollectionViewCell> CommunityViewController::cellForItemAt(ui::CollectionView& collectionView,
                                                                               ui::IndexPath indexPath) {
    auto cell = std::static_pointer_cast<TopicItemCell>(
        collectionView.dequeueReusableCell(TopicItemCell::reuseIdentifier, indexPath));
    // The sign is tested first, so the cast to an unsigned index is made only for values of zero
    // or more.
    if (indexPath.item() >= 0 && static_cast<std::size_t>(indexPath.item()) < topics.size())
        cell->configure(topics[static_cast<std::size_t>(indexPath.item())]);
    return cell;
}

ui::Size CommunityViewController::sizeForItemAt(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) {
    return topicTileSize;
}

void CommunityViewController::didSelectItemAt(ui::CollectionView&, ui::IndexPath indexPath) {
    // With three topics, items 0 to 2 pass and item 3 returns here, before topics is indexed.
    if (indexPath.item() < 0 || static_cast<std::size_t>(indexPath.item()) >= topics.size()) return;
    // Hands over just the topic's id, where a post's detail is given the post itself.
    push(Screens::makeTopicDetail(topics[static_cast<std::size_t>(indexPath.item())].id));
}

// ---- Actions -----------------------------------------------------------------------------------

// Posting needs a verified account: the gate offers sign-in or verification otherwise.
void CommunityViewController::createPost() {
    // The editor is built inside the callback, so none exists until the check lets the account
    // through. It is presented in a navigation controller of its own, apart from this tab's, whose
    // bar is hidden.
    PermissionHelper::shared().checkPermission(
        PermissionHelper::PermissionLevel::verified, *this, whileAlive(*this, [this] {
            present(std::make_shared<ui::NavigationController>(Screens::makePostEditor()), true);
        }));
}

// Answered here: nothing is sent and the post keeps its counts.
void CommunityViewController::likePost() { Toast::showSuccess("已点赞", *view()); }

// Answered here once the account may join: nothing is sent.
void CommunityViewController::joinTeam() {
    // The toast belongs to the callback, so the success message waits for the check.
    PermissionHelper::shared().checkPermission(
        PermissionHelper::PermissionLevel::verified, *this,
        whileAlive(*this, [this] { Toast::showSuccess("已申请加入组队", *view()); }));
}

void CommunityViewController::push(std::shared_ptr<ui::ViewController> screen) {
    // Both detail screens open through here; with no navigation controller the tap does nothing
    // and the new screen is dropped.
    if (auto* navigation = navigationController()) navigation->pushViewController(std::move(screen), true);
}
