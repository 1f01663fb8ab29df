/*
 * Searches for a text and lists the hits, narrowed by a segment to games, posts or users. The
 * search button, a change of segment and a pull to refresh go through search() to the view model,
 * while the initial query goes to it directly. The answer comes back in onUpdate, which stores all
 * hits in heldResults; showHits then copies the chosen kind into shownResults, the only vector the
 * table reads. shownQuery names the text those hits belong to. Whatever changes shownResults must
 * be followed by a reload or by loaded(), or the table and its rows disagree.
 */
#include "Views/Profile/ProfileSearchResultsViewController.h"

#include <cctype>

#include "Constants/AppColors.h"
#include "Navigation/Screens/Community.h"
#include "Navigation/Screens/People.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/SegmentLook.h"
#include "Views/Common/TechCardView.h"
#include "Views/Common/WhileAlive.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/lists/RefreshControl.h"

using ProfileSearchResults::ProfileSearchResultCell;

namespace ProfileSearchResults {

// Works on a lowered copy, so "Game" and "GAME" both give "游戏"; an unknown or empty type gives
// "其他".
std::string kindText(const std::string& type) {
    std::string kind = type;
    // std::tolower is undefined for negative values other than EOF, and a byte above 127 can be
    // negative as a plain char, hence the cast to unsigned char first.
    for (char& c : kind) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (kind == "game") return "游戏";
    if (kind == "post") return "帖子";
    if (kind == "user") return "用户";
    return "其他";
}

ProfileSearchResultCell::ProfileSearchResultCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      cardView(std::make_shared<TechCardView>(TechCardView::Style::normal)),
      iconImageView(std::make_shared<ui::ImageView>()),
      titleLabel(std::make_shared<ui::Label>()),
      subtitleLabel(std::make_shared<ui::Label>()),
      typeLabel(std::make_shared<ui::Label>()) {
    setupUI();
}

ProfileSearchResultCell::~ProfileSearchResultCell() = default;

// Holds the look shared by all hits and runs once, from the constructor; configure afterwards
// touches only the three texts.
void ProfileSearchResultCell::setupUI() {
    setBackgroundColor(ui::Color::clear());
    contentView().setBackgroundColor(ui::Color::clear());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    iconImageView->setBackgroundColor(AppColors::darkSurface());
    iconImageView->layer().setCornerRadius(8);
    iconImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    iconImageView->setClipsToBounds(true);
    titleLabel->setFont(ui::Font::systemFont(16, ui::FontWeight::Semibold));
    titleLabel->setTextColor(AppColors::textPrimary());
    subtitleLabel->setFont(ui::Font::systemFont(13));
    subtitleLabel->setTextColor(AppColors::textSecondary());
    typeLabel->setFont(ui::Font::systemFont(11, ui::FontWeight::Medium));
    typeLabel->setTextColor(AppColors::cyberCyan());
    typeLabel->setBackgroundColor(AppColors::cyberCyan().withAlphaComponent(0.15));
    typeLabel->layer().setCornerRadius(4);
    typeLabel->setClipsToBounds(true);
    typeLabel->setTextAlignment(ui::TextAlignment::Center);

    ui::View& content = contentView();
    cardView->setTranslatesAutoresizingMaskIntoConstraints(false);
    content.addSubview(cardView);
    ui::View& card = *cardView;
    for (const auto& view :
         std::initializer_list<std::shared_ptr<ui::View>>{iconImageView, titleLabel, subtitleLabel, typeLabel}) {
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        card.addSubview(view);
    }
    // No constraint here lets the content set the row's height: that is the fixed 88 of
    // heightForRowAt. Less the 8 above and below, the card is 72 high, and the icon reaches down
    // to 12 + 56 = 68. A larger icon therefore needs a taller row as well.
    ui::LayoutConstraint::activate({
        card.topAnchor().constraintEqualTo(content.topAnchor(), 8),
        card.leadingAnchor().constraintEqualTo(content.leadingAnchor(), 16),
        card.trailingAnchor().constraintEqualTo(content.trailingAnchor(), -16),
        card.bottomAnchor().constraintEqualTo(content.bottomAnchor(), -8),
        iconImageView->topAnchor().constraintEqualTo(card.topAnchor(), 12),
        iconImageView->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 12),
        iconImageView->widthAnchor().constraintEqualToConstant(56),
        iconImageView->heightAnchor().constraintEqualToConstant(56),
        titleLabel->topAnchor().constraintEqualTo(card.topAnchor(), 14),
        titleLabel->leadingAnchor().constraintEqualTo(iconImageView->trailingAnchor(), 12),
        titleLabel->trailingAnchor().constraintLessThanOrEqualTo(typeLabel->leadingAnchor(), -8),
        subtitleLabel->topAnchor().constraintEqualTo(titleLabel->bottomAnchor(), 6),
        subtitleLabel->leadingAnchor().constraintEqualTo(iconImageView->trailingAnchor(), 12),
        subtitleLabel->trailingAnchor().constraintEqualTo(card.trailingAnchor(), -12),
        typeLabel->centerYAnchor().constraintEqualTo(card.centerYAnchor()),
        typeLabel->trailingAnchor().constraintEqualTo(card.trailingAnchor(), -12),
        typeLabel->widthAnchor().constraintGreaterThanOrEqualToConstant(50),
        typeLabel->heightAnchor().constraintEqualToConstant(24),
    });
}

