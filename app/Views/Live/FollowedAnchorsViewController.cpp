/*
 * Fetches the anchors the user follows, lists them and opens a room or a profile on a tap. A reply
 * is decoded record by record into `anchors`, the one vector that the row count, the cells and the
 * taps read. `ListBinding` stands between the request and the table: both the first load and later
 * refreshes go through `loadAnchors`, whose reply handler it wraps. The views and the binding are
 * set up before the first request is made.
 */
#include "Views/Live/FollowedAnchorsViewController.h"

#include "Constants/AppColors.h"
#include "Navigation/Screens/Live.h"
#include "Navigation/Screens/People.h"
#include "Services/NetworkService.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/PlaceholderStack.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"

namespace FollowedAnchors {

// Reads the fields in turn and leaves the verdict on the whole record to `finish`, so no single
// read is checked here. The viewer count is required even of an anchor who is off air, while the
// room id is optional even for one on air; `didSelectRowAt` has to allow for that.
Decoded<AnchorInfo> readAnchorInfo(JsonObjectReader& r) {
    AnchorInfo item;
    r.required("user_id", item.userId);
    r.required("username", item.username);
    r.optional("avatar", item.avatar);
    r.required("is_live", item.isLive);
    r.optional("room_id", item.roomId);
    r.optional("live_title", item.liveTitle);
    r.required("viewer_count", item.viewerCount);
    return r.finish(std::move(item));
}

namespace {

// A row: an empty round avatar, the name over the live title, a live dot and the viewers.
class AnchorCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "AnchorCell";

    AnchorCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
        : ui::TableViewCell(style, std::move(reuseIdentifier)),
          avatarImageView(std::make_shared<ui::ImageView>()),
          nameLabel(std::make_shared<ui::Label>()),
          liveTitleLabel(std::make_shared<ui::Label>()),
          liveStatusView(std::make_shared<ui::View>()),
          viewerLabel(std::make_shared<ui::Label>()) {
        setupViews();
    }

    // Sets each part that depends on the anchor for both states, so a reused cell shows nothing of
    // its last row. On air with 1200 viewers gives a red dot, the title and "1200"; off air gives
    // a grey dot with the title and the count hidden.
    void configure(const AnchorInfo& anchor) {
        nameLabel->setText(anchor.username);
        // An anchor on air without a title shows an empty title line.
        liveTitleLabel->setText(anchor.liveTitle.value_or(""));
        // Hidden by the live state and not by whether the text is empty, so a title that comes
        // with an anchor off air stays out of sight.
        liveTitleLabel->setHidden(!anchor.isLive);
        liveStatusView->setBackgroundColor(anchor.isLive ? ui::Color::systemRed() : ui::Color::systemGray());
        viewerLabel->setText(anchor.isLive ? std::to_string(anchor.viewerCount) : std::string());
        viewerLabel->setHidden(!anchor.isLive);
    }

private:
    void setupViews() {
        avatarImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
        // Half of the 48-point side, which makes the avatar a circle; the clipping below is what
        // would cut an image to it. The dot gets its shape the same way, with 5 for a side of 10.
        avatarImageView->layer().setCornerRadius(24);
        avatarImageView->setClipsToBounds(true);
        nameLabel->setFont(ui::Font::systemFont(16, ui::FontWeight::Medium));
        liveTitleLabel->setFont(ui::Font::systemFont(13));
        liveTitleLabel->setTextColor(ui::Color::secondaryLabel());
        liveTitleLabel->setNumberOfLines(1);
        liveStatusView->layer().setCornerRadius(5);
        viewerLabel->setFont(ui::Font::systemFont(12));
        viewerLabel->setTextColor(AppColors::danger());

        auto texts = std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{nameLabel, liveTitleLabel});
        texts->setAxis(ui::LayoutAxis::Vertical);
        texts->setSpacing(4);
        // The name and the title form a column of their own inside the row, so that the avatar,
        // the dot and the count are centred against the pair.
        auto row = std::make_shared<ui::StackView>(
            std::vector<std::shared_ptr<ui::View>>{avatarImageView, texts, liveStatusView, viewerLabel});
        row->setSpacing(12);
        row->setAlignment(ui::StackView::Alignment::Center);
        row->setTranslatesAutoresizingMaskIntoConstraints(false);
        ui::View& content = contentView();
        content.addSubview(row);
        // Yields while the table tries a height of its own before the row has measured itself.
        auto bottom = row->bottomAnchor().constraintEqualTo(content.bottomAnchor(), -10);
        bottom->setPriority(999);
        ui::LayoutConstraint::activate({
            avatarImageView->widthAnchor().constraintEqualToConstant(48),
            avatarImageView->heightAnchor().constraintEqualToConstant(48),
            liveStatusView->widthAnchor().constraintEqualToConstant(10),
            liveStatusView->heightAnchor().constraintEqualToConstant(10),
            row->topAnchor().constraintEqualTo(content.topAnchor(), 10),
            bottom,
            row->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 16),
            row->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -16),
        });
    }

    std::shared_ptr<ui::ImageView> avatarImageView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> liveTitleLabel;
    std::shared_ptr<ui::View> liveStatusView;
    std::shared_ptr<ui::Label> viewerLabel;
};

} // namespace
} // namespace FollowedAnchors

