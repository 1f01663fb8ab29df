/*
 * Shows one post with its pictures, counters and comments, and sends the reader's likes,
 * collections, reports and comments to the service. viewDidLoad builds the views, draws the post
 * in hand and asks for the comments; a page opened by id alone starts from a placeholder and gets
 * its detail later. Replies are stored in the post, the comment list and a few flags, which the
 * drawing methods read back, so a change of state has to be followed by the matching update call.
 * Each write has its own flag, which drops repeated taps until the reply is in.
 */
#include "Views/Post/PostDetailViewController.h"

#include <algorithm>
#include <utility>

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "Services/Endpoints/CommunityEndpoints.h"
#include "Services/Endpoints/ContentEndpoints.h"
#include "Services/Network/FailureWords.h"
#include "Utils/DateHelpers.h"
#include "Utils/NumberText.h"
#include "Views/Common/CornerBadge.h"
#include "Views/Common/CyberAvatarView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/KeyboardAvoidance.h"
#include "Views/Common/NeonTextField.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/ScrollColumn.h"
#include "Views/Common/TechCardView.h"
#include "Views/Common/TechDivider.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Post/PostCommentCell.h"
#include "Views/Post/PostImageCell.h"
#include "platform/ui/controllers/ActivityViewController.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/lists/ScrollView.h"

using PostDetail::PostCommentCell;
using PostDetail::PostImageCell;

namespace {

// Pictures have one fixed size and scroll sideways. Their height of 150 has to fit within
// imagesStripHeight, the height configureWithPost gives the strip when there are pictures.
std::shared_ptr<ui::CollectionViewFlowLayout> makeImagesLayout() {
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
    layout->setItemSize({200, 150});
    layout->setMinimumInteritemSpacing(8);
    return layout;
}

// The titles passed in start with a space, which keeps the text off the symbol. The autoresizing
// mask is turned off here because setupActionBar places the buttons with constraints.
std::shared_ptr<ui::Button> makeActionButton(const std::string& symbol, const std::string& title) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::System);
    button->setImage(ui::Image::systemName(symbol));
    button->setTitle(title);
    button->setTintColor(AppColors::textSecondary());
    button->titleLabel().setFont(AppFonts::caption());
    button->setTranslatesAutoresizingMaskIntoConstraints(false);
    return button;
}

// A count as a button title; one the screen has not got (the post not loaded yet) reads "--".
std::string countTitle(std::optional<int64_t> count) { return " " + countText(count); }

// The flag a toggle reply carries under `key`, else the opposite of what the screen believed.
bool toggledState(const std::map<std::string, bool>& reply, const std::string& key, bool current) {
    // The reply wins over the screen's belief: with current true and a reply of liked = true the
    // result stays true. With current true and no such key in the reply the result is false.
    const auto it = reply.find(key);
    return it != reply.end() ? it->second : !current;
}

} // namespace

// The list is built once and lives until the program ends, so the returned reference stays valid.
// The chosen text itself is what submitReport sends, so rewording an entry also changes the
// request.
const std::vector<std::string>& PostDetailViewController::reportReasons() {
    static const std::vector<std::string> reasons{"垃圾广告", "色情低俗", "违法违规", "侵权抄袭", "其他"};
    return reasons;
}

// Only objects are created here. Anything that needs view() or shared_from_this() waits for
// viewDidLoad, since a controller cannot hand out shared pointers to itself while it is being
// constructed. The zero counts on the buttons are replaced by configureWithPost before the page is
// shown.
PostDetailViewController::PostDetailViewController(Post post)
    : post(std::move(post)),
      scrollView(std::make_shared<ui::ScrollView>()),
      contentView(std::make_shared<ui::View>()),
      headerCard(std::make_shared<TechCardView>(TechCardView::Style::normal)),
      avatarImageView(std::make_shared<CyberAvatarView>()),
      usernameLabel(std::make_shared<ui::Label>()),
      timeLabel(std::make_shared<ui::Label>()),
      titleLabel(std::make_shared<ui::Label>()),
      contentLabel(std::make_shared<ui::Label>()),
      authBadge(std::make_shared<CornerBadge>(CornerBadge::Style::official)),
      imagesCollectionView(std::make_shared<ui::CollectionView>(ui::Rect{}, makeImagesLayout())),
      tagsStackView(std::make_shared<ui::StackView>()),
      actionBar(std::make_shared<TechCardView>(TechCardView::Style::normal)),
      likeButton(makeActionButton("heart", countTitle(0))),
      commentButton(makeActionButton("bubble.left", countTitle(0))),
      shareButton(makeActionButton("square.and.arrow.up", " 分享")),
      commentsHeaderLabel(std::make_shared<ui::Label>()),
      commentsTableView(std::make_shared<ui::TableView>()),
      commentsErrorView(std::make_shared<ErrorView>()),
      errorView(std::make_shared<ErrorView>()),
      commentInputBar(std::make_shared<TechCardView>(TechCardView::Style::highlighted)),
      commentTextField(std::make_shared<NeonTextField>()),
      sendCommentButton(std::make_shared<ui::Button>(ui::ButtonType::System)) {}

