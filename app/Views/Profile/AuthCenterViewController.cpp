/*
 * Shows the level the user holds, a sideways row of levels to apply for and the list of past
 * applications, all in one scrolling column. viewDidLoad builds the views, binds the loading and
 * error states, then starts the reads, and that order matters because each step uses what the one
 * before set up. When the applications arrive, updateUI refills the card, works out the height of
 * every history row and reloads both lists. The list methods then answer from the view model and
 * from those stored heights. A tap on a level pushes the application page for it.
 */
#include "Views/Profile/AuthCenterViewController.h"

#include "Constants/AppColors.h"
#include "ViewModels/AuthCenterViewModel.h"
#include "Views/Common/AuthBadgeView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/LoadBinding.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/TechCardView.h"
#include "Views/Common/ScrollColumn.h"
#include "Views/Profile/AuthApplyViewController.h"
#include "Views/Profile/ProfileAuthHistoryCell.h"
#include "Views/Profile/ProfileAuthTypeCell.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/lists/ScrollView.h"

using AuthCenter::ProfileAuthHistoryCell;
using AuthCenter::ProfileAuthTypeCell;

namespace {

std::shared_ptr<ui::Label> makeSectionTitle(const char* text) {
    auto label = std::make_shared<ui::Label>();
    label->setText(text);
    label->setFont(ui::Font::systemFont(18, ui::FontWeight::Bold));
    label->setTextColor(AppColors::textPrimary());
    return label;
}

// Scrolling sideways, each card is a line of its own, so the line spacing is the gap between
// cards. Three cards take 3 × 160 + 2 × 16 + 2 × 16 = 544 points. The item height of 200 equals
// the height constraint in setupApplySection, which leaves room for a single row; change both
// together.
std::shared_ptr<ui::CollectionViewFlowLayout> makeLevelLayout() {
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
    layout->setItemSize({160, 200});
    layout->setMinimumLineSpacing(16);
    layout->setMinimumInteritemSpacing(0);
    layout->setSectionInset({0, 16, 0, 16});
    return layout;
}

} // namespace

// Makes the views but does not connect them. historyHeight stays null until setupHistorySection,
// and the lists get their data source only in the setup methods, because shared_from_this cannot
// be used in a constructor.
AuthCenterViewController::AuthCenterViewController()
    : viewModel(std::make_unique<AuthCenterViewModel>()),
      scrollView(std::make_shared<ui::ScrollView>()),
      contentView(std::make_shared<ui::View>()),
      currentAuthCard(std::make_shared<TechCardView>(TechCardView::Style::highlighted)),
      authTypeLabel(std::make_shared<ui::Label>()),
      authDescriptionLabel(std::make_shared<ui::Label>()),
      authBadge(std::make_shared<AuthBadgeView>()),
      applySectionTitle(makeSectionTitle("申请认证")),
      applyCollectionView(std::make_shared<ui::CollectionView>(makeLevelLayout())),
      historySectionTitle(makeSectionTitle("申请记录")),
      historyTableView(std::make_shared<ui::TableView>()),
      errorView(std::make_shared<ErrorView>()) {}

AuthCenterViewController::~AuthCenterViewController() = default;

void AuthCenterViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // Must come before loadData: updateUI writes to historyHeight, which exists only once the
    // history section has been set up.
    setupUI();
    setupViewModel();
    loadData();
}

// ---- Layout ------------------------------------------------------------------------------------

void AuthCenterViewController::setupUI() {
    ui::View& root = *view();
    setTitle("认证中心");
    root.setBackgroundColor(AppColors::deepSpaceBlack());
    // The tint is set only when the page sits in a navigation controller; it is the shared bar
    // that is changed, not a view of this page.
    if (ui::NavigationController* navigation = navigationController())
        navigation->navigationBar().setTintColor(AppColors::navigationTint());

    scrollView->setShowsVerticalScrollIndicator(false);
    pinScrollColumn(root, root.safeAreaLayoutGuide().topAnchor(), *scrollView, *contentView);
    // The three sections go in from top to bottom. Each ties its title to the bottom of the
    // section before, which must already be in contentView when that constraint is activated.
    setupCurrentAuthCard();
    setupApplySection();
    setupHistorySection();
}

