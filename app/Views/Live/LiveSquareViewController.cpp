/*
 * Shows live rooms page by page in a grid and swaps the same grid over to search results. Each
 * load goes through loadLives: the paging object hands out a ticket, the request path is built
 * from the page number and the current search text, and the reply is taken only if its ticket is
 * still accepted. Accepted pages land in `lives`, the one vector that the data source, the cell
 * sizes and taps, and the list binding work from. The list binding must be attached before the
 * first load, because the load asks it for the handler that shows the result.
 */
#include "Views/Live/LiveSquareViewController.h"

#include <initializer_list>

#include "Navigation/Screens/Live.h"
#include "Services/NetworkService.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/WhileAlive.h"
#include "platform/core/URL.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"

namespace LiveSquare {

// Copies the fields one by one and leaves the verdict to finish, which turns the item and what the
// reader has recorded into the decoded result. The avatar and the thumbnail are read as optional,
// so a room without them can still be listed.
Decoded<LiveItem> readLiveItem(JsonObjectReader& r) {
    LiveItem item;
    r.required("id", item.id);
    r.required("title", item.title);
    r.required("streamer_name", item.streamerName);
    r.optional("streamer_avatar", item.streamerAvatar);
    r.optional("thumbnail_url", item.thumbnailUrl);
    r.required("viewer_count", item.viewerCount);
    r.required("category_id", item.categoryId);
    r.required("is_live", item.isLive);
    return r.finish(std::move(item));
}

// Page 2 without a search gives "/live/square?page=2"; page 1 of a search for "a&b" gives
// "/live/search?q=a%26b&page=1". Without the escaping the "&" would end the query value early.
std::string squarePath(int page, const std::string& searchText) {
    if (searchText.empty()) return "/live/square?page=" + std::to_string(page);
    return "/live/search?q=" + core::percentEncodeQueryComponent(searchText) + "&page=" + std::to_string(page);
}

namespace {

// A card: a grey thumbnail with a "LIVE" badge (rooms on air only) and the viewers, the streamer
// and the title under it.
class LiveSquareCell : public ui::CollectionViewCell {
public:
    // Registration and dequeuing must use the same identifier, so both take it from here.
    static constexpr const char* reuseIdentifier = "LiveSquareCell";

    LiveSquareCell()
        : thumbnailView(std::make_shared<ui::ImageView>()),
          liveBadge(std::make_shared<ui::Label>()),
          viewerCountLabel(std::make_shared<ui::Label>()),
          streamerLabel(std::make_shared<ui::Label>()),
          titleLabel(std::make_shared<ui::Label>()) {
        setupViews();
    }

    // Cells are reused, so each part that differs between rooms is set on every call, the badge's
    // visibility included. Setting the badge only for rooms on air would leave it showing on a
    // cell that goes on to hold a room that is not.
    void configure(const LiveItem& item) {
        streamerLabel->setText(item.streamerName);
        titleLabel->setText(item.title);
        liveBadge->setHidden(!item.isLive);
        viewerCountLabel->setText(std::to_string(item.viewerCount) + " 观看");
    }

private:
    void setupViews() {
        ui::View& content = contentView();
        content.setBackgroundColor(ui::Color::systemGray5());
        content.layer().setCornerRadius(12);
        // Clipping cuts the thumbnail, which reaches the card's edges, to the rounded corners.
        content.setClipsToBounds(true);

        thumbnailView->setContentMode(ui::ContentMode::ScaleAspectFill);
        thumbnailView->setClipsToBounds(true);
        thumbnailView->setBackgroundColor(ui::Color::systemGray4());
        liveBadge->setText("LIVE");
        liveBadge->setFont(ui::Font::systemFont(10, ui::FontWeight::Bold));
        liveBadge->setTextColor(ui::Color::white());
        liveBadge->setBackgroundColor(ui::Color::systemRed());
        liveBadge->layer().setCornerRadius(4);
        liveBadge->setClipsToBounds(true);
        viewerCountLabel->setFont(ui::Font::systemFont(11));
        viewerCountLabel->setTextColor(ui::Color::white());
        viewerCountLabel->setBackgroundColor(ui::Color::black().withAlphaComponent(0.5));
        viewerCountLabel->layer().setCornerRadius(4);
        viewerCountLabel->setClipsToBounds(true);
        streamerLabel->setFont(ui::Font::systemFont(13, ui::FontWeight::Medium));
        titleLabel->setFont(ui::Font::systemFont(12));
        titleLabel->setTextColor(ui::Color::secondaryLabel());
        titleLabel->setNumberOfLines(2);
        // The stack places the title under the streamer's name, so only the stack itself needs
        // constraints to the card.
        auto textStack =
            std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{streamerLabel, titleLabel});
        textStack->setAxis(ui::LayoutAxis::Vertical);
        textStack->setSpacing(4);