// The delegated constructor runs to its end first, so the two flags set in the body override what
// it left.
PostDetailViewController::PostDetailViewController(int64_t postId)
    : PostDetailViewController([postId] {
          // Only the id is known; the counters read as unknown until the detail arrives.
          Post placeholder;
          // The id is enough for every request on this page: detail, comments, like, collect,
          // report and new comment all go by post.id.
          placeholder.id = postId;
          return placeholder;
      }()) {
    // The detail is asked for in viewDidAppear, unless reload has run before it and cleared this
    // flag.
    needsDetailFetchOnAppear = true;
    // While this is false the counters show no number, the menu button is left out and the loader
    // is told that the page has no content yet.
    countsKnown = false;
}

PostDetailViewController::~PostDetailViewController() = default;

void PostDetailViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // The order matters. setupUI creates the constraints that setupKeyboard and configureWithPost
    // use, so calling either earlier would work on null pointers. The loader is attached before
    // loadComments, which sends its request through it.
    setupUI();
    setupNavigation();
    setupKeyboard();
    configureWithPost();
    // The page is the post: one known only by its id has nothing to show until it comes. Each part
    // says why it could not be had in its own place (the comments in theirs), not in a toast.
    load.attach(*this, {.reload = [this] { reload(); }, .hasContent = [this] { return countsKnown; }},
                {.errorView = errorView,
                 .content = {scrollView, commentInputBar},
                 .loadingOverlay = false,
                 .failureToast = false,
                 .errorSaysWhy = true,
                 .readAgainWhenShown = true});
    // Comments need only the id, so they are asked for at once and do not wait for a post that is
    // still to come.
    loadComments();
}

void PostDetailViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    if (needsDetailFetchOnAppear) {
        // Cleared before the request goes out, so coming back to the page does not send this first
        // fetch again.
        needsDetailFetchOnAppear = false;
        refreshPostDetail();
    }
}

// ---- Layout ------------------------------------------------------------------------------------

void PostDetailViewController::setupUI() {
    // Each step constrains its views to ones added by an earlier step, and constraints can only be
    // activated between views in the same hierarchy. The picture strip needs the header card, the
    // action bar hangs below that card, the comments hang below the bar, and the input bar closes
    // the bottom of the scroll view.
    view()->setBackgroundColor(AppColors::deepSpaceBlack());
    setupScrollView();
    setupHeaderCard();
    setupImagesCollection();
    setupTags();
    setupActionBar();
    setupComments();
    setupCommentInput();
}

void PostDetailViewController::setupScrollView() {
    ui::View& root = *view();
    scrollView->setShowsVerticalScrollIndicator(false);
    // Dragging the page down into the keyboard pulls the keyboard along with the finger, so a
    // reader can leave the input field without sending.
    scrollView->setKeyboardDismissMode(ui::ScrollViewKeyboardDismissMode::Interactive);
    scrollView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(scrollView);
    fillScrollColumn(*scrollView, *contentView);
    // The bottom follows the input bar (set up last), so that the page ends above it.
    ui::LayoutConstraint::activate({
        scrollView->topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor()),
        scrollView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        scrollView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
    });
    // The error view belongs to the root and not to the scroll view, because the scroll view is
    // part of the content the loader manages against it.
    PlaceholderStack::centreOver(root, root, {errorView});
}