// Builds the frame of the card only. The badge's level and the two texts stay unset until updateUI
// fills them from the first answer.
void AuthCenterViewController::setupCurrentAuthCard() {
    ui::View& content = *contentView;
    auto cardTitle = std::make_shared<ui::Label>();
    cardTitle->setText("当前认证");
    cardTitle->setFont(ui::Font::systemFont(16, ui::FontWeight::Semibold));
    cardTitle->setTextColor(AppColors::textPrimary());
    authBadge->setSize(48);
    authTypeLabel->setFont(ui::Font::systemFont(20, ui::FontWeight::Bold));
    authTypeLabel->setTextColor(AppColors::textPrimary());
    authDescriptionLabel->setFont(ui::Font::systemFont(14));
    authDescriptionLabel->setTextColor(AppColors::textSecondary());
    authDescriptionLabel->setNumberOfLines(0);

    currentAuthCard->setTranslatesAutoresizingMaskIntoConstraints(false);
    content.addSubview(currentAuthCard);
    for (const auto& view :
         std::initializer_list<std::shared_ptr<ui::View>>{cardTitle, authBadge, authTypeLabel, authDescriptionLabel}) {
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        currentAuthCard->addSubview(view);
    }
    // The card has no height of its own: title, level name and description are chained down to its
    // bottom edge, so a longer list of benefits makes it taller. The badge is not tied to the
    // bottom and takes no part in this. On a page 375 wide the card is 343 wide, the texts start
    // at 16 + 48 + 16 = 80 and are 343 - 80 - 16 = 247 wide.
    ui::View& card = *currentAuthCard;
    ui::LayoutConstraint::activate({
        card.topAnchor().constraintEqualTo(content.topAnchor(), 16),
        card.leadingAnchor().constraintEqualTo(content.leadingAnchor(), 16),
        card.trailingAnchor().constraintEqualTo(content.trailingAnchor(), -16),
        cardTitle->topAnchor().constraintEqualTo(card.topAnchor(), 16),
        cardTitle->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 16),
        authBadge->topAnchor().constraintEqualTo(cardTitle->bottomAnchor(), 16),
        authBadge->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 16),
        authBadge->widthAnchor().constraintEqualToConstant(48),
        authBadge->heightAnchor().constraintEqualToConstant(48),
        authTypeLabel->topAnchor().constraintEqualTo(cardTitle->bottomAnchor(), 16),
        authTypeLabel->leadingAnchor().constraintEqualTo(authBadge->trailingAnchor(), 16),
        authTypeLabel->trailingAnchor().constraintEqualTo(card.trailingAnchor(), -16),
        authDescriptionLabel->topAnchor().constraintEqualTo(authTypeLabel->bottomAnchor(), 8),
        authDescriptionLabel->leadingAnchor().constraintEqualTo(authBadge->trailingAnchor(), 16),
        authDescriptionLabel->trailingAnchor().constraintEqualTo(card.trailingAnchor(), -16),
        authDescriptionLabel->bottomAnchor().constraintEqualTo(card.bottomAnchor(), -16),
    });
}

void AuthCenterViewController::setupApplySection() {
    ui::View& content = *contentView;
    applyCollectionView->setBackgroundColor(ui::Color::clear());
    applyCollectionView->setShowsHorizontalScrollIndicator(false);
    // The class is registered under the same identifier that cellForItemAt asks for, and that
    // method casts the cell to this class without a check, so the two must stay in step.
    applyCollectionView->registerClass<ProfileAuthTypeCell>(ProfileAuthTypeCell::reuseIdentifier);
    // shared_from_this needs the controller to be owned by a shared_ptr already, and throws
    // otherwise. The lists get weak pointers because the controller owns them: strong ones would
    // form a cycle and keep both alive for good.
    auto self = std::static_pointer_cast<AuthCenterViewController>(shared_from_this());
    applyCollectionView->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
    applyCollectionView->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(self));
    applySectionTitle->setTranslatesAutoresizingMaskIntoConstraints(false);
    applyCollectionView->setTranslatesAutoresizingMaskIntoConstraints(false);
    content.addSubview(applySectionTitle);
    content.addSubview(applyCollectionView);
    // The row reaches both edges of the page, so cards slide out at the screen's side instead of
    // being cut off at a margin. The layout's section inset of 16 still lines the first card up
    // with the title.
    ui::LayoutConstraint::activate({
        applySectionTitle->topAnchor().constraintEqualTo(currentAuthCard->bottomAnchor(), 24),
        applySectionTitle->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 16),
        applyCollectionView->topAnchor().constraintEqualTo(applySectionTitle->bottomAnchor(), 16),
        applyCollectionView->leadingAnchor().constraintEqualTo(content.leadingAnchor()),
        applyCollectionView->trailingAnchor().constraintEqualTo(content.trailingAnchor()),
        applyCollectionView->heightAnchor().constraintEqualToConstant(200),
    });
}

