/*
 * Shows a match being watched: a video player on top, score and status under it, events below.
 * Loading the view lays everything out, attaches the load binding and requests the match; the
 * decoded reply is kept in `spectateInfo`, fills the labels and the table, and may start a player.
 * Later reads take the same path, so the step that sets the player compares addresses first, to
 * leave a running stream alone. Leaving the screen pauses whatever player there is.
 */
#include "Views/Match/MatchSpectateViewController.h"

#include <string>
#include <utility>
#include <vector>

#include "Services/Network/NetworkError.h"
#include "Services/NetworkService.h"
#include "Utils/WebURL.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/ListBinding.h"
#include "Views/Common/LoadBinding.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Match/MatchCentreText.h"
#include "platform/media/playback/Player.h"
#include "platform/media/playback/PlayerItem.h"
#include "platform/media/playback/PlayerViewController.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/TableViewCell.h"

MatchSpectateViewController::MatchSpectateViewController()
    : streamPlayer(std::make_shared<media::PlayerViewController>()),
      scoreLabel(std::make_shared<ui::Label>()),
      statusLabel(std::make_shared<ui::Label>()),
      eventsTable(std::make_shared<ui::TableView>(ui::TableViewStyle::Plain)) {
    streamPlayer->setShowsPlaybackControls(true);
    // Built in the body because `infoStack` is declared before the two labels and would be
    // initialised before them, with pointers not set yet.
    infoStack = std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{scoreLabel, statusLabel});
}

MatchSpectateViewController::~MatchSpectateViewController() = default;

void MatchSpectateViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // The layout step also attaches `load`, which the request uses to wrap its reply, so it has to
    // come first.
    setupViews();
    startSpectating();
}

// Pushed over or popped, the stream stops; the player's own button starts it again.
void MatchSpectateViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // There is no player until a reply has brought a web address, so the pointer is tested first.
    if (const auto& player = streamPlayer->player()) player->pause();
}

void MatchSpectateViewController::setupViews() {
    setTitle("观战");
    ui::View& root = *view();
    root.setBackgroundColor(ui::Color::black());

    // A child controller is added in a set order: `addChild` first, then its view into the
    // hierarchy, then `didMoveToParent`. This makes the player part of this screen, so that it
    // takes part in its appearance and layout.
    addChild(streamPlayer);
    ui::View& playerView = *streamPlayer->view();
    playerView.setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(streamPlayer->view());
    streamPlayer->didMoveToParent(this);

    infoStack->setAxis(ui::LayoutAxis::Vertical);
    infoStack->setSpacing(8);
    infoStack->setTranslatesAutoresizingMaskIntoConstraints(false);
    scoreLabel->setFont(ui::Font::boldSystemFont(28));
    // Fixed white rather than a system label colour, which would turn dark on this black page in
    // the light appearance.
    scoreLabel->setTextColor(ui::Color::white());
    scoreLabel->setTextAlignment(ui::TextAlignment::Center);
    statusLabel->setFont(ui::Font::systemFont(14));
    statusLabel->setTextColor(ui::Color::white().withAlphaComponent(0.8));
    statusLabel->setTextAlignment(ui::TextAlignment::Center);
    root.addSubview(infoStack);

    auto self = std::static_pointer_cast<MatchSpectateViewController>(shared_from_this());
    eventsTable->setBackgroundColor(ui::Color::black());
    eventsTable->setSeparatorColor(ui::Color::white().withAlphaComponent(0.2));
    // Weak pointers again avoid a cycle, as the controller owns the table. The cast from
    // `shared_from_this` works here because the controller is already held by a shared pointer
    // when its view loads.
    eventsTable->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    eventsTable->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    eventsTable->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(eventsTable);

    // The views form one chain from top to bottom: the player has a fixed 200 points, the info
    // stack takes the height of its labels, and the table gets what is left. The table thus starts
    // 224 points (200 + 12 + 12) plus the height of the info stack below the safe area's top. Its
    // foot is tied to the root and not to the safe area, so the list runs to the screen's edge.
    ui::LayoutConstraint::activate({
        playerView.topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor()),
        playerView.leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        playerView.trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        playerView.heightAnchor().constraintEqualToConstant(200),
        infoStack->topAnchor().constraintEqualTo(playerView.bottomAnchor(), 12),
        infoStack->leadingAnchor().constraintEqualTo(root.leadingAnchor(), 16),
        infoStack->trailingAnchor().constraintEqualTo(root.trailingAnchor(), -16),
        eventsTable->topAnchor().constraintEqualTo(infoStack->bottomAnchor(), 12),
        eventsTable->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        eventsTable->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        eventsTable->bottomAnchor().constraintEqualTo(root.bottomAnchor()),
    });

    // A match that could not be read: why, and a retry, where its events go, with no empty player
    // or score above them. The page is black in either appearance, and so is the placeholder's look.
    errorView = std::make_shared<ErrorView>();
    errorView->setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::Dark);
    // Added to `root` but centred over the table, whose area is free while there is no match. The
    // player and the info stack are the content that gives way on a failure, so the error view
    // must not sit inside either.
    PlaceholderStack::centreOver(root, *eventsTable, {errorView});
    // Shown again, the match is read again quietly: its score, status and events move on.
    load.attach(*this,
                {.reload = [this] { startSpectating(); }, .hasContent = [this] { return spectateInfo.has_value(); }},
                {.errorView = errorView,
                 .content = {streamPlayer->view(), infoStack},
                 .loadingOverlay = false,
                 .failureToast = false,
                 .errorSaysWhy = true,
                 .readAgainWhenShown = true});
}