// All three texts are replaced on each use, empty ones included, so a reused row shows no words of
// its former hit.
void ProfileSearchResultCell::configure(const SearchResultAdapter& result) {
    titleLabel->setText(result.title);
    subtitleLabel->setText(result.subtitle);
    // The spaces widen the tinted badge around the word once the text outgrows the minimum width
    // of 50.
    typeLabel->setText("  " + kindText(result.type) + "  ");
}

} // namespace ProfileSearchResults

// Only builds the parts and keeps the query. The wiring waits for viewDidLoad because it calls
// shared_from_this(), which has no owner to share while the constructor runs.
ProfileSearchResultsViewController::ProfileSearchResultsViewController(std::optional<std::string> query)
    : viewModel(std::make_unique<SearchViewModel>()),
      searchBar(std::make_shared<ui::SearchBar>()),
      segmentedControl(
          std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"全部", "游戏", "帖子", "用户"})),
      tableView(std::make_shared<ui::TableView>()),
      refreshControl(std::make_shared<ui::RefreshControl>()),
      errorView(std::make_shared<ErrorView>()),
      initialQuery(std::move(query)) {}

ProfileSearchResultsViewController::~ProfileSearchResultsViewController() = default;

// The order matters: setupUI makes the table and controls ready, setupViewModel sets onUpdate, and
// only then may a search start, so that its answer finds a receiver and a list to fill.
void ProfileSearchResultsViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
    setupViewModel();
    // Nothing is held yet, so there are no older hits to drop and the query can skip search().
    // shownQuery is set by hand for that reason: a repeat of the same text then counts as the text
    // already shown.
    if (initialQuery) {
        searchBar->setText(*initialQuery);
        shownQuery = *initialQuery;
        viewModel->search(*initialQuery);
    }
}

// ---- Layout ------------------------------------------------------------------------------------