void AuthCenterViewController::setupHistorySection() {
    ui::View& content = *contentView;
    historyTableView->setBackgroundColor(ui::Color::clear());
    historyTableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // The table is made as tall as all its rows together, so the page's own scroll view does the
    // scrolling and the two do not compete for the same drag.
    historyTableView->setScrollEnabled(false);
    historyTableView->registerClass<ProfileAuthHistoryCell>(ProfileAuthHistoryCell::reuseIdentifier);
    auto self = std::static_pointer_cast<AuthCenterViewController>(shared_from_this());
    historyTableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    historyTableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    historySectionTitle->setTranslatesAutoresizingMaskIntoConstraints(false);
    historyTableView->setTranslatesAutoresizingMaskIntoConstraints(false);
    content.addSubview(historySectionTitle);
    content.addSubview(historyTableView);
    // Starts at zero, so the table takes no room before the first answer. The constraint is kept
    // in a member because updateUI changes its constant later.
    historyHeight = historyTableView->heightAnchor().constraintEqualToConstant(0);
    // The table's bottom closes the chain of the whole column: when historyHeight grows, the
    // content grows with it and the page scrolls further.
    ui::LayoutConstraint::activate({
        historySectionTitle->topAnchor().constraintEqualTo(applyCollectionView->bottomAnchor(), 24),
        historySectionTitle->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 16),
        historyTableView->topAnchor().constraintEqualTo(historySectionTitle->bottomAnchor(), 16),
        historyTableView->leadingAnchor().constraintEqualTo(content.leadingAnchor()),
        historyTableView->trailingAnchor().constraintEqualTo(content.trailingAnchor()),
        historyTableView->bottomAnchor().constraintEqualTo(content.bottomAnchor(), -16),
        historyHeight,
    });
}

// ---- Data --------------------------------------------------------------------------------------

// The applications are the page's read; the levels, which nothing shows, are read beside them
// without a word on failure. Back from an application, the list shows the one just made.
void AuthCenterViewController::setupViewModel() {
    PlaceholderStack::centreOver(*view(), *scrollView, {errorView});
    // Since applicationsLoaded is not reset once it is true, hasContent goes on answering yes when
    // a later read fails.
    load.attach(*this, {.reload = [this] { loadData(); }, .hasContent = [this] { return applicationsLoaded; }},
                {.errorView = errorView, .content = {scrollView}, .errorSaysWhy = true, .readAgainWhenShown = true});
}

void AuthCenterViewController::loadData() {
    // No callback is passed, so nothing on this page waits for the levels; only the read below
    // leads to updateUI.
    viewModel->loadAuthLevels();
    viewModel->loadApplications(load.read([this] {
        applicationsLoaded = true;
        updateUI();
    }));
}

// Brings the whole page in line with the view model. It can run any number of times, since every
// text, height and list is replaced rather than added to.
void AuthCenterViewController::updateUI() {
    const AuthType current = viewModel->currentAuth();
    authBadge->setAuthType(current);
    authTypeLabel->setText(displayName(current));
    if (current == AuthType::none) {
        authDescriptionLabel->setText("您还没有任何认证，选择下方认证类型开始申请");
    } else {
        // The heading takes the first line, so every benefit brings its own line break: "a" and
        // "b" give the heading, then "• a" and "• b" on lines of their own.
        std::string text = "专属权益：";
        for (const std::string& benefit : benefits(current)) text += "\n• " + benefit;
        authDescriptionLabel->setText(text);
    }
    // The cards are reloaded too, because cellForItemAt marks the one that equals the current
    // level, and that may have changed with this answer.
    applyCollectionView->reloadData();
    // Rows are 100 points; one whose rejection reason needs more is as tall as its lines.
    const double tableWidth = historyTableView->bounds().size.width;
    // Before the first layout pass the table has no width yet. The page's width stands in for it,
    // as the heights depend on where the lines wrap.
    const double width = tableWidth > 0 ? tableWidth : view()->bounds().size.width;
    historyRowHeights.clear();
    double rows = 0;
    // emplace_back returns the element it has just added, so one statement both stores the height
    // and adds it to the sum. Rows of 100, 100 and 140 leave three entries and a sum of 340.
    for (const AuthApplicationItem& application : viewModel->applications)
        rows += historyRowHeights.emplace_back(ProfileAuthHistoryCell::height(application, width));
    // Only after the heights are filled, because the table asks heightForRowAt for them. Without
    // applications the sum is 0 and the table folds away.
    historyTableView->reloadData();
    historyHeight->setConstant(rows);
}