void PostDetailViewController::setupHeaderCard() {
    headerCard->setTranslatesAutoresizingMaskIntoConstraints(false);
    contentView->addSubview(headerCard);

    usernameLabel->setFont(AppFonts::subtitle());
    usernameLabel->setTextColor(AppColors::textPrimary());
    // When the line is too narrow the name gives way, and the badge after it keeps its width.
    usernameLabel->setContentCompressionResistancePriority(ui::ConstraintPriority::low, ui::LayoutAxis::Horizontal);
    timeLabel->setFont(AppFonts::caption());
    timeLabel->setTextColor(AppColors::textTertiary());
    titleLabel->setFont(ui::Font::systemFont(18, ui::FontWeight::Bold));
    titleLabel->setTextColor(AppColors::textPrimary());
    // Zero means no limit on lines: title and text wrap as far as they need, and the card grows
    // with them.
    titleLabel->setNumberOfLines(0);
    contentLabel->setFont(AppFonts::body());
    contentLabel->setTextColor(AppColors::textSecondary());
    contentLabel->setNumberOfLines(0);

    for (const std::shared_ptr<ui::View>& member : std::initializer_list<std::shared_ptr<ui::View>>{
             avatarImageView, usernameLabel, authBadge, timeLabel, titleLabel, contentLabel}) {
        member->setTranslatesAutoresizingMaskIntoConstraints(false);
        headerCard->addSubview(member);
    }

    // Together with the picture strip these form one unbroken chain from the card's top to its
    // bottom, and that chain gives the card its height. The title, for example, starts 16 + 44 +
    // 16 = 76 below the card's top. Removing a link leaves the height undetermined.
    ui::LayoutConstraint::activate({
        headerCard->topAnchor().constraintEqualTo(contentView->topAnchor(), 16),
        headerCard->leadingAnchor().constraintEqualTo(contentView->leadingAnchor(), 16),
        headerCard->trailingAnchor().constraintEqualTo(contentView->trailingAnchor(), -16),
        avatarImageView->topAnchor().constraintEqualTo(headerCard->topAnchor(), 16),
        avatarImageView->leadingAnchor().constraintEqualTo(headerCard->leadingAnchor(), 16),
        avatarImageView->widthAnchor().constraintEqualToConstant(44),
        avatarImageView->heightAnchor().constraintEqualToConstant(44),
        // The name's line and the time's line fill the avatar's height between them, one above
        // the other.
        usernameLabel->topAnchor().constraintEqualTo(avatarImageView->topAnchor()),
        usernameLabel->leadingAnchor().constraintEqualTo(avatarImageView->trailingAnchor(), 12),
        authBadge->centerYAnchor().constraintEqualTo(usernameLabel->centerYAnchor()),
        authBadge->leadingAnchor().constraintEqualTo(usernameLabel->trailingAnchor(), 8),
        // A long name is cut at its end so that it and the badge stay inside the card.
        authBadge->trailingAnchor().constraintLessThanOrEqualTo(headerCard->trailingAnchor(), -16),
        timeLabel->bottomAnchor().constraintEqualTo(avatarImageView->bottomAnchor()),
        timeLabel->leadingAnchor().constraintEqualTo(usernameLabel->leadingAnchor()),
        titleLabel->topAnchor().constraintEqualTo(avatarImageView->bottomAnchor(), 16),
        titleLabel->leadingAnchor().constraintEqualTo(headerCard->leadingAnchor(), 16),
        titleLabel->trailingAnchor().constraintEqualTo(headerCard->trailingAnchor(), -16),
        contentLabel->topAnchor().constraintEqualTo(titleLabel->bottomAnchor(), 12),
        contentLabel->leadingAnchor().constraintEqualTo(titleLabel->leadingAnchor()),
        contentLabel->trailingAnchor().constraintEqualTo(titleLabel->trailingAnchor()),
    });
}

void PostDetailViewController::setupImagesCollection() {
    imagesCollectionView->setBackgroundColor(ui::Color::clear());
    imagesCollectionView->setShowsHorizontalScrollIndicator(false);
    imagesCollectionView->registerClass<PostImageCell>(PostImageCell::reuseIdentifier);
    // This needs the controller to be owned by a shared pointer already, which holds from
    // viewDidLoad on. The strip gets weak pointers because the controller owns the strip; strong
    // ones both ways would keep the two alive for good.
    auto self = std::static_pointer_cast<PostDetailViewController>(shared_from_this());
    imagesCollectionView->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
    imagesCollectionView->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(self));
    imagesCollectionView->setTranslatesAutoresizingMaskIntoConstraints(false);
    headerCard->addSubview(imagesCollectionView);
    // The card ends 16 below the strip; a post without pictures folds the strip and its gap away,
    // so the card ends 16 below the text.
    imagesTop = imagesCollectionView->topAnchor().constraintEqualTo(contentLabel->bottomAnchor(), 0);
    // Height and top gap start folded at zero and are kept as members, so that configureWithPost
    // can open or fold the strip by changing their constants and leave the other constraints
    // alone.
    imagesHeight = imagesCollectionView->heightAnchor().constraintEqualToConstant(0);
    ui::LayoutConstraint::activate({
        imagesTop,
        imagesCollectionView->leadingAnchor().constraintEqualTo(headerCard->leadingAnchor(), 16),
        imagesCollectionView->trailingAnchor().constraintEqualTo(headerCard->trailingAnchor(), -16),
        imagesHeight,
        imagesCollectionView->bottomAnchor().constraintEqualTo(headerCard->bottomAnchor(), -16),
    });
}