void ProfileSearchResultsViewController::setupUI() {
    ui::View& root = *view();
    root.setBackgroundColor(AppColors::deepSpaceBlack());
    setTitle("搜索");
    if (ui::NavigationController* navigation = navigationController())
        navigation->navigationBar().setTintColor(AppColors::navigationTint());

    searchBar->setPlaceholder("搜索游戏、帖子、用户");
    searchBar->setSearchBarStyle(ui::SearchBarStyle::Minimal);
    searchBar->setTintColor(AppColors::cyberCyan());
    searchBar->searchTextField().setTextColor(AppColors::textPrimary());
    searchBar->searchTextField().setBackgroundColor(AppColors::darkSurface());
    // The screen must be owned by a shared_ptr by now. It holds the search bar and the table
    // strongly, so they get weak pointers back; strong ones would form a cycle that keeps all of
    // them alive.
    auto self = std::static_pointer_cast<ProfileSearchResultsViewController>(shared_from_this());
    searchBar->setDelegate(std::weak_ptr<ui::SearchBarDelegate>(self));

    segmentedControl->setSelectedSegmentIndex(0);
    segmentedControl->setBackgroundColor(AppColors::darkSurface());
    applySegmentLook(*segmentedControl, {.tint = AppColors::cyberCyan(),
                                         .selectedText = AppColors::deepSpaceBlack(),
                                         .font = ui::Font::systemFont(14),
                                         .selectedFont = ui::Font::systemFont(14, ui::FontWeight::Semibold)});
    // The controls live in this screen's view, so the screen outlives every change they send.
    segmentedControl->addAction([this](ui::Control&) { segmentChanged(); }, ui::ControlEvent::ValueChanged);

    tableView->setBackgroundColor(ui::Color::clear());
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView->registerClass<ProfileSearchResultCell>(ProfileSearchResultCell::reuseIdentifier);
    tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    refreshControl->setTintColor(AppColors::cyberCyan());

    for (const auto& item : std::initializer_list<std::shared_ptr<ui::View>>{searchBar, segmentedControl, tableView}) {
        item->setTranslatesAutoresizingMaskIntoConstraints(false);
        root.addSubview(item);
    }
    ui::LayoutConstraint::activate({
        searchBar->topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor()),
        searchBar->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        searchBar->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        segmentedControl->topAnchor().constraintEqualTo(searchBar->bottomAnchor(), 8),
        segmentedControl->leadingAnchor().constraintEqualTo(root.leadingAnchor(), 16),
        segmentedControl->trailingAnchor().constraintEqualTo(root.trailingAnchor(), -16),
        tableView->topAnchor().constraintEqualTo(segmentedControl->bottomAnchor(), 12),
        tableView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        tableView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        tableView->bottomAnchor().constraintEqualTo(root.bottomAnchor()),
    });
    PlaceholderStack::centreOver(root, *tableView, {errorView});
}

// ---- Data --------------------------------------------------------------------------------------

// The overlay covers a search while it runs; every answer ends it and the pull's spinner.
void ProfileSearchResultsViewController::setupViewModel() {
    // The binding counts shownResults, the same vector numberOfRowsInSection counts, and not
    // heldResults: a segment without hits has 0 rows even while other kinds are held.
    list.attach(*this, tableView, refreshControl,
                {.rowCount = [this] { return shownResults.size(); }, .refresh = [this] { refreshData(); }},
                {.errorView = errorView, .loadingOverlay = true, .errorSaysWhy = true, .readAgainWhenShown = true});
    list.bind(*viewModel);
    viewModel->onUpdate = whileAlive(*this, [this] {
        // The text comes from the view model and not from the search bar, where the user may have
        // typed on since the search began. Taken together with the hits, it keeps shownQuery and
        // heldResults a matching pair.
        shownQuery = viewModel->lastQuery;
        heldResults = viewModel->searchResults();
        showHits();
        // Comes last, so that the rows are already those of the new answer when the list is told
        // that loading has ended.
        list.loaded();
    });
}

// The hits of the segment chosen: all of them, or the games, posts or users alone.
void ProfileSearchResultsViewController::showHits() {
    // Indexed by segment, in the order of the titles given in the constructor; nullptr stands for
    // "全部". A new segment needs its title there, its kind here and a higher limit in the line that
    // picks the kind.
    static constexpr const char* segmentKinds[] = {nullptr, "game", "post", "user"};
    const int segment = segmentedControl->selectedSegmentIndex();
    // Segment 2 gives "post". Segment 0, a negative index for no selection and any index from 4 up
    // give nullptr, which lets all hits through and keeps the array from being read out of bounds.
    const char* kind = segment > 0 && segment < 4 ? segmentKinds[segment] : nullptr;
    // Rebuilt from heldResults each time, so going from one segment back to "全部" brings the other
    // hits back without waiting for an answer.
    shownResults.clear();
    for (const SearchResultAdapter& hit : heldResults)
        if (!kind || hit.type == kind) shownResults.push_back(hit);
}

