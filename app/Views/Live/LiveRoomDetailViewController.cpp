/*
 * Shows one live room: the stream on top, a strip with title, viewer count and buttons under it,
 * the chat below and a gift panel that slides over the page on demand. viewDidLoad builds the
 * views from top to bottom, attaches load and then reads the room and its danmaku in two separate
 * requests. The room's reply goes through showRoom, which restarts playback only if the stream's
 * address changed; the danmaku reply replaces the chat's rows. room, player and playerLayer carry
 * the state between these steps, and the last two are made and dropped together.
 */
#include "Views/Live/LiveRoomDetailViewController.h"

#include "Constants/AppColors.h"
#include "Services/Endpoints/LiveStreamEndpoints.h"
#include "Utils/WebURL.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Live/DanmakuCell.h"
#include "Views/Live/LiveGiftPanel.h"
#include "platform/media/playback/Player.h"
#include "platform/media/playback/PlayerLayer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layers/GradientLayer.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"

namespace {

// What the gift panel's send answers on this screen.
constexpr const char* giftNotSentMessage = "此直播间暂不支持送礼，礼物未送出";

// Makes only the look of a button, a symbol and its tint. What a tap does has to be attached by
// the caller.
std::shared_ptr<ui::Button> makeOverlayButton(const char* symbol, const ui::Color& tint) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::System);
    button->setImage(ui::Image::systemName(symbol));
    button->setTintColor(tint);
    return button;
}

// The player speaks http and https only; anything else in a room record is not played.
std::optional<core::URL> playableURL(const std::optional<std::string>& text) {
    // A room without an address and one whose address webURL refuses both end as nullopt, so
    // updateUI needs just one branch for "nothing to play".
    if (!text) return std::nullopt;
    return webURL(*text);
}

} // namespace

// playPlaceholderButton is not made here but in setupPlayerArea, so it is null until the view has
// loaded. player and playerLayer come later still, with the first playable stream, which is why
// their uses are guarded.
LiveRoomDetailViewController::LiveRoomDetailViewController(int64_t roomId)
    : roomId(roomId),
      playerView(std::make_shared<ui::View>()),
      gradientLayer(ui::GradientLayer::make()),
      controlsView(std::make_shared<ui::View>()),
      titleLabel(std::make_shared<ui::Label>()),
      viewerCountLabel(std::make_shared<ui::Label>()),
      likeButton(makeOverlayButton("heart", AppColors::danger())),
      shareButton(makeOverlayButton("square.and.arrow.up", AppColors::textSecondary())),
      giftButton(makeOverlayButton("gift", AppColors::accentGold())),
      danmakuButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      chatHeadingLabel(std::make_shared<ui::Label>()),
      chatTableView(std::make_shared<ui::TableView>()),
      giftPanel(LiveGiftPanel::make()),
      errorView(std::make_shared<ErrorView>()) {}

LiveRoomDetailViewController::~LiveRoomDetailViewController() {
    // The stream stops loading with the screen.
    if (player) {
        // player is null if no stream was started, or if the last room had no playable address.
        player->pause();
        player->replaceCurrentItem(nullptr);
    }
}

void LiveRoomDetailViewController::viewDidLoad() {
    // The views and load have to be ready before loadData, which takes its reply handlers from
    // load.read. The gift panel is not among the content handed to load; giftTapped and sendGift
    // alone show and hide it here.
    ui::ViewController::viewDidLoad();
    setupUI();
    // A room that could not be had says why in the page's place; its retry reads the page again.
    load.attach(*this, {.reload = [this] { loadData(); }, .hasContent = [this] { return room.has_value(); }},
                {.errorView = errorView,
                 .content = {playerView, controlsView, chatHeadingLabel, chatTableView},
                 .errorSaysWhy = true,
                 .readAgainWhenShown = true});
    loadData();
}

void LiveRoomDetailViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    // Layers don't take part in constraints, so their frames are copied from playerView after each
    // layout pass. Without this the gradient and the video would keep their old size when the page
    // changes width. playerLayer exists only while a stream is set up.
    gradientLayer->setFrame(playerView->bounds());
    if (playerLayer) playerLayer->setFrame(playerView->bounds());
}

void LiveRoomDetailViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // Only pauses: the player keeps its item, so the stream is still set up if the screen is shown
    // again. Letting go of the item is left to stopPlayback and the destructor.
    if (player) player->pause();
}

// ---- Layout -------------------------------------------------------------------------------------