void PostDetailViewController::setupTags() {
    tagsStackView->setAxis(ui::LayoutAxis::Horizontal);
    tagsStackView->setSpacing(8);
    tagsStackView->setTranslatesAutoresizingMaskIntoConstraints(false);
    headerCard->addSubview(tagsStackView);
    ui::LayoutConstraint::activate({
        tagsStackView->topAnchor().constraintEqualTo(imagesCollectionView->bottomAnchor(), 16),
        tagsStackView->leadingAnchor().constraintEqualTo(headerCard->leadingAnchor(), 16),
    });
}

void PostDetailViewController::setupActionBar() {
    actionBar->setTranslatesAutoresizingMaskIntoConstraints(false);
    contentView->addSubview(actionBar);
    auto divider = std::make_shared<TechDivider>();
    divider->setTranslatesAutoresizingMaskIntoConstraints(false);
    actionBar->addSubview(divider);
    actionBar->addSubview(likeButton);
    actionBar->addSubview(commentButton);
    actionBar->addSubview(shareButton);

    // The outer buttons are pinned 32 from the edges and the middle one to the bar's centre, so a
    // title that grows from one digit to several does not push its neighbours.
    ui::LayoutConstraint::activate({
        actionBar->topAnchor().constraintEqualTo(headerCard->bottomAnchor(), 16),
        actionBar->leadingAnchor().constraintEqualTo(contentView->leadingAnchor(), 16),
        actionBar->trailingAnchor().constraintEqualTo(contentView->trailingAnchor(), -16),
        actionBar->heightAnchor().constraintEqualToConstant(56),
        divider->topAnchor().constraintEqualTo(actionBar->topAnchor()),
        divider->leadingAnchor().constraintEqualTo(actionBar->leadingAnchor(), 16),
        divider->trailingAnchor().constraintEqualTo(actionBar->trailingAnchor(), -16),
        divider->heightAnchor().constraintEqualToConstant(1),
        likeButton->centerYAnchor().constraintEqualTo(actionBar->centerYAnchor()),
        likeButton->leadingAnchor().constraintEqualTo(actionBar->leadingAnchor(), 32),
        commentButton->centerYAnchor().constraintEqualTo(actionBar->centerYAnchor()),
        commentButton->centerXAnchor().constraintEqualTo(actionBar->centerXAnchor()),
        shareButton->centerYAnchor().constraintEqualTo(actionBar->centerYAnchor()),
        shareButton->trailingAnchor().constraintEqualTo(actionBar->trailingAnchor(), -32),
    });

    // The handlers capture a bare this and are registered with a weak pointer to the controller. A
    // strong capture would close a circle from controller to button to handler and back, and the
    // controller would never be released.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    likeButton->addTarget(
        weakSelf, [this](ui::Control&) { likeTapped(); }, ui::ControlEvent::TouchUpInside);
    commentButton->addTarget(
        weakSelf, [this](ui::Control&) { commentTapped(); }, ui::ControlEvent::TouchUpInside);
    shareButton->addTarget(
        weakSelf, [this](ui::Control&) { shareTapped(); }, ui::ControlEvent::TouchUpInside);
}

