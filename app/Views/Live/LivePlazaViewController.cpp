/*
 * Fills a two-column grid with live rooms, page by page, under an optional category and keyword. A
 * chosen category or a submitted search is stored in its field first, then the paging restarts and
 * the next request path picks the value up. First load, refresh, further page and restart alike go
 * through loadLiveRooms, where paging hands out a ticket and a reply counts only if that ticket is
 * still accepted. The paging object works directly on the controller's liveRooms, currentPage and
 * hasMoreData, which the grid's data source and the list callbacks read.
 */
#include "Views/Live/LivePlazaViewController.h"

#include "Constants/EmptyStateStrings.h"
#include "Navigation/Screens/Live.h"
#include "Services/NetworkService.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Live/LiveCategoryFilterViewController.h"
#include "platform/core/URL.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"

namespace LivePlaza {

// Decodes one element of the reply; loadLiveRooms hands it to listOf for the whole array. Only the
// cover may be absent. The single field reads are not checked here, so the verdict on a bad field
// rests with finish.
Decoded<LiveRoom> readLiveRoom(JsonObjectReader& r) {
    LiveRoom item;
    r.required("id", item.id);
    r.required("title", item.title);
    r.required("streamer_name", item.streamerName);
    r.optional("cover_url", item.coverUrl);
    r.required("viewer_count", item.viewerCount);
    r.required("category_name", item.categoryName);
    return r.finish(std::move(item));
}

// Page 2, category 7 and the keyword "a&b" give "/live/plaza?page=2&category_id=7&keyword=a%26b".
// Without the escaping, the "&" would end the keyword early. The category test asks whether a
// value is present, not whether it is nonzero, so category 0 would still be sent.
std::string plazaPath(int page, std::optional<int64_t> categoryId, const std::string& keyword) {
    std::string path = "/live/plaza?page=" + std::to_string(page);
    if (categoryId) path += "&category_id=" + std::to_string(*categoryId);
    if (!keyword.empty()) path += "&keyword=" + core::percentEncodeQueryComponent(keyword);
    return path;
}

namespace {

// A room: a grey cover with a "LIVE" badge and the viewers, the title and the streamer under it.
class LiveRoomCell : public ui::CollectionViewCell {
public:
    static constexpr const char* reuseIdentifier = "LiveRoomCell";

    LiveRoomCell()
        : coverImageView(std::make_shared<ui::ImageView>()),
          titleLabel(std::make_shared<ui::Label>()),
          streamerLabel(std::make_shared<ui::Label>()),
          viewerLabel(std::make_shared<ui::Label>()),
          liveBadge(std::make_shared<ui::Label>()) {
        setupViews();
    }

    // Overwrites all three labels that differ between rooms, so a recycled cell keeps no text of
    // the room it showed before. The badge text is the same for every room and is set once in
    // setupViews.
    void configure(const LiveRoom& room) {
        titleLabel->setText(room.title);
        streamerLabel->setText(room.streamerName);
        viewerLabel->setText(std::to_string(room.viewerCount) + " 观看");
    }

private:
    void setupViews() {
        ui::View& content = contentView();
        content.setBackgroundColor(ui::Color::systemGray5());
        content.layer().setCornerRadius(12);
        // The cover box reaches the card's edges, so without clipping its square corners would
        // show over the rounded ones.
        content.setClipsToBounds(true);

        auto coverBox = std::make_shared<ui::View>();
        coverImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
        coverImageView->setClipsToBounds(true);
        coverImageView->setBackgroundColor(ui::Color::systemGray4());
        coverImageView->setTranslatesAutoresizingMaskIntoConstraints(false);
        coverBox->addSubview(coverImageView);

        liveBadge->setText("LIVE");
        liveBadge->setFont(ui::Font::systemFont(10, ui::FontWeight::Bold));
        liveBadge->setTextColor(ui::Color::white());
        liveBadge->setBackgroundColor(ui::Color::systemRed());
        liveBadge->layer().setCornerRadius(4);
        liveBadge->setClipsToBounds(true);
        liveBadge->setTextAlignment(ui::TextAlignment::Center);
        viewerLabel->setFont(ui::Font::systemFont(11));
        viewerLabel->setTextColor(ui::Color::white());
        viewerLabel->setBackgroundColor(ui::Color::black().withAlphaComponent(0.6));
        viewerLabel->setTextAlignment(ui::TextAlignment::Center);
        auto badgeRow = std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{liveBadge, viewerLabel});
        badgeRow->setSpacing(4);
        badgeRow->setAlignment(ui::StackView::Alignment::Center);
        badgeRow->setTranslatesAutoresizingMaskIntoConstraints(false);
        // Added after the cover image so that the badges are drawn on top of it.
        coverBox->addSubview(badgeRow);