void LiveRoomDetailViewController::setupUI() {
    view()->setBackgroundColor(AppColors::background());
    setTitle("直播间");
    // Keep this order. The strip is pinned to the bottom of playerView and the chat to the bottom
    // of the strip, and a constraint between two views needs both to be in the page already. The
    // gift panel comes after them so that it lies on top.
    setupPlayerArea();
    setupControls();
    setupChat();
    setupGiftPanel();
    PlaceholderStack::centreOver(*view(), *view(), {errorView});
}

void LiveRoomDetailViewController::setupPlayerArea() {
    playerView->setBackgroundColor(ui::Color::black());
    view()->addSubview(playerView);

    // The fade runs over the lowest fifth of the player: from 0.8 to 1.0 of its 250 pt, so from
    // 200 pt down to the edge. Above that the layer is clear.
    gradientLayer->setColors({ui::Color::clear(), AppColors::background().withAlphaComponent(0.5)});
    gradientLayer->setStartPoint({0.5, 0.8});
    gradientLayer->setEndPoint({0.5, 1.0});
    playerView->layer().addSublayer(gradientLayer);

    playPlaceholderButton = makeOverlayButton("play.fill", ui::Color::white());
    playPlaceholderButton->setBackgroundColor(AppColors::primary().withAlphaComponent(0.8));
    // Half of the button's 60 pt side, which makes it a circle. Change it together with the size
    // below.
    playPlaceholderButton->layer().setCornerRadius(30);
    playerView->addSubview(playPlaceholderButton);

    playerView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        // Pinned to the top of the page itself and not to its safe area, unlike the bottom of the
        // chat.
        make.top.leading.trailing.equalToSuperview();
        make.height.equalTo(250);
    });
    playPlaceholderButton->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.center.equalToSuperview();
        make.size.equalTo(core::Size{60, 60});
    });
}

void LiveRoomDetailViewController::setupControls() {
    controlsView->setBackgroundColor(AppColors::surface());
    view()->addSubview(controlsView);

    titleLabel->setFont(ui::Font::systemFont(16, ui::FontWeight::Semibold));
    titleLabel->setTextColor(AppColors::textPrimary());
    titleLabel->setNumberOfLines(1);
    controlsView->addSubview(titleLabel);
    viewerCountLabel->setFont(ui::Font::systemFont(12));
    viewerCountLabel->setTextColor(AppColors::textTertiary());
    controlsView->addSubview(viewerCountLabel);

    danmakuButton->setTitle("弹幕");
    danmakuButton->setTitleColor(AppColors::primary());
    danmakuButton->titleLabel().setFont(ui::Font::systemFont(14, ui::FontWeight::Medium));
    // The symbols stand 44 pt apart (24 between them), in a row 44 pt high that reaches 12 pt past
    // the first: each takes a finger's room of 44 x 44 pt without taking its neighbour's.
    auto buttons = std::make_shared<ui::StackView>();
    buttons->setAxis(ui::LayoutAxis::Horizontal);
    buttons->setAlignment(ui::StackView::Alignment::Center);
    buttons->setSpacing(24);
    buttons->setLayoutMargins({0, 12, 0, 0});
    // A stack view ignores its margins unless told to arrange by them; without this line the 12 pt
    // above would have no effect.
    buttons->setLayoutMarginsRelativeArrangement(true);
    for (const auto& button : {likeButton, shareButton, giftButton, danmakuButton}) buttons->addArrangedSubview(button);
    controlsView->addSubview(buttons);

    controlsView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        // The strip's fixed 60 pt is what the 8 pt insets of the two labels and the 44 pt of the
        // button row are measured against: centred, the row leaves 8 pt above and below.
        make.top.equalTo(playerView->snp().bottom);
        make.leading.trailing.equalToSuperview();
        make.height.equalTo(60);
    });
    // 8 pt above and below: with 10 the title and the viewer count (a line with an emoji is taller)
    // ran into each other in the 60 pt strip.
    titleLabel->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.leading.equalToSuperview().offset(16);
        make.top.equalToSuperview().offset(8);
        make.trailing.equalToSuperview().offset(-100);
    });
    viewerCountLabel->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.leading.equalToSuperview().offset(16);
        make.bottom.equalToSuperview().offset(-8);
    });
    buttons->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.trailing.equalToSuperview().offset(-16);
        make.centerY.equalToSuperview();
        make.height.greaterThanOrEqualTo(44);
    });

    // Held weakly, as the controller owns the button and a strong target would keep both alive.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    giftButton->addTarget(
        weakSelf, [this](ui::Control&) { giftTapped(); }, ui::ControlEvent::TouchUpInside);
}

