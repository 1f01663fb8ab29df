#include "Views/News/GameNewsDetailViewController.h"

#include <algorithm>

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "Navigation/Screens/Community.h"
#include "Services/Endpoints/ContentEndpoints.h"
#include "Utils/NumberText.h"
#include "Utils/WebURL.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/ScrollColumn.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/URL.h"
#include "platform/ui/controllers/ActivityViewController.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/images/ImageFetcher.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/views/Window.h"

namespace {

// Serves as the page's title, as the headline of an article that has none and as the text shared
// when there is no title.
constexpr const char* defaultHeadline = "游戏资讯";
// Used both for the header's height constraint and for the size its picture is fetched at, so the
// two change together.
constexpr double newsHeaderHeight = 220;
// The avatar's corner radius of 16 in setupTitleSection is half of this, which makes the avatar a
// circle; change both together.
constexpr double newsAvatarSize = 32;

// The labels are placed by anchors, so the autoresizing translation is switched off; left on, it
// would add constraints that clash with those activated later.
std::shared_ptr<ui::Label> makeLabel(const ui::Font& font, const ui::Color& color) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(font);
    label->setTextColor(color);
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    return label;
}

// The result is added as a child of the image view it stands for, so it lies over that view's
// picture and must be hidden to uncover it. The centre mode draws the symbol unscaled.
std::shared_ptr<ui::ImageView> makePlaceholder(const std::string& symbol, const ui::Color& tint) {
    auto placeholder = std::make_shared<ui::ImageView>(ui::Image::systemName(symbol));
    placeholder->setTintColor(tint);
    placeholder->setContentMode(ui::ContentMode::Center);
    placeholder->setTranslatesAutoresizingMaskIntoConstraints(false);
    return placeholder;
}

// Gives the article text and the figures the same surface. It sets no size: the caller's
// constraints and the card's contents decide that.
std::shared_ptr<ui::View> makeCard() {
    auto card = std::make_shared<ui::View>();
    card->setBackgroundColor(AppColors::surface());
    card->layer().setCornerRadius(12);
    card->setTranslatesAutoresizingMaskIntoConstraints(false);
    return card;
}

// The text when present and not empty, else `fallback`.
std::string orFallback(const std::optional<std::string>& text, const std::string& fallback) {
    return text && !text->empty() ? *text : fallback;
}

// Without a date the text is empty, but the label stays in the layout, since the content card
// hangs from its bottom edge.
std::string publishedText(const std::optional<core::Date>& date) {
    if (!date) return "";
    core::DateFormatter formatter("yyyy-MM-dd HH:mm");
    return formatter.format(*date);
}

} // namespace

// Only the id is taken; the article is fetched once the view has loaded. The views held as members
// are made here, apart from the error view and the two navigation bar buttons, so a set-up method
// may refer to a view that another one places.
GameNewsDetailViewController::GameNewsDetailViewController(int64_t postId)
    : postId(postId),
      scrollView(std::make_shared<ui::ScrollView>()),
      contentView(std::make_shared<ui::View>()),
      headerImageView(std::make_shared<ui::ImageView>()),
      headerPlaceholder(makePlaceholder("doc.richtext", AppColors::primary())),
      gameTagLabel(makeLabel(AppFonts::caption(), AppColors::primary())),
      titleLabel(makeLabel(ui::Font::systemFont(20, ui::FontWeight::Bold), AppColors::textPrimary())),
      authorAvatar(std::make_shared<ui::ImageView>()),
      authorAvatarPlaceholder(makePlaceholder("person.fill", AppColors::textSecondary())),
      authorNameLabel(makeLabel(AppFonts::caption(), AppColors::textSecondary())),
      publishedAtLabel(makeLabel(AppFonts::small(), AppColors::textTertiary())),
      contentCard(makeCard()),
      contentLabel(makeLabel(ui::Font::systemFont(15), AppColors::textPrimary())),
      statsCard(makeCard()),
      bottomBar(std::make_shared<ui::View>()),
      likeButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      likeCountLabel(makeLabel(AppFonts::caption(), AppColors::textSecondary())),
      commentButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      commentCountLabel(makeLabel(AppFonts::caption(), AppColors::textSecondary())),
      shareButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      shareCountLabel(makeLabel(AppFonts::caption(), AppColors::textSecondary())) {}