        titleLabel->setFont(ui::Font::systemFont(14, ui::FontWeight::Medium));
        titleLabel->setNumberOfLines(2);
        streamerLabel->setFont(ui::Font::systemFont(12));
        streamerLabel->setTextColor(ui::Color::secondaryLabel());
        auto textColumn =
            std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{titleLabel, streamerLabel});
        textColumn->setAxis(ui::LayoutAxis::Vertical);
        textColumn->setSpacing(4);
        // The texts keep clear of the card's sides.
        textColumn->setLayoutMargins({0, 10, 0, 10});
        // Without this flag the stack view ignores its layout margins when it places the texts,
        // and the 10-point side gaps would vanish.
        textColumn->setLayoutMarginsRelativeArrangement(true);

        auto card = std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{coverBox, textColumn});
        card->setAxis(ui::LayoutAxis::Vertical);
        card->setSpacing(8);
        card->setTranslatesAutoresizingMaskIntoConstraints(false);
        content.addSubview(card);

        // The badge row is pinned only at its top and trailing edges, so a longer viewer count
        // widens it to the left. The card fills the cell: of the 220 points sizeForItemAt gives,
        // the cover takes 130 and the spacing 8, which leaves 82 for the title and the streamer.
        ui::LayoutConstraint::activate({
            coverBox->heightAnchor().constraintEqualToConstant(130),
            coverImageView->topAnchor().constraintEqualTo(coverBox->topAnchor()),
            coverImageView->leadingAnchor().constraintEqualTo(coverBox->leadingAnchor()),
            coverImageView->trailingAnchor().constraintEqualTo(coverBox->trailingAnchor()),
            coverImageView->bottomAnchor().constraintEqualTo(coverBox->bottomAnchor()),
            badgeRow->topAnchor().constraintEqualTo(coverBox->topAnchor(), 8),
            badgeRow->trailingAnchor().constraintEqualTo(coverBox->trailingAnchor(), -8),
            liveBadge->widthAnchor().constraintEqualToConstant(36),
            liveBadge->heightAnchor().constraintEqualToConstant(16),
            card->topAnchor().constraintEqualTo(content.topAnchor()),
            card->leadingAnchor().constraintEqualTo(content.leadingAnchor()),
            card->trailingAnchor().constraintEqualTo(content.trailingAnchor()),
            card->bottomAnchor().constraintEqualTo(content.bottomAnchor()),
        });
    }

    std::shared_ptr<ui::ImageView> coverImageView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> streamerLabel;
    std::shared_ptr<ui::Label> viewerLabel;
    std::shared_ptr<ui::Label> liveBadge;
};

std::shared_ptr<ui::CollectionViewFlowLayout> makeGridLayout() {
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Vertical);
    // Only a minimum: the flow layout widens the gap when the items leave room over. This value
    // and the side insets of 16 go together with the width computed in sizeForItemAt, so change
    // them together.
    layout->setMinimumInteritemSpacing(12);
    layout->setMinimumLineSpacing(12);
    layout->setSectionInset({16, 16, 16, 16});
    return layout;
}

} // namespace
} // namespace LivePlaza

LivePlazaViewController::LivePlazaViewController()
    : searchBar(std::make_shared<ui::SearchBar>()),
      filterButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      collectionView(std::make_shared<ui::CollectionView>(ui::Rect{}, LivePlaza::makeGridLayout())),
      emptyStateView(std::make_shared<EmptyStateView>()),
      errorView(std::make_shared<ErrorView>()) {}

