/*
 * Shows one game's page: cover, info card, description, screenshot strip, ratings and an install
 * button. viewDidLoad builds the layout, connects the view model and then asks for the game; each
 * update runs updateUI, which refills the page from the view model. The strip and the ratings
 * table read the view model directly as their data source, so they must be reloaded whenever it
 * changes. Three constraints are kept as members, because the cover and the ratings change height
 * once the data is known.
 */
#include "Views/Profile/GameDetailViewController.h"

#include <numeric>
#include <optional>
#include <string>
#include <utility>

#include "Constants/AppColors.h"
#include "Utils/NumberText.h"
#include "ViewModels/GameDetailViewModel.h"
#include "Views/Common/ListBinding.h"
#include "Views/Common/LoadBinding.h"
#include "Views/Common/NeonButton.h"
#include "Views/Common/ScrollColumn.h"
#include "Views/Common/TechCardView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Profile/GameRatingCell.h"
#include "Views/Profile/GameScreenshotCell.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/views/Window.h"

using GameDetail::GameRatingCell;
using GameDetail::GameScreenshotCell;

namespace {

// Used both for the cover's constraint and for the size of the picture that is fetched, so the two
// stay in step.
constexpr double coverHeightWithPicture = 220;
// The ratings' area before the page has come, under the loading overlay.
constexpr double ratingsAreaHeight = 400;

// The text is given only for the fixed section titles; the other labels stay empty until updateUI
// fills them.
std::shared_ptr<ui::Label> makeGameLabel(const ui::Font& font, const ui::Color& color, const std::string& text = {}) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(font);
    label->setTextColor(color);
    label->setText(text);
    return label;
}

} // namespace

GameDetailViewController::GameDetailViewController(int64_t gameId)
    : viewModel(std::make_unique<GameDetailViewModel>()),
      gameId(gameId),
      scrollView(std::make_shared<ui::ScrollView>()),
      contentView(std::make_shared<ui::View>()),
      coverImageView(std::make_shared<ui::ImageView>()),
      infoCard(std::make_shared<TechCardView>(TechCardView::Style::normal)),
      titleLabel(makeGameLabel(ui::Font::boldSystemFont(22), AppColors::textPrimary())),
      genreLabel(makeGameLabel(ui::Font::systemFont(13), AppColors::cyberCyan())),
      ratingLabel(makeGameLabel(ui::Font::systemFont(16, ui::FontWeight::Semibold), AppColors::warning())),
      downloadsLabel(makeGameLabel(ui::Font::systemFont(13), AppColors::textSecondary())),
      descriptionLabel(makeGameLabel(ui::Font::systemFont(15), AppColors::textSecondary())),
      screenshotsTitleLabel(makeGameLabel(ui::Font::boldSystemFont(18), AppColors::textPrimary(), "游戏截图")),
      screenshotsLayout(std::make_shared<ui::CollectionViewFlowLayout>()),
      ratingsTitleLabel(makeGameLabel(ui::Font::boldSystemFont(18), AppColors::textPrimary(), "用户评价")),
      ratingsTableView(std::make_shared<ui::TableView>(ui::TableViewStyle::Plain)),
      installButton(std::make_shared<NeonButton>(NeonButton::Style::primary)),
      sectionsStack(std::make_shared<ui::StackView>()),
      screenshotsSection(std::make_shared<ui::View>()),
      ratingsSection(std::make_shared<ui::View>()) {
    // The strip runs sideways, and its insets of 16 line the first picture up with the page's
    // margin. The collection view is created after this, from the finished layout.
    screenshotsLayout->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
    screenshotsLayout->setMinimumLineSpacing(12);
    screenshotsLayout->setSectionInset({0, 16, 0, 16});
    screenshotsCollectionView = std::make_shared<ui::CollectionView>(ui::Rect{}, screenshotsLayout);
}