GameNewsDetailViewController::~GameNewsDetailViewController() = default;

// The order counts. setupUI has to place the scroll view and the bottom bar before load is
// attached to them, and the request goes last because it needs load, and its reply needs the
// buttons that setupNavigationBar makes.
void GameNewsDetailViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(AppColors::background());
    setTitle(defaultHeadline);
    setupUI();
    // The article that could not be had says so in the page's place, with a retry; its bar's
    // buttons go with it.
    errorView = std::make_shared<ErrorView>();
    errorView->configure("资讯加载失败");
    // The root view is passed both as the parent and as the area to centre on, because the error
    // stands in for the whole page.
    PlaceholderStack::centreOver(*view(), *view(), {errorView});
    // hasContent turns true with the first article stored, and nothing here resets post
    // afterwards.
    load.attach(*this, {.reload = [this] { loadNewsDetail(); }, .hasContent = [this] { return post.has_value(); }},
                {.errorView = errorView, .content = {scrollView, bottomBar}, .readAgainWhenShown = true});
    setupNavigationBar();
    loadNewsDetail();
}

// ---- Layout ------------------------------------------------------------------------------------

void GameNewsDetailViewController::setupUI() {
    // The bottom bar comes first: the page ends on it.
    setupBottomBar();
    ui::View& root = *view();
    scrollView->setShowsVerticalScrollIndicator(false);
    scrollView->setTranslatesAutoresizingMaskIntoConstraints(false);
    // Index 0 puts the scroll view at the back, beneath the bottom bar that is already there.
    root.insertSubview(scrollView, 0);
    fillScrollColumn(*scrollView, *contentView);
    // The scroll view ends where the bar begins, so no text lies hidden behind the bar.
    // Constraints between two views need a common ancestor, so both must be under the root by now.
    ui::LayoutConstraint::activate({
        scrollView->topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor()),
        scrollView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        scrollView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        scrollView->bottomAnchor().constraintEqualTo(bottomBar->topAnchor()),
    });
    // The sections form a chain: title block under the header, content card under the title block,
    // figures under the card, and the figures' bottom pinned to contentView's. Each call refers to
    // views placed by the one before it, and the unbroken chain gives contentView its height.
    setupHeaderImage();
    setupTitleSection();
    setupContentCard();
    setupStatsCard();
}

// The header keeps its height whatever the picture's proportions: scaling to fill and clipping cut
// off what does not fit. The tinted background and the symbol are what a post without a cover
// shows.
void GameNewsDetailViewController::setupHeaderImage() {
    headerImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    headerImageView->setClipsToBounds(true);
    headerImageView->setBackgroundColor(AppColors::primary().withAlphaComponent(0.15));
    headerImageView->setTranslatesAutoresizingMaskIntoConstraints(false);
    contentView->addSubview(headerImageView);
    headerImageView->addSubview(headerPlaceholder);
    ui::LayoutConstraint::activate({
        headerImageView->topAnchor().constraintEqualTo(contentView->topAnchor()),
        headerImageView->leadingAnchor().constraintEqualTo(contentView->leadingAnchor()),
        headerImageView->trailingAnchor().constraintEqualTo(contentView->trailingAnchor()),
        headerImageView->heightAnchor().constraintEqualToConstant(newsHeaderHeight),
        headerPlaceholder->centerXAnchor().constraintEqualTo(headerImageView->centerXAnchor()),
        headerPlaceholder->centerYAnchor().constraintEqualTo(headerImageView->centerYAnchor()),
        headerPlaceholder->widthAnchor().constraintEqualToConstant(64),
        headerPlaceholder->heightAnchor().constraintEqualToConstant(64),
    });
}