// Another text's hits never pass for this one's, whatever becomes of its search: they go at once.
// A search of the text shown keeps its hits until the answer replaces them.
void ProfileSearchResultsViewController::search(const std::string& text) {
    // With the hits of "a" on screen, a search for "b" empties the list before the request goes
    // out. Both vectors have to be cleared: if heldResults stayed, a change of segment during the
    // search would filter the hits of "a" back into view under the new text.
    if (text != shownQuery) {
        shownQuery = text;
        heldResults.clear();
        shownResults.clear();
        // The rows are gone from shownResults, so the table must ask for its count again before it
        // draws or reports a tap on one of them.
        list.reload();
    }
    // Also reached when the text is unchanged, which is how a pull or a change of segment asks
    // again for the same words.
    viewModel->search(text, true);
}

// Ends editing even when the text is empty; in that case no search starts and the hits shown stay.
void ProfileSearchResultsViewController::searchButtonClicked(ui::SearchBar& bar) {
    bar.endEditing(true);
    const std::string text = bar.text();
    if (!text.empty()) search(text);
}

// The segment filters the hits held at once; the search is asked for again all the same.
void ProfileSearchResultsViewController::segmentChanged() {
    // Filters before the reload, since the reload reads shownResults. If the bar by now holds
    // another text than shownQuery, search() below clears these rows again and the new text's
    // answer fills the chosen segment.
    showHits();
    list.reload();
    const std::string text = searchBar->text();
    if (!text.empty()) search(text);
}

// With no text there is nothing to search: the list stands as it is and the spinner ends.
void ProfileSearchResultsViewController::refreshData() {
    const std::string text = searchBar->text();
    if (text.empty()) {
        list.loaded();
        return;
    }
    // Takes the bar's present text, so a pull after typing something new is a new search and drops
    // the old hits at once.
    search(text);
}

// ---- List --------------------------------------------------------------------------------------

int ProfileSearchResultsViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(shownResults.size());
}

std::shared_ptr<ui::TableViewCell> ProfileSearchResultsViewController::cellForRowAt(ui::TableView& table,
                                                                                    ui::IndexPath indexPath) {
    // The unchecked cast relies on setupUI having registered ProfileSearchResultCell under this
    // identifier; registering another class there would make it undefined behaviour.
    auto cell = std::static_pointer_cast<ProfileSearchResultCell>(
        table.dequeueReusableCell(ProfileSearchResultCell::reuseIdentifier, indexPath));
    // The row is looked up with a null check rather than by plain indexing; when no hit comes
    // back, the cell is returned without being configured.
    if (const SearchResultAdapter* hit = ListBinding::row(shownResults, indexPath.row)) cell->configure(*hit);
    return cell;
}

// Tied to the cell's constraints: 72 for the card and 8 above and below it. Change the two
// together.
double ProfileSearchResultsViewController::heightForRowAt(ui::TableView&, ui::IndexPath) { return 88; }

void ProfileSearchResultsViewController::didSelectRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    // Done before the checks below, so the row does not stay selected when one of them returns
    // early.
    table.deselectRow(indexPath, true);
    // Points into shownResults, so it is valid only until that vector changes; the id is handed to
    // the new screen within this call.
    const SearchResultAdapter* shown = ListBinding::row(shownResults, indexPath.row);
    ui::NavigationController* navigation = navigationController();
    if (!shown || !navigation) return;
    const SearchResultAdapter& hit = *shown;
    std::string type = hit.type;
    // Lowers the case as kindText does, so a hit badged as a game, post or user also opens as one:
    // "Post" leads to the post's detail screen.
    for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A type outside these three has no screen to open, so tapping a hit badged "其他" pushes
    // nothing.
    if (type == "game") navigation->pushViewController(Screens::makeGameDetail(hit.id), true);
    else if (type == "post") navigation->pushViewController(Screens::makePostDetail(hit.id), true);
    else if (type == "user") navigation->pushViewController(Screens::makeUserProfile(hit.id), true);
}