// A failure says why where the events go, with a retry; after the match has shown, it keeps it.
void MatchSpectateViewController::startSpectating() {
    // Used for the first load, the retry and the quiet read on return; `matchId` is read anew each
    // time, and its default would ask for match 0.
    NetworkService::request<MatchSpectate::SpectateInfo>("/match/" + std::to_string(matchId) + "/spectate", "GET",
                                                         std::nullopt, MatchSpectate::readSpectateInfo,
                                                         load.read([this](MatchSpectate::SpectateInfo info) {
                                                             // Kept before `configure` is called, as the table
                                                             // reload in there takes its rows from
                                                             // `spectateInfo`.
                                                             spectateInfo = std::move(info);
                                                             configure(*spectateInfo);
                                                         }));
}

// The texts and the table come first, so the early returns further down skip just the player: a
// match without a playable address still shows its score and events.
void MatchSpectateViewController::configure(const MatchSpectate::SpectateInfo& info) {
    scoreLabel->setText(info.scoreText());
    statusLabel->setText(MatchCentre::statusText(info.status));
    eventsTable->reloadData();
    // Only a web address is played; anything else leaves the player as it is, without a word. The
    // stream already on the player stays there as it stands (paused when the screen went): reading
    // the match again does not start it over.
    const std::optional<core::URL> url = webURL(info.streamUrl);
    if (!url) return;
    // Compares the full address text, so a change in its query alone counts as another stream and
    // gets a new player. With no player yet, or one without an item, the test fails and playback
    // is set up below. Returning here also skips `play`, which is why a paused stream stays
    // paused.
    if (const auto& playing = streamPlayer->player();
        playing && playing->currentItem() && playing->currentItem()->url().absoluteString() == url->absoluteString())
        return;
    // Reached for the first playable address or a changed one; the new player takes the place of
    // the one before it and starts at once.
    auto player = media::Player::make(*url);
    streamPlayer->setPlayer(player);
    player->play();
}

// ---- Events ------------------------------------------------------------------------------------

int MatchSpectateViewController::numberOfRowsInSection(ui::TableView&, int) {
    // Zero rows until the first reply, since the table may ask as soon as its data source is set.
    return spectateInfo ? static_cast<int>(spectateInfo->events.size()) : 0;
}

std::shared_ptr<ui::TableViewCell> MatchSpectateViewController::cellForRowAt(ui::TableView&, ui::IndexPath indexPath) {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "EventCell");
    // The colours are set before the early return, so even a cell without an event is black like
    // the page.
    cell->setBackgroundColor(ui::Color::black());
    cell->textLabel()->setTextColor(ui::Color::white());
    // Without a match there is no vector to look into, so this test has to precede the row lookup,
    // which itself gives null when it finds no event.
    if (!spectateInfo) return cell;
    if (const MatchSpectate::SpectateEvent* event = ListBinding::row(spectateInfo->events, indexPath.row))
        cell->textLabel()->setText(event->lineText());
    return cell;
}