        // The thumbnail is added first and so lies beneath the badge and the viewer count. All
        // four must be in the card before the constraints below are activated, as those relate
        // them to each other and to the card.
        for (const auto& view :
             std::initializer_list<std::shared_ptr<ui::View>>{thumbnailView, liveBadge, viewerCountLabel, textStack}) {
            view->setTranslatesAutoresizingMaskIntoConstraints(false);
            content.addSubview(view);
        }
        // The fixed parts have to fit the 220 that sizeForItemAt gives a card: 140 for the
        // thumbnail, 8 above the texts and 8 below leave 64 for the streamer and up to two lines
        // of title.
        ui::LayoutConstraint::activate({
            thumbnailView->topAnchor().constraintEqualTo(content.topAnchor()),
            thumbnailView->leadingAnchor().constraintEqualTo(content.leadingAnchor()),
            thumbnailView->trailingAnchor().constraintEqualTo(content.trailingAnchor()),
            thumbnailView->heightAnchor().constraintEqualToConstant(140),
            liveBadge->topAnchor().constraintEqualTo(thumbnailView->topAnchor(), 8),
            liveBadge->leadingAnchor().constraintEqualTo(thumbnailView->leadingAnchor(), 8),
            liveBadge->widthAnchor().constraintEqualToConstant(40),
            liveBadge->heightAnchor().constraintEqualToConstant(18),
            viewerCountLabel->topAnchor().constraintEqualTo(thumbnailView->topAnchor(), 8),
            viewerCountLabel->trailingAnchor().constraintEqualTo(thumbnailView->trailingAnchor(), -8),
            textStack->topAnchor().constraintEqualTo(thumbnailView->bottomAnchor(), 8),
            textStack->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 8),
            textStack->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -8),
            textStack->bottomAnchor().constraintEqualTo(content.bottomAnchor(), -8),
        });
    }

    std::shared_ptr<ui::ImageView> thumbnailView;
    std::shared_ptr<ui::Label> liveBadge;
    std::shared_ptr<ui::Label> viewerCountLabel;
    std::shared_ptr<ui::Label> streamerLabel;
    std::shared_ptr<ui::Label> titleLabel;
};

// The 8s used here are counted again in sizeForItemAt; changing a spacing or an inset means
// changing the 24 there as well.
std::shared_ptr<ui::CollectionViewFlowLayout> makeGridLayout() {
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->setMinimumInteritemSpacing(8);
    layout->setMinimumLineSpacing(8);
    layout->setSectionInset({8, 8, 8, 8});
    return layout;
}

} // namespace
} // namespace LiveSquare

using LiveSquare::LiveItem;
using LiveSquare::LiveSquareCell;

LiveSquareViewController::LiveSquareViewController()
    : searchBar(std::make_shared<ui::SearchBar>()),
      collectionView(std::make_shared<ui::CollectionView>(ui::Rect{}, LiveSquare::makeGridLayout())),
      errorView(std::make_shared<ErrorView>()) {}

LiveSquareViewController::~LiveSquareViewController() = default;

void LiveSquareViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
    // Has to follow setupViews, which attaches `list` to the grid and the error view; loadLives
    // already uses that binding.
    loadLives(PageLoad::next);
}

void LiveSquareViewController::setupViews() {
    ui::View& root = *view();
    setTitle("直播广场");
    root.setBackgroundColor(ui::Color::systemBackground());
    // This strong pointer lives only for the length of the setup. The views receive weak ones,
    // since the controller owns them and a strong pointer back would keep both alive for good.
    auto self = std::static_pointer_cast<LiveSquareViewController>(shared_from_this());

    searchBar->setPlaceholder("搜索直播");
    searchBar->setShowsCancelButton(false);
    searchBar->setDelegate(std::weak_ptr<ui::SearchBarDelegate>(self));
    searchBar->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(searchBar);

    collectionView->setBackgroundColor(ui::Color::systemBackground());
    collectionView->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
    collectionView->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(self));
    // The class must be registered before the grid first dequeues a cell under this identifier.
    collectionView->registerClass<LiveSquareCell>(LiveSquareCell::reuseIdentifier);
    collectionView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(collectionView);

    ui::LayoutConstraint::activate({
        searchBar->topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor()),
        searchBar->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        searchBar->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        collectionView->topAnchor().constraintEqualTo(searchBar->bottomAnchor()),
        collectionView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        collectionView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        collectionView->bottomAnchor().constraintEqualTo(root.bottomAnchor()),
    });

    // A grid without rooms to show says why it has none in its place; a later page that failed
    // keeps the rooms without a word, and the next scroll asks for the same page.
    errorView->useSystemColours();
    PlaceholderStack::centreOver(root, *collectionView, {errorView});
    // The binding drives the paging through these callbacks: it asks for the row count and whether
    // more pages exist, and calls back into loadLives for a refresh or the next page. They read
    // the members at the time of the call, so they see the rooms as they are then.
    list.attach(*this, collectionView, nullptr,
                {.rowCount = [this] { return lives.size(); },
                 .refresh = [this] { loadLives(PageLoad::refresh); },
                 .loadMore = [this] { loadLives(PageLoad::next); },
                 .hasMore = [this] { return hasMoreData; }},
                {.errorView = errorView, .failureToast = false, .errorSaysWhy = true, .readAgainWhenShown = true});
}