LivePlazaViewController::~LivePlazaViewController() = default;

void LivePlazaViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
    // Follows setupViews because loadLiveRooms reads through list, which is attached at the end of
    // that method.
    loadLiveRooms(PageLoad::next);
}

void LivePlazaViewController::setupViews() {
    ui::View& root = *view();
    setTitle("直播广场");
    root.setBackgroundColor(ui::Color::systemBackground());
    // Needs a shared_ptr that already owns the controller, so it cannot run in the constructor.
    // The search bar and the grid, both owned by the controller, get weak pointers back to it,
    // which avoids an ownership cycle.
    auto self = std::static_pointer_cast<LivePlazaViewController>(shared_from_this());

    searchBar->setPlaceholder("搜索直播间");
    searchBar->setDelegate(std::weak_ptr<ui::SearchBarDelegate>(self));
    filterButton->setImage(ui::Image::systemName("line.3.horizontal.decrease.circle"), ui::ControlState::Normal);
    // The button belongs to the controller, so it gets a weak target and a handler with a plain
    // this; a strong pointer in either would keep the controller alive for good.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    filterButton->addTarget(
        weakSelf, [this](ui::Control&) { filterTapped(); }, ui::ControlEvent::TouchUpInside);
    auto topRow = std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{searchBar, filterButton});
    topRow->setSpacing(8);
    topRow->setAlignment(ui::StackView::Alignment::Center);
    topRow->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(topRow);

    collectionView->setBackgroundColor(ui::Color::systemBackground());
    collectionView->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
    collectionView->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(self));
    collectionView->registerClass<LivePlaza::LiveRoomCell>(LivePlaza::LiveRoomCell::reuseIdentifier);
    collectionView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(collectionView);

    // The search bar has no width of its own and takes what the row leaves. On a 390-point screen
    // that is 390 - 32 for the sides - 44 for the button - 8 for the spacing, or 306 points.
    ui::LayoutConstraint::activate({
        searchBar->heightAnchor().constraintEqualToConstant(44),
        filterButton->widthAnchor().constraintEqualToConstant(44),
        topRow->topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor()),
        topRow->leadingAnchor().constraintEqualTo(root.leadingAnchor(), 16),
        topRow->trailingAnchor().constraintEqualTo(root.trailingAnchor(), -16),
        collectionView->topAnchor().constraintEqualTo(topRow->bottomAnchor(), 8),
        collectionView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        collectionView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        collectionView->bottomAnchor().constraintEqualTo(root.bottomAnchor()),
    });

    // A grid without rooms gives way to a word on why: none on air, or a first page that failed
    // (with a retry).
    emptyStateView->configure(ui::Image::systemName("video.slash"), "暂无直播");
    emptyStateView->useSystemColours();
    errorView->configure();
    errorView->useSystemColours();
    PlaceholderStack::centreOver(root, *collectionView, {emptyStateView, errorView});
    // A later page's failure keeps the rooms without a word, and the next scroll asks for the same
    // page.
    list.attach(
        *this, collectionView, nullptr,
        {.rowCount = [this] { return liveRooms.size(); },
         .refresh = [this] { loadLiveRooms(PageLoad::refresh); },
         .loadMore = [this] { loadLiveRooms(PageLoad::next); },
         .hasMore = [this] { return hasMoreData; }},
        {.emptyView = emptyStateView, .errorView = errorView, .failureToast = false, .readAgainWhenShown = true});
}

void LivePlazaViewController::filterTapped() {
    // The picker starts from the category in force, so it can show the present choice. A nullopt
    // handed back drops the category from the request path.
    auto picker = std::make_shared<LiveCategoryFilterViewController>(selectedCategoryId);
    picker->onCategorySelected = whileAlive(*this, [this](std::optional<int64_t> categoryId) {
        // Stored before the reload, because the path is built from this field while the load runs;
        // the other way round, the old category would be asked for again.
        selectedCategoryId = categoryId;
        resetAndLoad();
    });
    present(std::make_shared<ui::NavigationController>(picker), true);
}

