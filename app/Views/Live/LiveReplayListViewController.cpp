/*
 * Builds a scrolling list of past broadcasts, fetches it page by page and opens the player for a
 * tapped row. viewDidLoad lays out the table, hands list its hooks and asks for the first page;
 * later pages and refreshes come back through the same loadReplays. Paging decides whether a load
 * may start and whether its reply still counts, while list passes the outcome on to the table or
 * the error view. Both work over the one replays vector, which the table's row count and cells
 * read too. setupViews has to run before the first load, since the read goes through list.
 */
#include "Views/Live/LiveReplayListViewController.h"

#include "Services/NetworkService.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/FigureFit.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Live/LiveReplayViewController.h"
#include "Views/Live/ReplayDuration.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"

namespace LiveReplayList {

// cover_url is the one key read as optional, so a replay without a cover leaves coverUrl empty.
// The anchor's name comes under anchor_name here, while the player's own reader takes it from
// streamer_name: the two LiveReplay structs are separate types, and a change to one reply's keys
// doesn't carry over to the other.
Decoded<LiveReplay> readLiveReplay(JsonObjectReader& r) {
    LiveReplay item;
    r.required("id", item.id);
    r.required("title", item.title);
    r.required("anchor_name", item.anchorName);
    r.optional("cover_url", item.coverUrl);
    r.required("duration", item.duration);
    r.required("view_count", item.viewCount);
    r.required("created_at", item.createdAt);
    return r.finish(std::move(item));
}

// The count is written out in full, without grouping or rounding: 12000 views give "12000观看".
// createdAt is appended just as it was received.
std::string figuresLine(const LiveReplay& replay) {
    return ReplayDuration::text(replay.duration) + " · " + std::to_string(replay.viewCount) + "观看 · " +
           replay.createdAt;
}

namespace {

// A row: a grey cover beside the title, the anchor and the figures.
class ReplayCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "ReplayCell";

    // Inside the constructor the parameter hides the static constant of the same name, so the base
    // class gets the identifier that was passed in. setupViews runs in the body because it
    // dereferences all four views made in the initialiser list.
    ReplayCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
        : ui::TableViewCell(style, std::move(reuseIdentifier)),
          coverImageView(std::make_shared<ui::ImageView>()),
          titleLabel(std::make_shared<ui::Label>()),
          anchorLabel(std::make_shared<ui::Label>()),
          statsLabel(std::make_shared<ui::Label>()) {
        setupViews();
    }

    // Sets all three texts each time, so a reused cell keeps no words of the row it showed before.
    void configure(const LiveReplay& replay) {
        titleLabel->setText(replay.title);
        anchorLabel->setText(replay.anchorName);
        statsLabel->setText(figuresLine(replay));
    }

private:
    void setupViews() {
        coverImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
        coverImageView->setClipsToBounds(true);
        coverImageView->layer().setCornerRadius(8);
        coverImageView->setBackgroundColor(ui::Color::systemGray5());
        titleLabel->setFont(ui::Font::systemFont(15, ui::FontWeight::Medium));
        titleLabel->setNumberOfLines(2);
        anchorLabel->setFont(ui::Font::systemFont(13));
        anchorLabel->setTextColor(ui::Color::secondaryLabel());
        statsLabel->setFont(ui::Font::systemFont(12));
        statsLabel->setTextColor(ui::Color::tertiaryLabel());
        // The figures wrap between them rather than lose the end of the date.
        fitFigure(*statsLabel);
        auto texts = std::make_shared<ui::StackView>(
            std::vector<std::shared_ptr<ui::View>>{titleLabel, anchorLabel, statsLabel});
        texts->setAxis(ui::LayoutAxis::Vertical);
        texts->setSpacing(4);
        auto row = std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{coverImageView, texts});
        row->setSpacing(12);
        row->setTranslatesAutoresizingMaskIntoConstraints(false);
        ui::View& content = contentView();
        content.addSubview(row);
        // Yields while the table tries a height of its own before the row has measured itself.
        auto bottom = row->bottomAnchor().constraintEqualTo(content.bottomAnchor(), -12);
        // One step below a required constraint (1000), so the layout can break this one instead of
        // reporting a conflict.
        bottom->setPriority(999);
        ui::LayoutConstraint::activate({
            coverImageView->widthAnchor().constraintEqualToConstant(120),
            coverImageView->heightAnchor().constraintEqualToConstant(68),
            row->topAnchor().constraintEqualTo(content.topAnchor(), 12),
            bottom,
            row->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 16),
            row->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -16),
        });
    }

    std::shared_ptr<ui::ImageView> coverImageView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> anchorLabel;
    std::shared_ptr<ui::Label> statsLabel;
};

} // namespace
} // namespace LiveReplayList

LiveReplayListViewController::LiveReplayListViewController()
    : tableView(std::make_shared<ui::TableView>(ui::TableViewStyle::Plain)),
      errorView(std::make_shared<ErrorView>()) {}

LiveReplayListViewController::~LiveReplayListViewController() = default;

void LiveReplayListViewController::viewDidLoad() {
    // setupViews comes first: it attaches list, and loadReplays gets its reply handler from
    // list.read.
    ui::ViewController::viewDidLoad();
    setupViews();
    loadReplays(PageLoad::next);
}