// Stops a cover still on its way, as no page is left to show it. There is nothing to cancel if no
// picture was ever asked for.
GameDetailViewController::~GameDetailViewController() {
    if (coverFetch) coverFetch->cancel();
}

// The view model must be bound before the load starts, or an early answer would be missed.
void GameDetailViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
    setupViewModel();
    viewModel->loadGameDetail(gameId);
}

// ---- Layout ------------------------------------------------------------------------------------

void GameDetailViewController::setupUI() {
    // Works in a fixed order: look, data sources, view tree, constraints. The constraints come
    // last because they refer to superviews and to neighbours, which must already be in the same
    // tree.
    ui::View& root = *view();
    root.setBackgroundColor(AppColors::deepSpaceBlack());
    setTitle("游戏详情");
    if (ui::NavigationController* navigation = navigationController())
        navigation->navigationBar().setTintColor(AppColors::navigationTint());

    coverImageView->setBackgroundColor(AppColors::darkSurface());
    coverImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    // Aspect fill scales the picture until it covers the frame, so the part that sticks out has to
    // be cut off.
    coverImageView->setClipsToBounds(true);
    genreLabel->setBackgroundColor(AppColors::cyberCyan().withAlphaComponent(0.15));
    genreLabel->layer().setCornerRadius(4);
    genreLabel->setClipsToBounds(true);
    genreLabel->setTextAlignment(ui::TextAlignment::Center);
    // No line limit, so the description can grow with its text and push the later sections down.
    descriptionLabel->setNumberOfLines(0);

    // Needs a shared_ptr to own the controller already, which is why this is not done in the
    // constructor. The lists receive weak pointers, since the controller owns them and shared ones
    // would form a cycle.
    auto self = std::static_pointer_cast<GameDetailViewController>(shared_from_this());
    screenshotsCollectionView->setBackgroundColor(ui::Color::clear());
    screenshotsCollectionView->setShowsHorizontalScrollIndicator(false);
    screenshotsCollectionView->registerClass<GameScreenshotCell>(GameScreenshotCell::reuseIdentifier);
    screenshotsCollectionView->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
    screenshotsCollectionView->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(self));
    ratingsTableView->setBackgroundColor(ui::Color::clear());
    ratingsTableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // The table lies inside a scrolling page, so it does not scroll itself. Its height is set to
    // the sum of its rows instead, and the page moves as a whole.
    ratingsTableView->setScrollEnabled(false);
    ratingsTableView->registerClass<GameRatingCell>(GameRatingCell::reuseIdentifier);
    ratingsTableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    ratingsTableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    installButton->setTitle("立即下载");
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    installButton->addTarget(
        weakSelf, [this](ui::Control&) { installButtonTapped(); }, ui::ControlEvent::TouchUpInside);

    root.addSubview(scrollView);
    fillScrollColumn(*scrollView, *contentView);
    contentView->addSubview(coverImageView);
    // Added after the cover so that the card is drawn on top where the two overlap.
    contentView->addSubview(infoCard);
    for (const auto& label : {titleLabel, genreLabel, ratingLabel, downloadsLabel}) infoCard->addSubview(label);
    // A wrapper around the description alone: the stack spans the full width, and the wrapper lets
    // the text keep a margin of its own.
    auto descriptionSection = std::make_shared<ui::View>();
    descriptionSection->addSubview(descriptionLabel);
    screenshotsSection->addSubview(screenshotsTitleLabel);
    screenshotsSection->addSubview(screenshotsCollectionView);
    ratingsSection->addSubview(ratingsTitleLabel);
    ratingsSection->addSubview(ratingsTableView);
    // The order here is the order on the page. The screenshot and ratings sections are members
    // because they are hidden when they have nothing to show; the description section is never
    // hidden and needs no name outside this method.
    for (const std::shared_ptr<ui::View>& section : {descriptionSection, screenshotsSection, ratingsSection})
        sectionsStack->addArrangedSubview(section);
    sectionsStack->setAxis(ui::LayoutAxis::Vertical);
    sectionsStack->setSpacing(24);
    contentView->addSubview(sectionsStack);
    root.addSubview(installButton);

    // The scroll view ends 16 above the install button, so the page never runs behind it and the
    // content needs no extra room at its foot.
    scrollView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(root.safeAreaLayoutGuide().snp().top);
        make.leading.trailing.equalToSuperview();
        make.bottom.equalTo(installButton->snp().top).offset(-16);
    });
    coverImageView->snp().makeConstraints(
        [](ui::ConstraintMaker& make) { make.top.leading.trailing.equalToSuperview(); });
    infoCard->snp().makeConstraints(
        [&](ui::ConstraintMaker& make) { make.leading.trailing.equalToSuperview().inset(16); });
    // The card overlaps the cover's foot; without a cover it starts 16 below the page's top.
    coverHeight = coverImageView->heightAnchor().constraintEqualToConstant(coverHeightWithPicture);
    // With the cover in place the card's top lies at 220 - 24 = 196. This constraint and the two
    // heights are built from anchors and kept, because updateCover and updateRatings change their
    // constants later.
    cardTop = infoCard->topAnchor().constraintEqualTo(coverImageView->bottomAnchor(), -24);
    ratingsHeight = ratingsTableView->heightAnchor().constraintEqualToConstant(ratingsAreaHeight);
    ui::LayoutConstraint::activate({coverHeight, cardTop, ratingsHeight});
    titleLabel->snp().makeConstraints(
        [](ui::ConstraintMaker& make) { make.top.leading.trailing.equalToSuperview().inset(16); });
    // The genre is as wide as its text but must end 8 before the rating, so a long genre is
    // shortened rather than drawn under the score.
    genreLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(titleLabel->snp().bottom).offset(10);
        make.leading.equalToSuperview().offset(16);
        make.height.equalTo(24);
        make.trailing.lessThanOrEqualTo(ratingLabel->snp().leading).offset(-8);
    });
    // Centred on the genre badge, so the two labels share a line although their fonts differ.
    ratingLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.centerY.equalTo(genreLabel->snp().centerY);
        make.trailing.equalToSuperview().offset(-16);
    });
    // The bottom constraint closes the chain from the title down, which gives the card its height.
    downloadsLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(genreLabel->snp().bottom).offset(8);
        make.leading.trailing.equalToSuperview().inset(16);
        make.bottom.equalToSuperview().offset(-16);
    });
    // Reaches both edges of the page so that the screenshots can scroll from side to side of the
    // screen; each section sets its own margins. The bottom constraint ties the stack to the
    // content and so fixes how far the page scrolls.
    sectionsStack->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(infoCard->snp().bottom).offset(20);
        make.leading.trailing.equalToSuperview();
        make.bottom.equalToSuperview().offset(-16);
    });
    descriptionLabel->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.bottom.equalToSuperview();
        make.leading.trailing.equalToSuperview().inset(16);
    });
    screenshotsTitleLabel->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.equalToSuperview();
        make.leading.equalToSuperview().offset(16);
    });
    // The height equals that of an item in sizeForItemAt, so the strip holds exactly one row.
    // Change both through the same constant.
    screenshotsCollectionView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(screenshotsTitleLabel->snp().bottom).offset(12);
        make.leading.trailing.bottom.equalToSuperview();
        make.height.equalTo(screenshotHeight);
    });
    ratingsTitleLabel->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.equalToSuperview();
        make.leading.equalToSuperview().offset(16);
    });
    // Sets no height here: ratingsHeight supplies it and changes with the rows.
    ratingsTableView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(ratingsTitleLabel->snp().bottom).offset(12);
        make.leading.trailing.bottom.equalToSuperview();
    });
    // Tied to root and not to the scrolling content, so the button stays within reach at any
    // scroll position.
    installButton->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.trailing.equalToSuperview().inset(24);
        make.bottom.equalTo(root.safeAreaLayoutGuide().snp().bottom).offset(-16);
        make.height.equalTo(48);
    });
}