void PostDetailViewController::setupComments() {
    commentsHeaderLabel->setFont(AppFonts::subtitle());
    commentsHeaderLabel->setTextColor(AppColors::textPrimary());
    commentsHeaderLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    contentView->addSubview(commentsHeaderLabel);

    commentsTableView->setBackgroundColor(ui::Color::clear());
    commentsTableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // The table sits inside the page's own scroll view. It is given the full height of its rows
    // and does not scroll itself, so post and comments move as one page.
    commentsTableView->setScrollEnabled(false);
    commentsTableView->registerClass<PostCommentCell>(PostCommentCell::reuseIdentifier);
    auto self = std::static_pointer_cast<PostDetailViewController>(shared_from_this());
    commentsTableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    commentsTableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    commentsTableView->setTranslatesAutoresizingMaskIntoConstraints(false);
    contentView->addSubview(commentsTableView);

    commentsErrorView->setHidden(true);
    commentsErrorView->setTranslatesAutoresizingMaskIntoConstraints(false);
    commentsErrorView->retryAction = whileAlive(*this, [this] {
        // A retry is ignored while the comments are already being read. The key has to be the same
        // one loadComments passes to load.read, or the check looks at a different request.
        if (!load.isReading("comments")) loadComments();
    });
    contentView->addSubview(commentsErrorView);

    // Starts at one row, the size of the placeholder. updateCommentsSection sets the real height
    // and uses this constraint, so it has to exist before the call at the end of this method.
    commentsTableHeight = commentsTableView->heightAnchor().constraintEqualToConstant(commentRowHeight);
    // The table's bottom is tied to the bottom of the content view, which closes the column and
    // lets the page know how far it scrolls. The error view lies exactly over the table, so one
    // height constraint serves both and only one of them is shown at a time.
    ui::LayoutConstraint::activate({
        commentsHeaderLabel->topAnchor().constraintEqualTo(actionBar->bottomAnchor(), 24),
        commentsHeaderLabel->leadingAnchor().constraintEqualTo(contentView->leadingAnchor(), 16),
        commentsTableView->topAnchor().constraintEqualTo(commentsHeaderLabel->bottomAnchor(), 16),
        commentsTableView->leadingAnchor().constraintEqualTo(contentView->leadingAnchor()),
        commentsTableView->trailingAnchor().constraintEqualTo(contentView->trailingAnchor()),
        commentsTableHeight,
        commentsTableView->bottomAnchor().constraintEqualTo(contentView->bottomAnchor(), -16),
        commentsErrorView->topAnchor().constraintEqualTo(commentsTableView->topAnchor()),
        commentsErrorView->leadingAnchor().constraintEqualTo(commentsTableView->leadingAnchor()),
        commentsErrorView->trailingAnchor().constraintEqualTo(commentsTableView->trailingAnchor()),
        commentsErrorView->bottomAnchor().constraintEqualTo(commentsTableView->bottomAnchor()),
    });
    // Until the first reply the section stands as an empty one, with a count of 0 and the
    // placeholder row.
    updateCommentsSection();
}

void PostDetailViewController::setupCommentInput() {
    ui::View& root = *view();
    commentInputBar->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(commentInputBar);

    commentTextField->setPlaceholder("说点什么...");
    commentTextField->setReturnKeyType(ui::ReturnKeyType::Send);
    // The controller is the field's delegate so that the keyboard's send key reaches shouldReturn.
    commentTextField->setDelegate(
        std::weak_ptr<ui::TextFieldDelegate>(std::static_pointer_cast<PostDetailViewController>(shared_from_this())));
    commentTextField->setTranslatesAutoresizingMaskIntoConstraints(false);
    commentInputBar->addSubview(commentTextField);

    sendCommentButton->setImage(ui::Image::systemName("paperplane.fill"));
    sendCommentButton->setAccessibilityIdentifier("postDetail.sendComment");
    sendCommentButton->setTintColor(AppColors::cyberCyan());
    sendCommentButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    commentInputBar->addSubview(sendCommentButton);

    // Kept as a member because setupKeyboard hands it to KeyboardAvoidance. Since the scroll view
    // ends at the top of this bar, moving the bar also shortens the visible page and the last
    // comments stay within reach.
    inputBarBottom = commentInputBar->bottomAnchor().constraintEqualTo(root.bottomAnchor());
    ui::LayoutConstraint::activate({
        commentInputBar->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        commentInputBar->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        inputBarBottom,
        commentInputBar->heightAnchor().constraintEqualToConstant(inputBarHeight),
        scrollView->bottomAnchor().constraintEqualTo(commentInputBar->topAnchor()),
        commentTextField->centerYAnchor().constraintEqualTo(commentInputBar->centerYAnchor()),
        commentTextField->leadingAnchor().constraintEqualTo(commentInputBar->leadingAnchor(), 16),
        commentTextField->trailingAnchor().constraintEqualTo(sendCommentButton->leadingAnchor(), -12),
        commentTextField->heightAnchor().constraintEqualToConstant(44),
        sendCommentButton->centerYAnchor().constraintEqualTo(commentInputBar->centerYAnchor()),
        sendCommentButton->trailingAnchor().constraintEqualTo(commentInputBar->trailingAnchor(), -16),
        sendCommentButton->widthAnchor().constraintEqualToConstant(44),
    });

    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    sendCommentButton->addTarget(
        weakSelf, [this](ui::Control&) { sendComment(); }, ui::ControlEvent::TouchUpInside);
}

void PostDetailViewController::setupNavigation() {
    setTitle("帖子详情");
    // A post handed over whole gets its menu here; one known only by its id gets it from
    // refreshPostDetail.
    if (countsKnown) showMoreItem();
}

// The menu (collect, report) acts on a post there is: one known only by its id offers it once it
// has come, never on a page that says it could not be had.
void PostDetailViewController::showMoreItem() {
    // refreshPostDetail comes through here after each successful read, so a button that is already
    // in place is kept.
    if (navigationItem().rightBarButtonItem()) return;
    auto more =
        std::make_shared<ui::BarButtonItem>(ui::Image::systemName("ellipsis"), ui::BarButtonItem::Style::Plain,
                                            ui::BarButtonItem::target(*this, &PostDetailViewController::moreTapped));
    more->setTintColor(AppColors::textPrimary());
    navigationItem().setRightBarButtonItem(more);
}