using FollowedAnchors::AnchorCell;
using FollowedAnchors::AnchorInfo;

FollowedAnchorsViewController::FollowedAnchorsViewController()
    : tableView(std::make_shared<ui::TableView>(ui::TableViewStyle::Plain)),
      errorView(std::make_shared<ErrorView>()) {}

FollowedAnchorsViewController::~FollowedAnchorsViewController() = default;

// `setupViews` comes first because it attaches `list`, through which `loadAnchors` makes its
// request.
void FollowedAnchorsViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
    loadAnchors();
}

void FollowedAnchorsViewController::setupViews() {
    ui::View& root = *view();
    setTitle("关注的主播");
    root.setBackgroundColor(ui::Color::systemBackground());
    // `shared_from_this` needs a shared owner, which doesn't exist yet during construction, so
    // this wiring can't move to the constructor. The table gets weak references because the
    // controller owns the table; strong ones would form a cycle and keep both alive.
    auto self = std::static_pointer_cast<FollowedAnchorsViewController>(shared_from_this());
    tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    tableView->registerClass<AnchorCell>(AnchorCell::reuseIdentifier);
    tableView->setRowHeight(ui::TableView::automaticDimension);
    // The height of a row with the avatar as its tallest part: 48 plus 10 above and 10 below. The
    // real height comes from the constraints of the cell.
    tableView->setEstimatedRowHeight(68);
    tableView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(tableView);
    ui::LayoutConstraint::activate({
        tableView->topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor()),
        tableView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        tableView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        tableView->bottomAnchor().constraintEqualTo(root.bottomAnchor()),
    });

    // A list that could not be had says why in its place; its retry asks for it again.
    errorView->useSystemColours();
    PlaceholderStack::centreOver(root, *tableView, {errorView});
    // The two lambdas hold a bare `this`. `list` is a member declared after `anchors`, so it is
    // destroyed first, while the vector they use still exists. The row count is read from the
    // vector at each call, not fixed when attaching.
    list.attach(*this, tableView, nullptr,
                {.rowCount = [this] { return anchors.size(); }, .refresh = [this] { loadAnchors(); }},
                {.errorView = errorView, .failureToast = false, .errorSaysWhy = true, .readAgainWhenShown = true});
}

// Also serves as the binding's refresh. The handler swaps in the whole new list rather than
// appending, so reading again doesn't double the rows. It deals only with a decoded list; failures
// are left to the binding.
void FollowedAnchorsViewController::loadAnchors() {
    NetworkService::request<std::vector<AnchorInfo>>(
        "/live/followed-anchors", "GET", std::nullopt, listOf(FollowedAnchors::readAnchorInfo),
        list.read([this](std::vector<AnchorInfo> followed) { anchors = std::move(followed); }));
}

int FollowedAnchorsViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(anchors.size());
}

std::shared_ptr<ui::TableViewCell> FollowedAnchorsViewController::cellForRowAt(ui::TableView& table,
                                                                               ui::IndexPath indexPath) {
    // The downcast holds because this identifier was registered for `AnchorCell` in `setupViews`;
    // registering another class under it would make the cast undefined behaviour.
    auto cell = std::static_pointer_cast<AnchorCell>(table.dequeueReusableCell(AnchorCell::reuseIdentifier, indexPath));
    // The lookup may give null, and the cell is then returned without being configured, since the
    // table needs a cell either way.
    if (const AnchorInfo* anchor = ListBinding::row(anchors, indexPath.row)) cell->configure(*anchor);
    return cell;
}

void FollowedAnchorsViewController::didSelectRowAt(ui::TableView&, ui::IndexPath indexPath) {
    const AnchorInfo* anchor = ListBinding::row(anchors, indexPath.row);
    auto* navigation = navigationController();
    if (!navigation || !anchor) return;
    // Both conditions are needed before the id is read from the optional. On air with room 42
    // opens room 42; on air without an id, or off air with an id still in the record, opens the
    // profile.
    navigation->pushViewController(anchor->isLive && anchor->roomId ? Screens::makeLiveRoomDetail(*anchor->roomId)
                                                                    : Screens::makeUserProfile(anchor->userId),
                                   true);
}