// A game that could not be had says so in the page's place, with a retry.
void GameDetailViewController::setupViewModel() {
    errorView = std::make_shared<ErrorView>();
    errorView->configure("游戏详情加载失败");
    PlaceholderStack::centreOver(*view(), *view(), {errorView});
    // Tells the binding how to load again, how to know that there is something to show, and which
    // views make up the page. The scroll view and the install button are listed together, as a
    // button without its game would make no sense.
    load.attach(*this,
                {.reload = [this] { viewModel->loadGameDetail(gameId); },
                 .hasContent = [this] { return viewModel->game.has_value(); }},
                {.errorView = errorView, .content = {scrollView, installButton}, .readAgainWhenShown = true});
    load.bind(*viewModel);
    // An update may come more than once for a page, so whatever updateUI calls has to bear being
    // repeated.
    viewModel->onUpdate = whileAlive(*this, [this] { updateUI(); });
}

void GameDetailViewController::updateUI() {
    // Without a game the labels keep what they show.
    if (!viewModel->game) return;
    const GameDetailItem& game = *viewModel->game;
    titleLabel->setText(game.name);
    // The spaces are the tinted label's inner margins.
    genreLabel->setText("  " + game.category.value_or("") + "  ");
    // A game nobody has rated has no score yet, not a score of 0.
    ratingLabel->setText(game.ratingCount > 0
                             ? "★ " + shortestDecimal(game.rating) + " (" + std::to_string(game.ratingCount) + "人评价)"
                             : "暂无评分");
    downloadsLabel->setText(std::to_string(game.downloadCount) + " 次下载");
    descriptionLabel->setText(game.description);

    // A missing list and an empty one count the same. The test also guards the call to front()
    // below, which must not be made on an empty list.
    const bool hasScreenshots = game.screenshots && !game.screenshots->empty();
    screenshotsSection->setHidden(!hasScreenshots);
    // Reloaded even when the section is hidden, so the strip never keeps an item count from
    // earlier data.
    screenshotsCollectionView->reloadData();
    // The first screenshot serves as the cover, then the icon if its text is not empty, and
    // otherwise nullopt, which tells updateCover to fold the cover away. A game with no
    // screenshots and an empty icon text thus has no cover.
    if (hasScreenshots) updateCover(game.screenshots->front());
    else updateCover(game.icon && !game.icon->empty() ? game.icon : std::nullopt);
    updateRatings();
}