void PostDetailViewController::setupKeyboard() { KeyboardAvoidance::keepAbove(*this, inputBarBottom, false); }

// ---- Showing the post --------------------------------------------------------------------------

void PostDetailViewController::configureWithPost() {
    // The author's nickname comes first, then the username, then this general word. A placeholder
    // post has no user and shows the general word until its detail arrives.
    std::string name = "用户";
    if (post.user) {
        if (post.user->nickname) name = *post.user->nickname;
        else if (post.user->username) name = *post.user->username;
    }
    usernameLabel->setText(name);
    authBadge->setHidden(false);
    timeLabel->setText(formatDate(post.createdAt));
    titleLabel->setText(post.title.value_or(""));
    contentLabel->setText(post.content.value_or(""));
    updateCountTitles();

    // An absent list and an empty one count the same: no pictures.
    const bool hasImages = post.images && !post.images->empty();
    if (hasImages) imagesCollectionView->reloadData();
    imagesCollectionView->setHidden(!hasImages);
    // Both constants are set on every call, in both directions, because a later read of the post
    // can bring pictures or take them away. With two pictures the strip gets imagesGap and
    // imagesStripHeight, with none it gets 0 and 0.
    imagesTop->setConstant(hasImages ? imagesGap : 0);
    imagesHeight->setConstant(hasImages ? imagesStripHeight : 0);
}

void PostDetailViewController::updateCommentsSection() {
    // A failed load says so, with a retry, instead of passing for a post nobody commented on.
    commentsErrorView->setHidden(!commentsLoadFailed);
    commentsTableView->setHidden(commentsLoadFailed);
    if (commentsLoadFailed) {
        commentsHeaderLabel->setText("评论");
        commentsTableHeight->setConstant(commentsErrorHeight);
        // The hidden table is not reloaded and comments is left as it was; the next successful
        // load replaces the list and draws it.
        return;
    }
    // This counts the comments held in the list, whereas the comment button shows the post's own
    // commentCount, so the two numbers can differ.
    commentsHeaderLabel->setText("评论 (" + std::to_string(comments.size()) + ")");
    // Three comments give three row heights, and none still gives one, for the placeholder. The
    // sum has to agree with numberOfRowsInSection and heightForRowAt, because a table that does
    // not scroll would cut off rows beyond its height.
    commentsTableHeight->setConstant(commentRowHeight * static_cast<double>(std::max<std::size_t>(comments.size(), 1)));
    commentsTableView->reloadData();
}

std::string PostDetailViewController::formatDate(const std::optional<core::Date>& date) {
    return date ? timeAgoDisplay(*date) : std::string();
}

void PostDetailViewController::loadComments() {
    // The comments' own section says why they could not be had, with its retry.
    NetworkService::getComments(post.id, load.read(
                                             "comments",
                                             [this](std::vector<Comment> loaded) {
                                                 // The flag is cleared before updateCommentsSection
                                                 // runs, since that method decides by it whether to
                                                 // show the list or the error.
                                                 commentsLoadFailed = false;
                                                 comments = std::move(loaded);
                                                 updateCommentsSection();
                                             },
                                             [this](const NetworkError& error) {
                                                 // A failed read leaves the earlier comments in
                                                 // memory but puts the error view in their place.
                                                 commentsLoadFailed = true;
                                                 commentsErrorView->configure(error.localizedDescription());
                                                 updateCommentsSection();
                                             }));
}

void PostDetailViewController::refreshPostDetail() {
    // No failure handler is passed, unlike in loadComments: how a failed detail read is shown
    // follows from the options given to load.attach.
    NetworkService::getPostDetail(post.id, load.read([this](Post loaded) {
        post = std::move(loaded);
        // Set before the two calls below: configureWithPost reaches updateCountTitles, which would
        // otherwise go on showing the counts as unknown although they have come.
        countsKnown = true;
        showMoreItem();
        configureWithPost();
        commentsTableView->reloadData();
        imagesCollectionView->reloadData();
    }));
}

void PostDetailViewController::reload() {
    // A post in hand is read again only when the screen is shown again (or after a write that
    // overtook a read), never at its first showing.
    needsDetailFetchOnAppear = false;
    // Post and comments are two separate requests, so one can fail and show its error while the
    // other still refreshes its part of the page.
    refreshPostDetail();
    loadComments();
}