void LiveRoomDetailViewController::setupChat() {
    ui::View& root = *view();
    chatHeadingLabel->setText("聊天");
    chatHeadingLabel->setFont(ui::Font::systemFont(14, ui::FontWeight::Semibold));
    chatHeadingLabel->setTextColor(AppColors::textSecondary());
    root.addSubview(chatHeadingLabel);

    chatTableView->setBackgroundColor(ui::Color::clear());
    chatTableView->setSeparatorStyle(ui::TableView::SeparatorStyle::None);
    // Has to come before the first dequeue, which asks for a cell under this same identifier.
    chatTableView->registerClass<LiveRoomDetail::DanmakuCell>(LiveRoomDetail::DanmakuCell::reuseIdentifier);
    // The cast is needed because shared_from_this gives a pointer to a base type that is not
    // itself a data source. It also needs the controller to be owned by a shared_ptr, so this
    // can't move into the constructor.
    chatTableView->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(shared_from_this()));
    root.addSubview(chatTableView);

    chatHeadingLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(controlsView->snp().bottom).offset(12);
        make.leading.equalToSuperview().offset(16);
    });
    chatTableView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(chatHeadingLabel->snp().bottom).offset(8);
        make.leading.trailing.equalToSuperview();
        // Leaves 60 pt free between the last visible row and the bottom of the safe area.
        make.bottom.equalTo(root.safeAreaLayoutGuide().snp().bottom).offset(-60);
    });
}

void LiveRoomDetailViewController::setupGiftPanel() {
    // Hidden from the start, so that giftTapped takes the first tap as a wish to open it.
    giftPanel->setHidden(true);
    // The callback holds a bare this and no shared pointer: the controller owns the panel and the
    // panel owns the callback, so a strong capture would close a ring and neither would be freed.
    giftPanel->onSendGift = whileAlive(*this, [this](const std::string& name, int count) { sendGift(name, count); });
    view()->addSubview(giftPanel);
    giftPanel->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.leading.trailing.bottom.equalToSuperview();
        make.height.equalTo(300);
    });
}

// ---- Loading ------------------------------------------------------------------------------------

// The room and its danmaku are read side by side.
void LiveRoomDetailViewController::loadData() {
    // The room is read without a key and the danmaku under "danmakus", which keeps the two reads
    // apart in load. Only the room counts as content, so a page whose chat is still empty is shown
    // as loaded.
    NetworkService::getLiveRoomDetail(roomId, load.read([this](LiveRoomItem loaded) { showRoom(std::move(loaded)); }));
    loadDanmakus();
}

// Read again, the same stream goes on as it was (paused when the screen went); another one replaces
// it. The viewer's entry is told once, with the first room that came.
void LiveRoomDetailViewController::showRoom(LiveRoomItem loaded) {
    // Has to be worked out before room is replaced. With no room yet it is false, so the first
    // reply goes to updateUI and sets up playback. Two replies that both lack an address compare
    // as equal, and then only the texts change.
    const bool sameStream = room && room->hlsUrl == loaded.hlsUrl;
    room = std::move(loaded);
    if (sameStream) updateTexts();
    else updateUI();
    if (entered) return;
    // Set before the request goes out and not on its reply, so a second read of the room can't
    // announce the viewer again. The answer is ignored, and a failed entry is therefore not
    // repeated.
    entered = true;
    NetworkService::enterLiveStream(roomId, [](Result<bool>) {});
}

void LiveRoomDetailViewController::loadDanmakus() {
    // Asks for page 1 alone, at most a page's worth of danmakuPageSize. Each read replaces the
    // whole list, so rows are not added twice when the page is read again.
    NetworkService::getLiveDanmakus(roomId, 1, danmakuPageSize,
                                    load.read("danmakus", [this](std::vector<LiveDanmakuItem> loaded) {
                                        danmakus = std::move(loaded);
                                        // Comes after the assignment, because the table asks
                                        // numberOfRowsInSection and cellForRowAt for the new rows.
                                        chatTableView->reloadData();
                                    }));
}