// A cover comes once per page; a game without any picture shows none rather than an empty one.
void GameDetailViewController::updateCover(const std::optional<std::string>& picture) {
    // The fetch is held from the moment it starts, not from the arrival of the picture, so an
    // update in between does not start a second one.
    if (coverFetch) return;
    if (!picture) {
        // Hiding a view does not give up its space, so the height is set to 0 as well. The card's
        // offset must change with it: at -24 from a cover of height 0 the card would begin 24
        // above the page's top.
        coverImageView->setHidden(true);
        coverHeight->setConstant(0);
        cardTop->setConstant(16);
        return;
    }
    // The picture is asked for in the pixels of the area it fills, the full screen width by the
    // cover's height, and not in its original size.
    const core::Size shown{ui::Screen::main().bounds.width(), coverHeightWithPicture};
    coverFetch = ui::ImageFetcher::shared().fetch(*picture, ui::Screen::main().pixels(shown),
                                                  whileAlive(*this, [this](std::shared_ptr<ui::Image> image) {
                                                      // Without an image the cover keeps its dark
                                                      // background and its height, so the page does not
                                                      // jump.
                                                      if (image) coverImageView->setImage(std::move(image));
                                                  }));
}

// The ratings' section is as tall as its rows and folds away while there are none.
void GameDetailViewController::updateRatings() {
    // Hides the title along with the table; the stack then closes the gap.
    ratingsSection->setHidden(viewModel->ratings.empty());
    // The view has no width before its first layout, and text measured at a width of 0 would give
    // useless heights, so the screen's width stands in.
    const double width = view()->bounds().width() > 0 ? view()->bounds().width() : ui::Screen::main().bounds.width();
    // Rebuilt in the order of the ratings, so that an index means the same row in both lists.
    // heightForRowAt reads from here and does not measure again.
    ratingRowHeights.clear();
    for (const GameRatingItem& rating : viewModel->ratings)
        ratingRowHeights.push_back(GameRatingCell::height(rating, width));
    // Rows of 80 and 96 give a table of 176, and no rows give 0. The start value has to be 0.0:
    // with a plain 0 the sum would be kept as an int and lose its fractions at every step.
    ratingsHeight->setConstant(std::accumulate(ratingRowHeights.begin(), ratingRowHeights.end(), 0.0));
    // Comes last, because the reload asks heightForRowAt for heights, which must already be the
    // new ones.
    ratingsTableView->reloadData();
}