// ---- Lists -------------------------------------------------------------------------------------

int PostDetailViewController::numberOfRowsInSection(ui::TableView&, int) {
    // An empty list still reports one row, which cellForRowAt fills with the placeholder.
    return static_cast<int>(std::max<std::size_t>(comments.size(), 1));
}

std::shared_ptr<ui::TableViewCell> PostDetailViewController::cellForRowAt(ui::TableView& tableView,
                                                                          ui::IndexPath indexPath) {
    // The unchecked cast holds because setupComments registered PostCommentCell under this
    // identifier. Registering another class there would make it invalid.
    auto cell = std::static_pointer_cast<PostCommentCell>(
        tableView.dequeueReusableCell(PostCommentCell::reuseIdentifier, indexPath));
    // Row 0 of an empty list fails this test and becomes the placeholder, as would an index
    // outside the list, so the vector is never read out of range.
    if (indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < comments.size())
        cell->configure(comments[static_cast<std::size_t>(indexPath.row)]);
    else cell->configureEmpty();
    return cell;
}

// The height is the same for real rows and the placeholder; updateCommentsSection relies on that
// when it multiplies.
double PostDetailViewController::heightForRowAt(ui::TableView&, ui::IndexPath) { return commentRowHeight; }

int PostDetailViewController::numberOfItemsInSection(ui::CollectionView&, int) {
    return post.images ? static_cast<int>(post.images->size()) : 0;
}

std::shared_ptr<ui::CollectionViewCell> PostDetailViewController::cellForItemAt(ui::CollectionView& collectionView,
                                                                                ui::IndexPath indexPath) {
    auto cell = std::static_pointer_cast<PostImageCell>(
        collectionView.dequeueReusableCell(PostImageCell::reuseIdentifier, indexPath));
    // The index is checked against the pictures held now; if it lies outside them, the cell is
    // returned as it was dequeued.
    if (post.images && indexPath.item() >= 0 && static_cast<std::size_t>(indexPath.item()) < post.images->size())
        cell->configure((*post.images)[static_cast<std::size_t>(indexPath.item())]);
    return cell;
}

bool PostDetailViewController::shouldReturn(ui::TextField&) {
    // The keyboard's send key takes the same path as the send button, with the same checks for
    // empty text and a comment still on its way.
    sendComment();
    return true;
}

// ---- Actions -----------------------------------------------------------------------------------

void PostDetailViewController::likeTapped() {
    // A tap during a running request is dropped, as a second toggle would undo the first. The
    // reply clears the flag before looking at the result, so a failure does not leave the button
    // dead.
    if (isLiking) return;
    isLiking = true;
    NetworkService::togglePostLike(post.id, load.writeThenReadAgain([this](Result<std::map<std::string, bool>> result) {
        isLiking = false;
        if (!result) {
            Toast::showError(messageAfter("点赞失败: ", result.error()), *view());
            return;
        }
        // toggledState gets the old value as its argument, and exchange then stores the new one
        // and returns the old. From unliked with 5 likes, a reply of liked = true gives 6. If the
        // screen already believed it was liked, the count stays at 5. The count does not go below
        // 0.
        const bool wasLiked = std::exchange(isLiked, toggledState(*result, "liked", isLiked));
        // The count moves with the like the screen saw change, once.
        if (isLiked != wasLiked) post.likeCount = std::max<int64_t>(post.likeCount + (isLiked ? 1 : -1), 0);
        updateLikeUI();
        updateCountTitles();
        Toast::showSuccess(isLiked ? "点赞成功" : "已取消点赞", *view());
    }));
}

void PostDetailViewController::updateCountTitles() {
    // A placeholder's counters are not real numbers, so the titles are given no value at all
    // instead of a misleading zero.
    likeButton->setTitle(countTitle(countsKnown ? std::optional(post.likeCount) : std::nullopt));
    commentButton->setTitle(countTitle(countsKnown ? std::optional(post.commentCount) : std::nullopt));
}

void PostDetailViewController::updateLikeUI() {
    // Changes only the heart; the number beside it belongs to updateCountTitles, so likeTapped
    // calls both.
    likeButton->setImage(ui::Image::systemName(isLiked ? "heart.fill" : "heart"));
    // Unliked, the heart keeps the bar's own colour: the system's label colour is black in a light
    // appearance, which vanishes on this screen's dark background.
    likeButton->setTintColor(isLiked ? AppColors::danger() : AppColors::textSecondary());
}

// Puts the cursor in the input field, which brings up the keyboard; nothing is sent until the
// reader does so.
void PostDetailViewController::commentTapped() { commentTextField->becomeFirstResponder(); }