void LiveReplayListViewController::setupViews() {
    ui::View& root = *view();
    setTitle("直播回放");
    root.setBackgroundColor(ui::Color::systemBackground());
    // shared_from_this needs a controller already owned by a shared_ptr, which isn't so yet in the
    // constructor; that is why this runs from viewDidLoad. The table gets weak pointers because
    // the controller owns the table, and strong ones would keep both alive in a ring.
    auto self = std::static_pointer_cast<LiveReplayListViewController>(shared_from_this());
    tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    // The class registered under this identifier is what cellForRowAt relies on when it casts the
    // dequeued cell without a check. Change the two together.
    tableView->registerClass<LiveReplayList::ReplayCell>(LiveReplayList::ReplayCell::reuseIdentifier);
    tableView->setRowHeight(ui::TableView::automaticDimension);
    // 92 is the cover's 68 pt plus the 12 pt inset above and below it. It is only an estimate; the
    // real height comes from the cell's constraints.
    tableView->setEstimatedRowHeight(92);
    tableView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(tableView);
    ui::LayoutConstraint::activate({
        tableView->topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor()),
        tableView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        tableView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        tableView->bottomAnchor().constraintEqualTo(root.bottomAnchor()),
    });

    // A list without replays to show says why it has none in its place; a later page that failed
    // keeps the rows without a word, and the next scroll asks for the same page.
    errorView->useSystemColours();
    PlaceholderStack::centreOver(root, *tableView, {errorView});
    // The hooks read the members at the time they are called, so rowCount and hasMore follow
    // replays and hasMoreData as pages come in. Loading more uses the same PageLoad::next as the
    // first load; only refresh asks for a different kind.
    list.attach(*this, tableView, nullptr,
                {.rowCount = [this] { return replays.size(); },
                 .refresh = [this] { loadReplays(PageLoad::refresh); },
                 .loadMore = [this] { loadReplays(PageLoad::next); },
                 .hasMore = [this] { return hasMoreData; }},
                {.errorView = errorView, .failureToast = false, .errorSaysWhy = true, .readAgainWhenShown = true});
}

void LiveReplayListViewController::loadReplays(PageLoad load) {
    using Replays = std::vector<LiveReplayList::LiveReplay>;
    // An empty ticket means that paging lets no load start now, and nothing is requested.
    // Otherwise the ticket marks this load, and it is copied into the callbacks because the local
    // optional is gone once this function returns.
    const std::optional<PageTicket> ticket = paging.begin(load);
    if (!ticket) return;
    // Builds the handler but doesn't run it: only when a reply is accepted below does a good page
    // reach paging.arrived, with the ticket it was asked under.
    auto shown = list.read([this, ticket = *ticket](Replays page) { paging.arrived(ticket, std::move(page)); });
    paging.readPages(
        *ticket,
        [](int page, auto reply) {
            // Paging supplies the page number, so this function doesn't count pages itself; page 2
            // is asked for as "/live/replays?page=2".
            NetworkService::request<Replays>("/live/replays?page=" + std::to_string(page), "GET", std::nullopt,
                                             listOf(LiveReplayList::readLiveReplay), std::move(reply));
        },
        whileAlive(*this, [this, ticket = *ticket, shown = std::move(shown)](Result<Replays> result) mutable {
            // Whatever came, the pages are no longer out (a failed one is asked for again); the reply
            // of a load that a later read superseded is dropped.
            if (paging.accept(ticket)) shown(std::move(result));
        }));
}

int LiveReplayListViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(replays.size());
}

std::shared_ptr<ui::TableViewCell> LiveReplayListViewController::cellForRowAt(ui::TableView& table,
                                                                              ui::IndexPath indexPath) {
    using Cell = LiveReplayList::ReplayCell;
    // The unchecked cast holds because ReplayCell is the class registered for this identifier in
    // setupViews.
    auto cell = std::static_pointer_cast<Cell>(table.dequeueReusableCell(Cell::reuseIdentifier, indexPath));
    // ListBinding::row can give null, and then the cell goes back as it was dequeued.
    if (const LiveReplayList::LiveReplay* replay = ListBinding::row(replays, indexPath.row)) cell->configure(*replay);
    return cell;
}

void LiveReplayListViewController::didSelectRowAt(ui::TableView&, ui::IndexPath indexPath) {
    const LiveReplayList::LiveReplay* replay = ListBinding::row(replays, indexPath.row);
    auto* navigation = navigationController();
    // Without a navigation controller there is nowhere to push, and without a replay nothing to
    // play; in both cases the tap does nothing.
    if (!navigation || !replay) return;
    // A replay plays in the replay player, loaded by the replay's own id.
    auto player = std::make_shared<LiveReplayViewController>();
    // The id has to be set before the push: the player's viewDidLoad starts its request from
    // replayId, and a later change would not be picked up by that request.
    player->replayId = replay->id;
    navigation->pushViewController(std::move(player), true);
}

// Passes each scroll on to list, which holds the loadMore and hasMore hooks given in setupViews.
void LiveReplayListViewController::scrollViewDidScroll(ui::ScrollView& scrollView) { list.didScroll(scrollView); }