// The catalogue offers no download of a game: the toast says so rather than announce one.
void GameDetailViewController::installButtonTapped() { Toast::showInfo("游戏下载暂未开放", *view()); }

// ---- Screenshot strip ----------------------------------------------------------------------------

int GameDetailViewController::numberOfItemsInSection(ui::CollectionView&, int) {
    // Both the game and its list of screenshots may be absent, and either case means an empty
    // strip.
    if (!viewModel->game || !viewModel->game->screenshots) return 0;
    return static_cast<int>(viewModel->game->screenshots->size());
}

std::shared_ptr<ui::CollectionViewCell> GameDetailViewController::cellForItemAt(ui::CollectionView& collectionView,
                                                                                ui::IndexPath indexPath) {
    // The cast is not checked and relies on setupUI having registered GameScreenshotCell under
    // this identifier.
    auto cell = std::static_pointer_cast<GameScreenshotCell>(
        collectionView.dequeueReusableCell(GameScreenshotCell::reuseIdentifier, indexPath));
    // A negative index turns into a huge number here, but the condition below tests the sign
    // first. For an index outside the list the cell is returned without being configured, since
    // the strip must be given a cell in any case.
    const auto item = static_cast<std::size_t>(indexPath.item());
    if (indexPath.item() >= 0 && viewModel->game && viewModel->game->screenshots &&
        item < viewModel->game->screenshots->size())
        cell->configure((*viewModel->game->screenshots)[item]);
    return cell;
}

ui::Size GameDetailViewController::sizeForItemAt(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) {
    return {screenshotWidth, screenshotHeight};
}

// ---- Ratings -------------------------------------------------------------------------------------

int GameDetailViewController::numberOfRowsInSection(ui::TableView&, int) {
    // Ratings count only once there is a game, matching the check in cellForRowAt.
    return viewModel->game ? static_cast<int>(viewModel->ratings.size()) : 0;
}

std::shared_ptr<ui::TableViewCell> GameDetailViewController::cellForRowAt(ui::TableView& tableView,
                                                                          ui::IndexPath indexPath) {
    auto cell = std::static_pointer_cast<GameRatingCell>(
        tableView.dequeueReusableCell(GameRatingCell::reuseIdentifier, indexPath));
    if (!viewModel->game) return cell;
    // The lookup gives a pointer, which is null for a row outside the list; such a row keeps its
    // cell unconfigured.
    if (const GameRatingItem* rating = ListBinding::row(viewModel->ratings, indexPath.row)) cell->configure(*rating);
    return cell;
}

// Answers from the heights measured in updateRatings, the same numbers that were added up for the
// table's height, so the rows fill it exactly. A row without a measured height gets 0 and takes no
// room.
double GameDetailViewController::heightForRowAt(ui::TableView&, ui::IndexPath indexPath) {
    const double* height = ListBinding::row(ratingRowHeights, indexPath.row);
    return height ? *height : 0;
}
