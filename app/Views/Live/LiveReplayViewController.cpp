/*
 * Fetches one past broadcast by its id and plays it above its title, anchor and figures, with a
 * button to share a line about it. viewDidLoad builds the page, attaches load with the views it
 * governs and sends the request; a good reply ends in configure, which stores the replay, fills
 * the labels and starts the video if its address is new. The stored replay is the shared state: it
 * tells load whether there is content, configure whether the video changed and shareTapped whether
 * there is something to share.
 */
#include "Views/Live/LiveReplayViewController.h"

#include <vector>

#include "Services/NetworkService.h"
#include "Utils/WebURL.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Live/ReplayDuration.h"
#include "platform/core/URL.h"
#include "platform/media/playback/Player.h"
#include "platform/media/playback/PlayerViewController.h"
#include "platform/ui/controllers/ActivityViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"

namespace LiveReplay {

// streamer_avatar is the one key read as optional. A replay without it still decodes, with
// streamerAvatar left empty.
Decoded<LiveReplay> readLiveReplay(JsonObjectReader& r) {
    LiveReplay item;
    r.required("id", item.id);
    r.required("title", item.title);
    r.required("streamer_name", item.streamerName);
    r.optional("streamer_avatar", item.streamerAvatar);
    r.required("view_count", item.viewCount);
    r.required("video_url", item.videoUrl);
    r.required("duration", item.duration);
    r.required("created_at", item.createdAt);
    return r.finish(std::move(item));
}

} // namespace LiveReplay

LiveReplayViewController::LiveReplayViewController()
    : videoPlayer(std::make_shared<media::PlayerViewController>()),
      titleLabel(std::make_shared<ui::Label>()),
      streamerLabel(std::make_shared<ui::Label>()),
      viewsLabel(std::make_shared<ui::Label>()),
      shareButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      errorView(std::make_shared<ErrorView>()) {
    videoPlayer->setShowsPlaybackControls(true);
    // Built in the body on purpose: infoStack is declared before the three labels, and members are
    // initialised in the order of their declaration. In the initialiser list it would be made from
    // labels that don't exist yet.
    infoStack =
        std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{titleLabel, streamerLabel, viewsLabel});
}

LiveReplayViewController::~LiveReplayViewController() = default;

void LiveReplayViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // The page is built and load attached before the request goes out, as the reply handler comes
    // from load.read.
    setupViews();
    // A replay that could not be had says why in the player's and the figures' place.
    load.attach(*this, {.reload = [this] { loadReplay(); }, .hasContent = [this] { return replay.has_value(); }},
                {.errorView = errorView,
                 .content = {videoPlayer->view(), infoStack, shareButton},
                 .errorSaysWhy = true,
                 .readAgainWhenShown = true});
    loadReplay();
}

void LiveReplayViewController::setupViews() {
    ui::View& root = *view();
    setTitle("直播回放");
    root.setBackgroundColor(ui::Color::black());

    // The order of containment matters: the player becomes a child first, then its view joins the
    // page, and didMoveToParent closes the step once the view is in place.
    addChild(videoPlayer);
    ui::View& playerView = *videoPlayer->view();
    playerView.setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(videoPlayer->view());
    videoPlayer->didMoveToParent(this);

    infoStack->setAxis(ui::LayoutAxis::Vertical);
    infoStack->setSpacing(8);
    infoStack->setTranslatesAutoresizingMaskIntoConstraints(false);
    titleLabel->setFont(ui::Font::systemFont(18, ui::FontWeight::Bold));
    titleLabel->setTextColor(ui::Color::white());
    // 0 means no limit: a long title wraps over as many lines as it needs, while the two lines
    // under it stay at one each.
    titleLabel->setNumberOfLines(0);
    for (ui::Label* label : {streamerLabel.get(), viewsLabel.get()}) {
        label->setFont(ui::Font::systemFont(14));
        label->setTextColor(ui::Color::white().withAlphaComponent(0.8));
        label->setNumberOfLines(1);
    }
    root.addSubview(infoStack);

    shareButton->setImage(ui::Image::systemName("square.and.arrow.up"), ui::ControlState::Normal);
    shareButton->setTintColor(ui::Color::white());
    // The target is weak, so the button, which this controller owns, doesn't keep the controller
    // alive in turn.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    shareButton->addTarget(
        weakSelf, [this](ui::Control&) { shareTapped(); }, ui::ControlEvent::TouchUpInside);
    shareButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(shareButton);

    // The texts end 60 pt from the right edge to leave room for the share button: 30 pt of button
    // and its 16 pt margin take 46, which leaves a gap of 14 pt.
    ui::LayoutConstraint::activate({
        playerView.topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor()),
        playerView.leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        playerView.trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        playerView.heightAnchor().constraintEqualToConstant(250),
        infoStack->topAnchor().constraintEqualTo(playerView.bottomAnchor(), 16),
        infoStack->leadingAnchor().constraintEqualTo(root.leadingAnchor(), 16),
        infoStack->trailingAnchor().constraintEqualTo(root.trailingAnchor(), -60),
        shareButton->widthAnchor().constraintEqualToConstant(30),
        shareButton->heightAnchor().constraintEqualToConstant(30),
        shareButton->topAnchor().constraintEqualTo(playerView.bottomAnchor(), 16),
        shareButton->trailingAnchor().constraintEqualTo(root.trailingAnchor(), -16),
    });
    PlaceholderStack::centreOver(root, root, {errorView});
}

void LiveReplayViewController::loadReplay() {
    // The path is built from replayId at the time of the call, so a retry or a quiet second read
    // asks for the same replay; id 42 gives "/live/replays/42".
    NetworkService::request<LiveReplay::LiveReplay>(
        "/live/replays/" + std::to_string(replayId), "GET", std::nullopt, LiveReplay::readLiveReplay,
        load.read([this](LiveReplay::LiveReplay loaded) { configure(loaded); }));
}

void LiveReplayViewController::configure(const LiveReplay::LiveReplay& loaded) {
    // Compared before replay is overwritten; after the assignment the two addresses would be equal
    // each time and no video would start. On the first load replay is empty, so this is false and
    // playback begins.
    const bool sameVideo = replay && replay->videoUrl == loaded.videoUrl;
    replay = loaded;
    titleLabel->setText(loaded.title);
    streamerLabel->setText("主播: " + loaded.streamerName);
    viewsLabel->setText(std::to_string(loaded.viewCount) + " 次观看 · " + ReplayDuration::text(loaded.duration));
    // Read again, the same replay plays on where it was.
    if (!sameVideo) play(loaded.videoUrl);
}

void LiveReplayViewController::play(const std::string& videoUrl) {
    // Only web addresses are played: an address of any other scheme could reach local files.
    const std::optional<core::URL> url = webURL(videoUrl);
    if (!url) {
        // Taking the player away keeps a former video from staying on screen under the new
        // replay's title. The labels filled by configure remain.
        videoPlayer->setPlayer(nullptr);
        return;
    }
    auto player = media::Player::make(*url);
    // Each call makes a new player, so playback starts from the beginning; configure therefore
    // calls this only for a changed address.
    videoPlayer->setPlayer(player);
    player->play();
}

void LiveReplayViewController::shareTapped() {
    // Until a replay has loaded there is no name or title to put in the text, and the tap does
    // nothing.
    if (!replay) return;
    const std::string text = "来看看 " + replay->streamerName + " 的直播回放 - " + replay->title;
    present(ui::ActivityViewController::make({text}), true);
}