// Another filter: the rooms of the last one go at once.
void LivePlazaViewController::resetAndLoad() {
    loadLiveRooms(PageLoad::restart);
    list.showUnanswered();
}

void LivePlazaViewController::loadLiveRooms(PageLoad load) {
    // A refused load has no ticket and must leave before list.read. Opening a new read supersedes
    // the one still out, whose rooms would then be dropped with no request to replace them.
    const std::optional<PageTicket> ticket = paging.begin(load);
    if (!ticket) return;
    using Rooms = std::vector<LivePlaza::LiveRoom>;
    // list.read wraps the callback into one that takes the whole result, so a failure goes to the
    // list's error handling and only decoded rooms reach paging.arrived. The ticket is captured by
    // value because the reply comes after this function's locals may be gone.
    auto shown = list.read([this, ticket = *ticket](Rooms page) { paging.arrived(ticket, std::move(page)); });
    paging.readPages(
        *ticket,
        [this](int page, auto reply) {
            // The category and the keyword are read from the controller when each page is asked
            // for, not copied at the start of the load, so callers have to set them before
            // loading.
            NetworkService::request<Rooms>(LivePlaza::plazaPath(page, selectedCategoryId, searchText), "GET",
                                           std::nullopt, listOf(LivePlaza::readLiveRoom), std::move(reply));
        },
        whileAlive(*this, [this, ticket = *ticket, shown = std::move(shown)](Result<Rooms> result) mutable {
            // Whatever came, the pages are no longer out (a failed one is asked for again); the reply
            // of an earlier filter, or of a load a later read superseded, is dropped.
            if (paging.accept(ticket)) shown(std::move(result));
        }));
}

int LivePlazaViewController::numberOfItemsInSection(ui::CollectionView&, int) {
    return static_cast<int>(liveRooms.size());
}

std::shared_ptr<ui::CollectionViewCell> LivePlazaViewController::cellForItemAt(ui::CollectionView& grid,
                                                                               ui::IndexPath indexPath) {
    using Cell = LivePlaza::LiveRoomCell;
    // The cast relies on setupViews having registered LiveRoomCell under this same identifier.
    auto cell = std::static_pointer_cast<Cell>(grid.dequeueReusableCell(Cell::reuseIdentifier, indexPath));
    if (const LivePlaza::LiveRoom* room = ListBinding::row(liveRooms, indexPath.item())) cell->configure(*room);
    return cell;
}

ui::Size LivePlazaViewController::sizeForItemAt(ui::CollectionView& grid, ui::CollectionViewLayout&, ui::IndexPath) {
    // The 48 covers both side insets (32) and leaves 16 for the gap, above the layout's minimum of
    // 12. At a width of 390 each item is 171 wide: two items and the insets take 374, and the
    // remaining 16 become the gap. Taking off less than 44 in all would make two items too wide
    // for one row.
    return {(grid.bounds().size.width - 48) / 2, 220};
}

void LivePlazaViewController::didSelectItemAt(ui::CollectionView&, ui::IndexPath indexPath) {
    // The pointer leads into liveRooms, so it is used at once and not kept: a reload changes that
    // vector.
    const LivePlaza::LiveRoom* room = ListBinding::row(liveRooms, indexPath.item());
    auto* navigation = navigationController();
    // Outside a navigation stack, or for a row without a room, the tap does nothing.
    if (!navigation || !room) return;
    navigation->pushViewController(Screens::makeLiveRoom(room->id), true);
}

// The list hears of scrolling only through this forward; without it the loadMore callback would
// have nothing to set it off at the end of the grid.
void LivePlazaViewController::scrollViewDidScroll(ui::ScrollView& scrollView) { list.didScroll(scrollView); }

void LivePlazaViewController::searchButtonClicked(ui::SearchBar& bar) {
    // Takes effect on the search button, not with each letter typed. An empty text clears the
    // search, since plazaPath then leaves the keyword out.
    searchText = bar.text();
    view()->endEditing(true);
    resetAndLoad();
}