// Lays the block out downwards: the tag 16 under the header and 22 high, the headline 8 below the
// tag, the avatar 12 below the headline. The headline therefore starts 16 + 22 + 8 = 46 under the
// picture.
void GameNewsDetailViewController::setupTitleSection() {
    gameTagLabel->setBackgroundColor(AppColors::primary().withAlphaComponent(0.1));
    gameTagLabel->setTextAlignment(ui::TextAlignment::Center);
    gameTagLabel->layer().setCornerRadius(4);
    gameTagLabel->setClipsToBounds(true);
    // Hidden until updateUI finds a game name, so no empty coloured chip shows while the article
    // loads.
    gameTagLabel->setHidden(true);
    // Zero lifts the limit on lines: a long headline wraps and pushes the rows below it down.
    titleLabel->setNumberOfLines(0);
    authorAvatar->setContentMode(ui::ContentMode::ScaleAspectFill);
    authorAvatar->setClipsToBounds(true);
    authorAvatar->layer().setCornerRadius(16);
    authorAvatar->setBackgroundColor(AppColors::surfaceVariant());
    authorAvatar->setTranslatesAutoresizingMaskIntoConstraints(false);
    // These views are constrained to one another and to the header, so they all have to be in
    // contentView before the constraints are activated.
    for (const std::shared_ptr<ui::View>& member : std::initializer_list<std::shared_ptr<ui::View>>{
             gameTagLabel, titleLabel, authorAvatar, authorNameLabel, publishedAtLabel})
        contentView->addSubview(member);
    authorAvatar->addSubview(authorAvatarPlaceholder);

    // A hidden tag keeps its row, so the headline always starts at the same place. A long tag or
    // author name is cut at its end inside the page's margins.
    gameTagLabel->setContentCompressionResistancePriority(ui::ConstraintPriority::low, ui::LayoutAxis::Horizontal);
    authorNameLabel->setContentCompressionResistancePriority(ui::ConstraintPriority::low, ui::LayoutAxis::Horizontal);
    // The tag and the author name have a fixed left side and only an upper limit on the right, so
    // a short text keeps its own width and a long one stops 16 before the edge.
    ui::LayoutConstraint::activate({
        gameTagLabel->trailingAnchor().constraintLessThanOrEqualTo(contentView->trailingAnchor(), -16),
        authorNameLabel->trailingAnchor().constraintLessThanOrEqualTo(contentView->trailingAnchor(), -16),
        gameTagLabel->topAnchor().constraintEqualTo(headerImageView->bottomAnchor(), 16),
        gameTagLabel->leadingAnchor().constraintEqualTo(contentView->leadingAnchor(), 16),
        gameTagLabel->heightAnchor().constraintEqualToConstant(22),
        titleLabel->topAnchor().constraintEqualTo(gameTagLabel->bottomAnchor(), 8),
        titleLabel->leadingAnchor().constraintEqualTo(contentView->leadingAnchor(), 16),
        titleLabel->trailingAnchor().constraintEqualTo(contentView->trailingAnchor(), -16),
        authorAvatar->topAnchor().constraintEqualTo(titleLabel->bottomAnchor(), 12),
        authorAvatar->leadingAnchor().constraintEqualTo(contentView->leadingAnchor(), 16),
        authorAvatar->widthAnchor().constraintEqualToConstant(newsAvatarSize),
        authorAvatar->heightAnchor().constraintEqualToConstant(newsAvatarSize),
        authorAvatarPlaceholder->centerXAnchor().constraintEqualTo(authorAvatar->centerXAnchor()),
        authorAvatarPlaceholder->centerYAnchor().constraintEqualTo(authorAvatar->centerYAnchor()),
        authorAvatarPlaceholder->widthAnchor().constraintEqualToConstant(16),
        authorAvatarPlaceholder->heightAnchor().constraintEqualToConstant(16),
        authorNameLabel->centerYAnchor().constraintEqualTo(authorAvatar->centerYAnchor()),
        authorNameLabel->leadingAnchor().constraintEqualTo(authorAvatar->trailingAnchor(), 8),
        publishedAtLabel->topAnchor().constraintEqualTo(authorNameLabel->bottomAnchor(), 2),
        publishedAtLabel->leadingAnchor().constraintEqualTo(authorNameLabel->leadingAnchor()),
    });
}

// The label is pinned to all four sides of the card with 16 between them and has no limit on
// lines, so the card grows with the text and the page scrolls.
void GameNewsDetailViewController::setupContentCard() {
    contentLabel->setNumberOfLines(0);
    contentView->addSubview(contentCard);
    contentCard->addSubview(contentLabel);
    ui::LayoutConstraint::activate({
        contentCard->topAnchor().constraintEqualTo(publishedAtLabel->bottomAnchor(), 16),
        contentCard->leadingAnchor().constraintEqualTo(contentView->leadingAnchor(), 16),
        contentCard->trailingAnchor().constraintEqualTo(contentView->trailingAnchor(), -16),
        contentLabel->topAnchor().constraintEqualTo(contentCard->topAnchor(), 16),
        contentLabel->leadingAnchor().constraintEqualTo(contentCard->leadingAnchor(), 16),
        contentLabel->trailingAnchor().constraintEqualTo(contentCard->trailingAnchor(), -16),
        contentLabel->bottomAnchor().constraintEqualTo(contentCard->bottomAnchor(), -16),
    });
}