void PostDetailViewController::shareTapped() {
    // Title and text go to the share sheet as two items, an absent one as an empty string. The
    // pictures are not included.
    auto sheet = ui::ActivityViewController::make({post.title.value_or(""), post.content.value_or("")});
    present(sheet, true);
}

void PostDetailViewController::moreTapped() {
    // The sheet is built anew at each tap, so its first entry follows the current isCollected and
    // offers the opposite of it.
    auto sheet = ui::AlertController::make(std::nullopt, std::nullopt, ui::AlertControllerStyle::ActionSheet);
    sheet->addAction(ui::AlertAction::make(isCollected ? "取消收藏" : "收藏", ui::AlertActionStyle::Default,
                                           whileAlive(*this, [this](ui::AlertAction&) { toggleCollect(); })));
    sheet->addAction(ui::AlertAction::make("举报", ui::AlertActionStyle::Destructive,
                                           whileAlive(*this, [this](ui::AlertAction&) { showReportAlert(); })));
    sheet->addAction(ui::AlertAction::make("取消", ui::AlertActionStyle::Cancel));
    present(sheet, true);
}

void PostDetailViewController::toggleCollect() {
    // Works like likeTapped, with a flag of its own, so a like and a collect can be under way at
    // the same time.
    if (isCollecting) return;
    isCollecting = true;
    NetworkService::togglePostCollect(post.id,
                                      load.writeThenReadAgain([this](Result<std::map<std::string, bool>> result) {
                                          isCollecting = false;
                                          if (!result) {
                                              Toast::showError(messageAfter("操作失败: ", result.error()), *view());
                                              return;
                                          }
                                          // With no "collected" key in the reply the state flips:
                                          // false becomes true and the toast reports a collection.
                                          // No counter on this page depends on it, so nothing is
                                          // redrawn.
                                          isCollected = toggledState(*result, "collected", isCollected);
                                          Toast::showSuccess(isCollected ? "收藏成功" : "已取消收藏", *view());
                                      }));
}

void PostDetailViewController::showReportAlert() {
    auto alert = ui::AlertController::make("举报帖子", "请选择举报原因", ui::AlertControllerStyle::Alert);
    // One button for each reason, with cancel after them. The handler runs long after this loop
    // has ended, so it keeps its own copy of the reason.
    for (const std::string& reason : reportReasons()) {
        alert->addAction(
            ui::AlertAction::make(reason, ui::AlertActionStyle::Default,
                                  whileAlive(*this, [this, reason](ui::AlertAction&) { submitReport(reason); })));
    }
    alert->addAction(ui::AlertAction::make("取消", ui::AlertActionStyle::Cancel));
    present(alert, true);
}

void PostDetailViewController::submitReport(const std::string& reason) {
    if (isReporting) return;
    isReporting = true;
    // A report changes nothing that the page shows, so unlike the other three writes it does not
    // ask for a fresh read afterwards.
    NetworkService::reportPost(post.id, reason, whileAlive(*this, [this](Result<bool> result) {
                                   isReporting = false;
                                   // The reply's own flag says nothing the user needs: an accepted request is a filed report.
                                   if (result) Toast::showSuccess("举报已提交，我们会尽快处理", *view());
                                   else Toast::showError(messageAfter("举报失败: ", result.error()), *view());
                               }));
}

void PostDetailViewController::sendComment() {
    const std::string text = commentTextField->text();
    // With no text, or with a comment still on its way, nothing happens and the keyboard stays up.
    if (text.empty() || isSendingComment) return;
    commentTextField->resignFirstResponder();
    isSendingComment = true;
    // The sent text is captured by value so that the reply can compare it with what the field
    // holds by then.
    NetworkService::addComment(post.id, text, load.writeThenReadAgain([this, text](Result<Comment> result) {
        isSendingComment = false;
        if (!result) {
            // The field is not cleared on failure, so the reader can send the same words again.
            Toast::showError(messageAfter("评论发送失败: ", result.error()), *view());
            return;
        }
        // Appended to a list that never loaded, it would pass for the only comment: load them all.
        if (commentsLoadFailed) loadComments();
        else comments.push_back(std::move(*result));
        // Raised here so that the button is right without waiting for a new read of the post. With
        // 3 comments loaded and a count of 10, a sent comment makes the heading 4 and the button
        // 11.
        ++post.commentCount;
        updateCountTitles();
        // If the list had failed to load, the flag is still set and this keeps the error view up
        // until the read started above succeeds.
        updateCommentsSection();
        // What was typed since the send stays.
        if (commentTextField->text() == text) commentTextField->setText("");
        Toast::showSuccess("评论发送成功", *view());
    }));
}