// The single way in for first, next, refreshed and restarted loads. If the paging object gives no
// ticket, nothing is sent and the call ends without a trace.
void LiveSquareViewController::loadLives(PageLoad load) {
    const std::optional<PageTicket> ticket = paging.begin(load);
    if (!ticket) return;
    using Lives = std::vector<LiveItem>;
    // Builds the handler for the outcome before anything is sent. On success it passes the rooms
    // to the paging object under this ticket; the remaining outcomes are left to the binding.
    auto shown = list.read([this, ticket = *ticket](Lives page) { paging.arrived(ticket, std::move(page)); });
    paging.readPages(
        *ticket,
        [this](int page, auto reply) {
            // The path is built from `searchText` as it stands when the page is requested, which
            // is why a new search must set the text before it starts a load.
            NetworkService::request<Lives>(LiveSquare::squarePath(page, searchText), "GET", std::nullopt,
                                           listOf(LiveSquare::readLiveItem), std::move(reply));
        },
        whileAlive(*this, [this, ticket = *ticket, shown = std::move(shown)](Result<Lives> result) mutable {
            // Whatever came, the pages are no longer out (a failed one is asked for again); the reply
            // of an earlier search, or of a load a later read superseded, is dropped.
            if (paging.accept(ticket)) shown(std::move(result));
        }));
}

int LiveSquareViewController::numberOfItemsInSection(ui::CollectionView&, int) {
    return static_cast<int>(lives.size());
}

std::shared_ptr<ui::CollectionViewCell> LiveSquareViewController::cellForItemAt(ui::CollectionView& grid,
                                                                                ui::IndexPath indexPath) {
    auto cell =
        std::static_pointer_cast<LiveSquareCell>(grid.dequeueReusableCell(LiveSquareCell::reuseIdentifier, indexPath));
    // The row is looked up by pointer, so an index that has no room yields a cell that is left
    // unconfigured instead of a read past the vector.
    if (const LiveItem* live = ListBinding::row(lives, indexPath.item())) cell->configure(*live);
    return cell;
}

// The 24 is the left inset, the gap between the columns and the right inset, 8 each. A grid 390
// wide gives cells of (390 - 24) / 2 = 183, and 8 + 183 + 8 + 183 + 8 is 390 again.
ui::Size LiveSquareViewController::sizeForItemAt(ui::CollectionView& grid, ui::CollectionViewLayout&, ui::IndexPath) {
    return {(grid.bounds().size.width - 24) / 2, 220};
}

// A tap does nothing when the room is no longer on air, when the row has no room, or when there is
// no navigation controller to push onto.
void LiveSquareViewController::didSelectItemAt(ui::CollectionView&, ui::IndexPath indexPath) {
    const LiveItem* live = ListBinding::row(lives, indexPath.item());
    auto* navigation = navigationController();
    if (!navigation || !live || !live->isLive) return;
    navigation->pushViewController(Screens::makeLiveRoomDetail(live->id), true);
}

// Scrolling is passed on to the binding, which decides from it when to ask for the next page.
void LiveSquareViewController::scrollViewDidScroll(ui::ScrollView& scrollView) { list.didScroll(scrollView); }

// The text is stored first because the restarted load builds its path from it. The restart also
// outdates tickets of the earlier list, so a late reply to the old search cannot fill the new one.
// An empty text takes the same route and leads back to the plain list.
void LiveSquareViewController::searchButtonClicked(ui::SearchBar& bar) {
    searchText = bar.text();
    loadLives(PageLoad::restart);
    list.showUnanswered();
    bar.resignFirstResponder();
}