// Stacks a text under an icon. updateStatItem later finds the text by looking for the first label
// among the item's direct children, so the label must stay a direct child, with no other label
// before it.
std::shared_ptr<ui::View> GameNewsDetailViewController::makeStatItem(const std::string& icon, const ui::Color& tint,
                                                                     const std::string& text) {
    auto item = std::make_shared<ui::View>();
    auto iconView = std::make_shared<ui::ImageView>(ui::Image::systemName(icon));
    iconView->setTintColor(tint);
    iconView->setContentMode(ui::ContentMode::ScaleAspectFit);
    iconView->setTranslatesAutoresizingMaskIntoConstraints(false);
    auto label = makeLabel(AppFonts::caption(), AppColors::textSecondary());
    label->setText(text);
    item->addSubview(iconView);
    item->addSubview(label);
    // Top and bottom are tied through the icon and the label, which fixes the item's height; its
    // width is left to the stack that holds it.
    ui::LayoutConstraint::activate({
        iconView->topAnchor().constraintEqualTo(item->topAnchor()),
        iconView->centerXAnchor().constraintEqualTo(item->centerXAnchor()),
        iconView->widthAnchor().constraintEqualToConstant(20),
        iconView->heightAnchor().constraintEqualToConstant(20),
        label->topAnchor().constraintEqualTo(iconView->bottomAnchor(), 4),
        label->centerXAnchor().constraintEqualTo(item->centerXAnchor()),
        label->bottomAnchor().constraintEqualTo(item->bottomAnchor()),
    });
    return item;
}

// The order of the items is what updateStatItem counts by: 0 for likes, 1 for comments, 2 for
// shares. It takes the first stack view directly inside the card, so another one must not be added
// before this one.
void GameNewsDetailViewController::setupStatsCard() {
    contentView->addSubview(statsCard);
    auto stack = std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{
        // Not known until the article comes.
        makeStatItem("heart.fill", AppColors::danger(), "-- 点赞"),
        makeStatItem("bubble.left.fill", AppColors::primary(), "-- 评论"),
        makeStatItem("square.and.arrow.up", AppColors::accentGreen(), "-- 分享"),
    });
    stack->setAxis(ui::LayoutAxis::Horizontal);
    // Equal widths keep the three items evenly spaced when their figures differ in length.
    stack->setDistribution(ui::StackView::Distribution::FillEqually);
    stack->setTranslatesAutoresizingMaskIntoConstraints(false);
    statsCard->addSubview(stack);
    // The stack's 44 hold an icon of 20, a gap of 4 and 20 for the text; with 16 above and below,
    // the card is 76 high. Its bottom constraint closes the chain that gives the page its length.
    ui::LayoutConstraint::activate({
        statsCard->topAnchor().constraintEqualTo(contentCard->bottomAnchor(), 16),
        statsCard->leadingAnchor().constraintEqualTo(contentView->leadingAnchor(), 16),
        statsCard->trailingAnchor().constraintEqualTo(contentView->trailingAnchor(), -16),
        statsCard->bottomAnchor().constraintEqualTo(contentView->bottomAnchor(), -16),
        stack->topAnchor().constraintEqualTo(statsCard->topAnchor(), 16),
        stack->leadingAnchor().constraintEqualTo(statsCard->leadingAnchor(), 16),
        stack->trailingAnchor().constraintEqualTo(statsCard->trailingAnchor(), -16),
        stack->bottomAnchor().constraintEqualTo(statsCard->bottomAnchor(), -16),
        stack->heightAnchor().constraintEqualToConstant(44),
    });
}