// ---- Lists -------------------------------------------------------------------------------------

int AuthCenterViewController::numberOfItemsInSection(ui::CollectionView&, int) {
    // The count comes from a static function, not from what was read, so it does not depend on any
    // answer. The other two card methods take their level from the same list, which keeps position
    // and level matched.
    return static_cast<int>(AuthCenterViewModel::availableAuthTypes().size());
}

std::shared_ptr<ui::CollectionViewCell> AuthCenterViewController::cellForItemAt(ui::CollectionView& collectionView,
                                                                                ui::IndexPath indexPath) {
    auto cell = std::static_pointer_cast<ProfileAuthTypeCell>(
        collectionView.dequeueReusableCell(ProfileAuthTypeCell::reuseIdentifier, indexPath));
    const auto levels = AuthCenterViewModel::availableAuthTypes();
    // The negative check comes before the cast to an unsigned type. With five levels, items 0 to 4
    // are configured; for any other the cell goes back as it was dequeued.
    if (indexPath.item() >= 0 && static_cast<std::size_t>(indexPath.item()) < levels.size()) {
        const AuthType level = levels[static_cast<std::size_t>(indexPath.item())];
        cell->configure(level, level == viewModel->currentAuth());
    }
    return cell;
}

void AuthCenterViewController::didSelectItemAt(ui::CollectionView&, ui::IndexPath indexPath) {
    const auto levels = AuthCenterViewModel::availableAuthTypes();
    // Same range as in cellForItemAt; a tap outside it does nothing. The level already held is not
    // filtered out and opens its application page like the others.
    if (indexPath.item() < 0 || static_cast<std::size_t>(indexPath.item()) >= levels.size()) return;
    if (ui::NavigationController* navigation = navigationController())
        navigation->pushViewController(
            std::make_shared<AuthApplyViewController>(levels[static_cast<std::size_t>(indexPath.item())]), true);
}

int AuthCenterViewController::numberOfRowsInSection(ui::TableView&, int) {
    // The section number is ignored: all applications form one list, and before the first answer
    // it may be empty.
    return static_cast<int>(viewModel->applications.size());
}

std::shared_ptr<ui::TableViewCell> AuthCenterViewController::cellForRowAt(ui::TableView& tableView,
                                                                          ui::IndexPath indexPath) {
    // As with the cards, the cast is unchecked and relies on the registration in
    // setupHistorySection.
    auto cell = std::static_pointer_cast<ProfileAuthHistoryCell>(
        tableView.dequeueReusableCell(ProfileAuthHistoryCell::reuseIdentifier, indexPath));
    // The list can change before the table reloads: a row past it stays empty.
    if (indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < viewModel->applications.size())
        cell->configure(viewModel->applications[static_cast<std::size_t>(indexPath.row)]);
    return cell;
}

double AuthCenterViewController::heightForRowAt(ui::TableView&, ui::IndexPath indexPath) {
    // The stored heights date from the last updateUI, while the applications may have changed
    // since. With three heights stored, row 3 gets the standard height instead of reading past the
    // end.
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= historyRowHeights.size())
        return ProfileAuthHistoryCell::standardHeight;
    // These are the very values summed into historyHeight, so the rows fill the table exactly. A
    // height worked out differently here would cut off the last rows or leave a gap, as the table
    // does not scroll.
    return historyRowHeights[static_cast<std::size_t>(indexPath.row)];
}