void LiveRoomDetailViewController::updateUI() {
    if (!room) return;
    updateTexts();
    // A playable address starts the new stream, which also hides the placeholder. Otherwise the
    // old stream is stopped and the placeholder comes back, so the former room's picture doesn't
    // stay up.
    if (std::optional<core::URL> url = playableURL(room->hlsUrl)) {
        startPlayback(*url);
        return;
    }
    stopPlayback();
    playPlaceholderButton->setHidden(false);
}

void LiveRoomDetailViewController::updateTexts() {
    if (!room) return;
    titleLabel->setText(room->title);
    viewerCountLabel->setText("👁 " + std::to_string(room->viewerCount) + " 在看");
}

void LiveRoomDetailViewController::startPlayback(const core::URL& url) {
    // Ends any earlier stream first; otherwise its layer would stay in playerView under the new
    // one, with no member left to remove it by.
    stopPlayback();
    player = media::Player::make(url);
    playerLayer = media::PlayerLayer::make(player);
    // Given at once because no layout pass need follow. If the view has no size yet,
    // viewDidLayoutSubviews corrects the frame later.
    playerLayer->setFrame(playerView->bounds());
    // The whole picture is kept in proportion, and the black of playerView fills the rest. A 16:9
    // stream on a page 390 pt wide is about 219 pt high, which leaves some 15 pt of black above
    // and below it.
    playerLayer->setVideoGravity(media::VideoGravity::ResizeAspect);
    // Index 0 puts the video at the very back, beneath the gradient and the placeholder button
    // that setupPlayerArea added before it.
    playerView->layer().insertSublayer(playerLayer, 0);
    playPlaceholderButton->setHidden(true);
    player->play();
}

void LiveRoomDetailViewController::stopPlayback() {
    // Does nothing when no stream is set up, so startPlayback and updateUI call it without asking
    // first. The placeholder is left as it is; each caller sets it to suit what comes next.
    if (player) {
        player->pause();
        player->replaceCurrentItem(nullptr);
    }
    // The layer has to leave its parent before the pointer is dropped: the parent holds it too,
    // and resetting the member alone would leave it on screen.
    if (playerLayer) playerLayer->removeFromSuperlayer();
    player.reset();
    playerLayer.reset();
}

// ---- Chat list ----------------------------------------------------------------------------------

int LiveRoomDetailViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(danmakus.size());
}

std::shared_ptr<ui::TableViewCell> LiveRoomDetailViewController::cellForRowAt(ui::TableView& tableView,
                                                                              ui::IndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<LiveRoomDetail::DanmakuCell>(
        tableView.dequeueReusableCell(LiveRoomDetail::DanmakuCell::reuseIdentifier, indexPath));
    // The bounds check covers a row asked for after danmakus has shrunk: with 3 entries only rows
    // 0 to 2 are filled in, and for another row the cell goes back as dequeued.
    if (cell && indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < danmakus.size())
        cell->configure(danmakus[static_cast<size_t>(indexPath.row)]);
    return cell;
}

// ---- Gifts --------------------------------------------------------------------------------------

void LiveRoomDetailViewController::giftTapped() {
    // A panel that has left the page may still be marked as not hidden, so both tests are needed;
    // by isHidden alone the next tap would hide a panel nobody sees.
    const bool showing = giftPanel->superview() && !giftPanel->isHidden();
    if (showing) {
        giftPanel->setHidden(true);
        return;
    }
    // The panel leaves the screen by itself after a send or its own close.
    if (!giftPanel->superview()) {
        view()->addSubview(giftPanel);
        // Leaving the page drops the constraints that tied the panel to it. They are made anew
        // with the same values as in setupGiftPanel, and remake clears what is left of the old
        // ones so none are doubled.
        giftPanel->snp().remakeConstraints([](ui::ConstraintMaker& make) {
            make.leading.trailing.bottom.equalToSuperview();
            make.height.equalTo(300);
        });
    }
    giftPanel->setHidden(false);
    // Needed when the panel was only hidden: it then kept its old place in the page, and views
    // added since, such as the error view, would lie over it.
    view()->bringSubviewToFront(giftPanel.get());
}

// This screen has no way to the room: a gift chosen here reaches no one, and no words say it did.
void LiveRoomDetailViewController::sendGift(const std::string&, int) {
    // The toast goes on the page and not on the panel, which is hidden on the next line and would
    // take the words with it.
    Toast::showInfo(giftNotSentMessage, *view());
    // Leaves the panel closed in giftTapped's terms, so the next tap on the gift button opens it
    // again.
    giftPanel->setHidden(true);
}