// Puts a button and its count label into one cell of the bar and ties the tap to a method of this
// page. Both views are members passed by reference; shared_from_this recovers the shared pointers
// the view tree takes, which works because the constructor made them with make_shared.
std::shared_ptr<ui::View>
GameNewsDetailViewController::makeBottomButton(ui::Button& button, ui::Label& countLabel, const std::string& symbol,
                                               const ui::Color& tint, void (GameNewsDetailViewController::*action)()) {
    auto cell = std::make_shared<ui::View>();
    button.setImage(ui::Image::systemName(symbol));
    button.setTintColor(tint);
    button.setTranslatesAutoresizingMaskIntoConstraints(false);
    cell->addSubview(button.shared_from_this());
    cell->addSubview(countLabel.shared_from_this());
    // The statistics card above tells the counts; the bar's buttons only act, so that the article
    // does not show the same row of figures twice.
    countLabel.setHidden(true);
    // The bar is 56 high and the button 28, which leaves 14 above and below it; a touch area of 44
    // would still leave 6 on each side.
    ui::LayoutConstraint::activate({
        // In the middle of the bar, where a finger's 44 pt around the button lie within it.
        button.centerYAnchor().constraintEqualTo(cell->centerYAnchor()),
        button.centerXAnchor().constraintEqualTo(cell->centerXAnchor()),
        button.widthAnchor().constraintEqualToConstant(28),
        button.heightAnchor().constraintEqualToConstant(28),
        countLabel.centerXAnchor().constraintEqualTo(cell->centerXAnchor()),
        countLabel.bottomAnchor().constraintEqualTo(cell->bottomAnchor(), -4),
    });
    // Yields a live pointer only when a shared_ptr owns the page, so the bar is built after
    // construction, from viewDidLoad.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    // The handler calls whichever member function was passed in, so one helper serves all three
    // buttons.
    button.addTarget(
        weakSelf, [this, action](ui::Control&) { (this->*action)(); }, ui::ControlEvent::TouchUpInside);
    return cell;
}

void GameNewsDetailViewController::setupBottomBar() {
    ui::View& root = *view();
    bottomBar->setBackgroundColor(AppColors::surface());
    bottomBar->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(bottomBar);
    auto line = std::make_shared<ui::View>();
    line->setBackgroundColor(AppColors::divider());
    line->setTranslatesAutoresizingMaskIntoConstraints(false);
    bottomBar->addSubview(line);

    // An identifier for finding the button from outside, as UI tests do; it is not read out or
    // shown to the user.
    likeButton->setAccessibilityIdentifier("news.like");
    // The cells run like, comment, share from left to right, the same order as the items of the
    // statistics card.
    auto stack = std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{
        makeBottomButton(*likeButton, *likeCountLabel, "heart", AppColors::danger(),
                         &GameNewsDetailViewController::likeTapped),
        makeBottomButton(*commentButton, *commentCountLabel, "bubble.left", AppColors::textSecondary(),
                         &GameNewsDetailViewController::commentTapped),
        makeBottomButton(*shareButton, *shareCountLabel, "square.and.arrow.up", AppColors::textSecondary(),
                         &GameNewsDetailViewController::shareTapped),
    });
    stack->setAxis(ui::LayoutAxis::Horizontal);
    stack->setDistribution(ui::StackView::Distribution::FillEqually);
    stack->setTranslatesAutoresizingMaskIntoConstraints(false);
    bottomBar->addSubview(stack);

    // The bar ends at the safe area's bottom and not at the screen's edge, which keeps the buttons
    // clear of the system's strip there. The stack spans the whole bar, the divider's 1 included,
    // so the buttons are centred in the full 56.
    ui::LayoutConstraint::activate({
        bottomBar->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        bottomBar->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        bottomBar->bottomAnchor().constraintEqualTo(root.safeAreaLayoutGuide().bottomAnchor()),
        bottomBar->heightAnchor().constraintEqualToConstant(56),
        line->topAnchor().constraintEqualTo(bottomBar->topAnchor()),
        line->leadingAnchor().constraintEqualTo(bottomBar->leadingAnchor()),
        line->trailingAnchor().constraintEqualTo(bottomBar->trailingAnchor()),
        line->heightAnchor().constraintEqualToConstant(1),
        stack->topAnchor().constraintEqualTo(bottomBar->topAnchor()),
        stack->leadingAnchor().constraintEqualTo(bottomBar->leadingAnchor()),
        stack->trailingAnchor().constraintEqualTo(bottomBar->trailingAnchor()),
        stack->bottomAnchor().constraintEqualTo(bottomBar->bottomAnchor()),
    });
}

// Makes the two buttons without placing them. loadNewsDetail puts them in the bar, so they must
// exist before its reply arrives, and bookmarkTapped later changes the bookmark button's image and
// tint through the member.
void GameNewsDetailViewController::setupNavigationBar() {
    shareBarButton = std::make_shared<ui::BarButtonItem>(
        ui::Image::systemName("square.and.arrow.up"), ui::BarButtonItem::Style::Plain,
        ui::BarButtonItem::target(*this, &GameNewsDetailViewController::shareTapped));
    bookmarkButton = std::make_shared<ui::BarButtonItem>(
        ui::Image::systemName("bookmark"), ui::BarButtonItem::Style::Plain,
        ui::BarButtonItem::target(*this, &GameNewsDetailViewController::bookmarkTapped));
    shareBarButton->setTintColor(AppColors::textPrimary());
    bookmarkButton->setTintColor(AppColors::textPrimary());
    // The bar offers sharing and collecting once there is an article to share and collect.
}

// ---- Showing the post --------------------------------------------------------------------------

// The latest read wins, and a like's answer drops the reads made before it, so an older count never
// comes back over the one it moved.
void GameNewsDetailViewController::loadNewsDetail() {
    // The handler takes a Post and no error: failures are left to load, which was given the error
    // view in viewDidLoad.
    NetworkService::getPostDetail(postId, load.read([this](Post article) {
        // Tested before post is assigned, so the buttons are placed with the first article and
        // later reads leave the bar alone.
        if (!post) navigationItem().setRightBarButtonItems({shareBarButton, bookmarkButton});
        post = std::move(article);
        // The counts are read from post because article has just been moved from and its contents
        // can no longer be relied on.
        likeCount = post->likeCount;
        commentCount = post->commentCount;
        shareCount = post->shareCount;
        updateUI();
    }));
}

// Rewrites the page from post and the counts, so it can run after each read. With no article it
// returns and leaves the texts from set-up in place.
void GameNewsDetailViewController::updateUI() {
    if (!post) return;
    titleLabel->setText(orFallback(post->title, defaultHeadline));
    const std::string game = post->gameName.value_or("");
    // The spaces are padding: the tag takes its width from its text, so they keep the name off the
    // chip's edges.
    gameTagLabel->setText("  " + game + "  ");
    // With no game the text would be just four spaces, which would still show as a coloured chip.
    gameTagLabel->setHidden(game.empty());
    authorNameLabel->setText(orFallback(post->authorName, "编辑"));
    publishedAtLabel->setText(publishedText(post->createdAt));
    contentLabel->setText(orFallback(post->content, "暂无内容"));
    // The symbol goes as soon as loadImage accepts the link, not when the picture arrives. A post
    // without a cover, or with a link that is refused, keeps it. The test for a cover comes first,
    // so an empty optional is not dereferenced. The avatar below follows the same rule.
    headerPlaceholder->setHidden(post->coverImage && loadImage(*post->coverImage, *headerImageView,
                                                               {ui::Screen::main().bounds.width(), newsHeaderHeight}));
    authorAvatarPlaceholder->setHidden(post->authorAvatar &&
                                       loadImage(*post->authorAvatar, *authorAvatar, {newsAvatarSize, newsAvatarSize}));

    updateStatItem(0, std::to_string(likeCount) + " 点赞");
    updateStatItem(1, std::to_string(commentCount) + " 评论");
    // A share count the server left out is not known: it reads "--", not 0.
    updateStatItem(2, countText(shareCount) + " 分享");
    likeCountLabel->setText(std::to_string(likeCount));
    commentCountLabel->setText(std::to_string(commentCount));
    shareCountLabel->setText(countText(shareCount));
}

// No member points to these labels, so the tree is searched: the first stack in the card, the item
// at index, then the first label in that item. The casts give null for views of another type,
// which is how the icon is passed over.
void GameNewsDetailViewController::updateStatItem(std::size_t index, const std::string& text) {
    for (const std::shared_ptr<ui::View>& child : statsCard->subviews()) {
        auto* stack = dynamic_cast<ui::StackView*>(child.get());
        if (!stack) continue;
        // An index past the last item, such as 3 with three items, changes nothing.
        if (index >= stack->arrangedSubviews().size()) return;
        for (const std::shared_ptr<ui::View>& part : stack->arrangedSubviews()[index]->subviews()) {
            if (auto* label = dynamic_cast<ui::Label*>(part.get())) {
                label->setText(text);
                return;
            }
        }
        // Reached when the item holds no label; the search ends with the first stack either way.
        return;
    }
}

// Tells whether a fetch was started, not whether a picture came. shownSize is the size on the
// page, which pixels converts for the fetch.
bool GameNewsDetailViewController::loadImage(const std::string& link, ui::ImageView& imageView, core::Size shownSize) {
    // Pictures come from web addresses only.
    const std::optional<core::URL> url = webURL(link);
    if (!url) return false;
    // The picture may arrive after the page has closed, and the callback holds a bare pointer to
    // the image view, so whileAlive ties it to that view. An empty result leaves the view as it
    // was.
    ui::ImageFetcher::shared().fetch(*url, ui::Screen::main().pixels(shownSize),
                                     whileAlive(imageView, [view = &imageView](std::shared_ptr<ui::Image> picture) {
                                         if (picture) view->setImage(std::move(picture));
                                     }));
    return true;
}

// ---- Actions -----------------------------------------------------------------------------------

void GameNewsDetailViewController::likeTapped() {
    // The request toggles the like, so a second tap sent before the first answer could undo it.
    // The reply clears the flag before it looks at the result, so a failure does not leave the
    // button blocked.
    if (isLiking) return;
    isLiking = true;
    NetworkService::togglePostLike(postId, load.writeThenReadAgain([this](Result<std::map<std::string, bool>> result) {
        isLiking = false;
        // Count and heart are not touched before the reply, so a failure has nothing to roll back.
        if (!result) {
            Toast::showError("操作失败", *view());
            return;
        }
        // The server's flag decides; the local state is flipped only when the reply does not carry
        // one.
        const auto flag = result->find("liked");
        const bool liked = flag != result->end() ? flag->second : !isLiked;
        // The count moves once with a change of the state; a reply that
        // repeats it counts nothing. A count the screen never saw rise is
        // not taken below zero.
        if (liked != isLiked) likeCount = liked ? likeCount + 1 : std::max<int64_t>(likeCount - 1, 0);
        // Assigned after the count, which needs the old state for its comparison. With 12 likes
        // and isLiked false, a reply of true gives 13; a second reply of true finds no change and
        // leaves 13.
        isLiked = liked;
        updateLikeUI();
    }));
}

// Redraws only what a like changes, the heart and its figure, so the texts and pictures are not
// set again.
void GameNewsDetailViewController::updateLikeUI() {
    likeButton->setImage(ui::Image::systemName(isLiked ? "heart.fill" : "heart"));
    likeCountLabel->setText(std::to_string(likeCount));
    updateStatItem(0, std::to_string(likeCount) + " 点赞");
}

// Collecting changes no figure on the page, so the reply is guarded by whileAlive alone and does
// not go through load as a like does. The flag again allows one toggle at a time and is cleared on
// failure too.
void GameNewsDetailViewController::bookmarkTapped() {
    if (isBookmarking) return;
    isBookmarking = true;
    NetworkService::togglePostCollect(
        postId, whileAlive(*this, [this](Result<std::map<std::string, bool>> result) {
            isBookmarking = false;
            if (!result) {
                Toast::showError("操作失败", *view());
                return;
            }
            const auto flag = result->find("collected");
            // As with the like, the server's flag wins, and flipping the local state is the
            // fallback for a reply without it. The symbol, the tint and the toast below all follow
            // the new value.
            isBookmarked = flag != result->end() ? flag->second : !isBookmarked;
            bookmarkButton->setImage(ui::Image::systemName(isBookmarked ? "bookmark.fill" : "bookmark"));
            bookmarkButton->setTintColor(isBookmarked ? AppColors::accentGold() : AppColors::textPrimary());
            Toast::showSuccess(isBookmarked ? "已收藏" : "已取消收藏", *view());
        }));
}

// Serves the button in the navigation bar as well as the one in the bottom bar. post is tested
// first, so its title is read only when there is an article.
void GameNewsDetailViewController::shareTapped() {
    const std::string headline = post && post->title ? *post->title : defaultHeadline;
    present(ui::ActivityViewController::make({headline}), true);
}

// Needs only the post's id, so it does not depend on the article's contents. Outside a navigation
// controller the pointer is null and the tap does nothing.
void GameNewsDetailViewController::commentTapped() {
    if (ui::NavigationController* navigation = navigationController())
        navigation->pushViewController(Screens::makeCommentDetail(postId), true);
}
