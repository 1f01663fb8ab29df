/*
 * Builds a full-screen live room whose dark stage stacks a still placeholder, a host bar, a
 * danmaku strip and an action bar, then opens the room's socket. Incoming messages go through
 * receive, which hands refusals to refused and passes other people's words to addDanmaku and on to
 * flyDanmaku. Taps change the local liveRoom copy first and send a notice afterwards, so a refusal
 * arrives later and has to be matched to what was sent by its text. Callbacks that may come after
 * the screen is gone are wrapped in whileAlive.
 */
#include "Views/Live/LiveRoomEnhancedViewController.h"

#include <algorithm>
#include <limits>

#include "Constants/AppColors.h"
#include "Services/NetworkService.h"
#include "Utils/ServerRoot.h"
#include "Utils/WebURL.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Live/LiveGiftPanel.h"
#include "Views/Live/LiveRoomNotices.h"
#include "platform/core/DispatchQueue.h"
#include "platform/ui/controllers/ActivityViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/input/Event.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"

namespace {

// Shared by the three bottom bar symbols so that they match; the top bar symbols are made without
// a size.
constexpr double barSymbolPointSize = 22;

// Why the danmaku socket ended: the room's own close codes, and the answers of the upgrade request.
// A session ended elsewhere (signed out, the password changed) closes the socket as an expired one
// is refused.
constexpr int sessionEndedCloseCode = 4001;
// Paired with the 403 answer below: socketEnded shows the same words whether the viewer is put out
// during the session or turned away at the upgrade.
constexpr int removedFromRoomCloseCode = 4003;
constexpr int roomEndedCloseCode = 4004;
constexpr int signedOutHttpStatus = 401;
constexpr int removedFromRoomHttpStatus = 403;
constexpr int noSuchRoomHttpStatus = 404;

// A free function because the constructor's initialiser list calls it, while the object's members
// are still being built.
std::shared_ptr<ui::Button> makeBarButton(const char* symbol, const ui::Color& tint) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::System);
    button->setImage(ui::Image::systemName(symbol, barSymbolPointSize));
    button->setTintColor(tint);
    return button;
}

} // namespace

// liveRoom is declared before roomId, so roomId reads the stored room and not the moved-from
// parameter. The views are only created here; wiring them needs weak_from_this, which yields
// nothing until a shared_ptr owns the controller.
LiveRoomEnhancedViewController::LiveRoomEnhancedViewController(LiveRoomItem room)
    : liveRoom(std::move(room)),
      roomId(liveRoom.id),
      videoContainerView(std::make_shared<ui::View>()),
      placeholderImageView(std::make_shared<ui::ImageView>()),
      topBar(std::make_shared<ui::View>()),
      closeButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      hostAvatarImageView(std::make_shared<ui::ImageView>()),
      hostInfoStackView(std::make_shared<ui::StackView>()),
      hostNameLabel(std::make_shared<ui::Label>()),
      viewerCountLabel(std::make_shared<ui::Label>()),
      followButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      danmakuContainerView(std::make_shared<ui::View>()),
      bottomBar(std::make_shared<ui::View>()),
      danmakuTextField(std::make_shared<ui::TextField>()),
      likeButton(makeBarButton("heart.fill", AppColors::neonPurple())),
      likeCountLabel(std::make_shared<ui::Label>()),
      giftButton(makeBarButton("gift.fill", AppColors::cyberCyan())),
      shareButton(makeBarButton("square.and.arrow.up", ui::Color::white())) {}

// After closeTapped this passes the same id a second time, since connection is not cleared there.
LiveRoomEnhancedViewController::~LiveRoomEnhancedViewController() {
    // The room's socket goes with the room, unless another room has opened its own since.
    if (connection) LiveWebSocketService::disconnect(*connection);
}

void LiveRoomEnhancedViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
    // Connected last, because the socket's callbacks fly labels in the danmaku container and show
    // toasts on the view that setupUI has just filled.
    connectToDanmakuWebSocket();
}

// ---- Layout -------------------------------------------------------------------------------------

void LiveRoomEnhancedViewController::setupUI() {
    view()->setBackgroundColor(AppColors::deepSpaceBlack());
    // The order sets both stacking and constraints: the video area goes in first so that it lies
    // behind everything, and the danmaku container hangs from the bottom of topBar, which must
    // already be in the view.
    setupVideoArea();
    setupTopBar();
    setupDanmakuContainer();
    setupBottomBar();
}

void LiveRoomEnhancedViewController::setupVideoArea() {
    videoContainerView->setBackgroundColor(AppColors::deepSpaceBlack());
    view()->addSubview(videoContainerView);
    placeholderImageView->setImage(ui::Image::systemName("video.fill"));
    placeholderImageView->setTintColor(AppColors::cyberCyan());
    placeholderImageView->setContentMode(ui::ContentMode::Center);
    placeholderImageView->setBackgroundColor(AppColors::deepSpaceBlue());
    videoContainerView->addSubview(placeholderImageView);

    videoContainerView->snp().makeConstraints([](ui::ConstraintMaker& make) { make.edges.equalToSuperview(); });
    // The symbol is drawn at its own size in the middle of this 80 by 80 box, as its content mode
    // is Center and does not scale it.
    placeholderImageView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.center.equalToSuperview();
        make.size.equalTo(core::Size{80, 80});
    });
}

void LiveRoomEnhancedViewController::setupTopBar() {
    ui::View& root = *view();
    topBar->setBackgroundColor(ui::Color::black().withAlphaComponent(0.4));
    root.addSubview(topBar);

    closeButton->setImage(ui::Image::systemName("xmark.circle.fill"));
    closeButton->setAccessibilityIdentifier("liveRoom.close");
    closeButton->setTintColor(ui::Color::white());
    topBar->addSubview(closeButton);

    hostAvatarImageView->setImage(ui::Image::systemName("person.crop.circle.fill"));
    hostAvatarImageView->setTintColor(ui::Color::white());
    hostAvatarImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    hostAvatarImageView->setBackgroundColor(AppColors::neonPurple());
    // Half of the 40 point side set below, which makes the avatar a circle; changing one means
    // changing the other. The clipping cuts the picture to that shape.
    hostAvatarImageView->layer().setCornerRadius(20);
    hostAvatarImageView->layer().setBorderWidth(1);
    hostAvatarImageView->layer().setBorderColor(ui::Color::white());
    hostAvatarImageView->setClipsToBounds(true);
    topBar->addSubview(hostAvatarImageView);

    hostNameLabel->setText(liveRoom.username);
    hostNameLabel->setFont(ui::Font::systemFont(14, ui::FontWeight::Semibold));
    hostNameLabel->setTextColor(ui::Color::white());
    // Written once from the room handed to the constructor; socket messages do not change it.
    viewerCountLabel->setText(std::to_string(liveRoom.viewerCount) + " 观看");
    viewerCountLabel->setFont(ui::Font::systemFont(11));
    viewerCountLabel->setTextColor(ui::Color::white().withAlphaComponent(0.8));
    hostInfoStackView->setAxis(ui::LayoutAxis::Vertical);
    hostInfoStackView->setSpacing(2);
    hostInfoStackView->addArrangedSubview(hostNameLabel);
    hostInfoStackView->addArrangedSubview(viewerCountLabel);
    topBar->addSubview(hostInfoStackView);

    followButton->titleLabel().setFont(ui::Font::systemFont(12, ui::FontWeight::Semibold));
    followButton->setTintColor(ui::Color::white());
    followButton->setTitleColor(ui::Color::white());
    // Half of the 28 point height, so the ends are fully round.
    followButton->layer().setCornerRadius(14);
    updateFollowButton();
    topBar->addSubview(followButton);

    // Constraints come after the addSubview calls because equalToSuperview needs a superview, and
    // views tied to each other need a common one.
    topBar->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(root.safeAreaLayoutGuide().snp().top);
        make.leading.trailing.equalToSuperview();
        make.height.equalTo(64);
    });
    closeButton->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.leading.equalToSuperview().offset(12);
        make.centerY.equalToSuperview();
        make.size.equalTo(core::Size{36, 36});
    });
    hostAvatarImageView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(closeButton->snp().trailing).offset(8);
        make.centerY.equalToSuperview();
        make.size.equalTo(core::Size{40, 40});
    });
    hostInfoStackView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(hostAvatarImageView->snp().trailing).offset(8);
        make.centerY.equalToSuperview();
    });
    followButton->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.trailing.equalToSuperview().offset(-16);
        make.centerY.equalToSuperview();
        make.size.equalTo(core::Size{60, 28});
    });

    // The controller owns the buttons, so a strong reference held by their handlers would be a
    // cycle that keeps the screen, and with it the socket, alive.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    closeButton->addTarget(
        weakSelf, [this](ui::Control&) { closeTapped(); }, ui::ControlEvent::TouchUpInside);
    followButton->addTarget(
        weakSelf, [this](ui::Control&) { followTapped(); }, ui::ControlEvent::TouchUpInside);
}

void LiveRoomEnhancedViewController::setupDanmakuContainer() {
    danmakuContainerView->setBackgroundColor(ui::Color::clear());
    // Labels start past the right edge and finish past the left one, so they are cut off at the
    // container's bounds.
    danmakuContainerView->setClipsToBounds(true);
    // Flying words never take a touch from the picture below.
    danmakuContainerView->setUserInteractionEnabled(false);
    view()->addSubview(danmakuContainerView);
    danmakuContainerView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(topBar->snp().bottom);
        make.leading.trailing.equalToSuperview();
        // At 30 points a lane this height gives 10 lanes, so with 3 danmaku a lane the room's
        // danmaku stop being added at 30 in flight.
        make.height.equalTo(300);
    });
}

void LiveRoomEnhancedViewController::setupBottomBar() {
    ui::View& root = *view();
    bottomBar->setBackgroundColor(ui::Color::black().withAlphaComponent(0.5));
    root.addSubview(bottomBar);

    ui::TextAttributes placeholder;
    placeholder.foregroundColor = ui::Color::white().withAlphaComponent(0.6);
    danmakuTextField->setAttributedPlaceholder(ui::AttributedString("发送弹幕...", placeholder));
    danmakuTextField->setFont(ui::Font::systemFont(14));
    danmakuTextField->setTextColor(ui::Color::white());
    danmakuTextField->setBackgroundColor(ui::Color::white().withAlphaComponent(0.15));
    danmakuTextField->layer().setCornerRadius(18);
    // An empty view 12 points wide serves as the left inset, keeping the text off the rounded
    // corner.
    danmakuTextField->setLeftView(std::make_shared<ui::View>(ui::Rect{0, 0, 12, 36}));
    danmakuTextField->setLeftViewMode(ui::TextFieldViewMode::Always);
    // shared_from_this gives the ViewController side of the object; the cast crosses to its
    // TextFieldDelegate side, through which the return key reaches shouldReturn.
    danmakuTextField->setDelegate(std::dynamic_pointer_cast<ui::TextFieldDelegate>(shared_from_this()));
    bottomBar->addSubview(danmakuTextField);

    bottomBar->addSubview(likeButton);
    likeCountLabel->setText(std::to_string(liveRoom.likeCount));
    likeCountLabel->setFont(ui::Font::systemFont(10));
    likeCountLabel->setTextColor(ui::Color::white());
    likeCountLabel->setTextAlignment(ui::TextAlignment::Center);
    bottomBar->addSubview(likeCountLabel);
    bottomBar->addSubview(giftButton);
    bottomBar->addSubview(shareButton);

    bottomBar->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.bottom.equalTo(root.safeAreaLayoutGuide().snp().bottom).offset(-8);
        make.leading.equalToSuperview().offset(12);
        make.trailing.equalToSuperview().offset(-12);
        make.height.equalTo(60);
    });
    // The buttons are chained from the right edge inwards and the text field takes what is left.
    // On a screen 390 wide the bar is 366: share spans 322 to 358, gift 278 to 314, like 234 to
    // 270, and the field 8 to 222.
    shareButton->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.trailing.equalToSuperview().offset(-8);
        make.centerY.equalToSuperview();
        make.size.equalTo(core::Size{36, 36});
    });
    giftButton->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.trailing.equalTo(shareButton->snp().leading).offset(-8);
        make.centerY.equalToSuperview();
        make.size.equalTo(core::Size{36, 36});
    });
    likeButton->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.trailing.equalTo(giftButton->snp().leading).offset(-8);
        make.centerY.equalToSuperview();
        make.size.equalTo(core::Size{36, 36});
    });
    likeCountLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(likeButton->snp().bottom).offset(2);
        make.centerX.equalTo(likeButton);
    });
    danmakuTextField->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalToSuperview().offset(8);
        make.trailing.equalTo(likeButton->snp().leading).offset(-12);
        make.centerY.equalToSuperview();
        make.height.equalTo(36);
    });

    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    likeButton->addTarget(
        weakSelf, [this](ui::Control&) { likeTapped(); }, ui::ControlEvent::TouchUpInside);
    giftButton->addTarget(
        weakSelf, [this](ui::Control&) { giftTapped(); }, ui::ControlEvent::TouchUpInside);
    shareButton->addTarget(
        weakSelf, [this](ui::Control&) { shareTapped(); }, ui::ControlEvent::TouchUpInside);
}

// Only draws the state, so callers set liveRoom.isFollowed first. It serves the first layout, a
// tap and a refused follow alike.
void LiveRoomEnhancedViewController::updateFollowButton() {
    followButton->setTitle(liveRoom.isFollowed ? "已关注" : "关注");
    // The room stays dark in the light appearance too: the grey keeps the shade its white title reads on.
    followButton->setBackgroundColor(liveRoom.isFollowed
                                         ? ui::Color::systemGray2().resolved(ui::UserInterfaceStyle::Dark)
                                         : AppColors::neonPurpleLight());
}

// ---- The socket ---------------------------------------------------------------------------------

void LiveRoomEnhancedViewController::connectToDanmakuWebSocket() {
    // The id is kept so that closing or destroying the screen ends this connection in particular.
    // Both callbacks are guarded, since they capture a bare this.
    connection = LiveWebSocketService::connect(
        roomId, whileAlive(*this, [this](const LiveWSMessage& message) { receive(message); }),
        whileAlive(*this, [this](const LiveWebSocketService::SocketEnd& end) { socketEnded(end); }));
}

void LiveRoomEnhancedViewController::receive(const LiveWSMessage& message) {
    // Refusals are looked for first and end the handling, so a refused message never flies as a
    // danmaku.
    if (std::optional<LiveRoomNotices::Refusal> refusal = LiveRoomNotices::refusal(message)) {
        refused(*refusal);
        return;
    }
    // Another viewer's follow, like or gift notice comes back as a danmaku; it is no one's words.
    if (message.danmaku && !LiveRoomNotices::isNotice(message.danmaku->content))
        addDanmaku(message.danmaku->username, message.danmaku->content);
}

// The first matching reason wins, with close codes and upgrade statuses tested side by side; an
// end that matches none keeps the general text set on the first line.
void LiveRoomEnhancedViewController::socketEnded(const LiveWebSocketService::SocketEnd& end) {
    std::string text = "弹幕连接已断开";
    if (end.closeCode == removedFromRoomCloseCode || end.httpStatus == removedFromRoomHttpStatus)
        text = "你已被移出直播间";
    else if (end.closeCode == roomEndedCloseCode) text = "直播已结束";
    else if (end.httpStatus == signedOutHttpStatus || end.closeCode == sessionEndedCloseCode)
        text = "登录已过期，请重新登录";
    else if (end.httpStatus == noSuchRoomHttpStatus) text = "直播间不存在";
    Toast::showError(text, *view());
}

void LiveRoomEnhancedViewController::refused(const LiveRoomNotices::Refusal& refusal) {
    const std::string& content = refusal.refusedContent;
    // Typed danmaku are matched before notices, by text alone. With two equal texts waiting, one
    // refusal removes the older entry and leaves the other for its own answer.
    if (auto sent = std::ranges::find(sentDanmaku, content); sent != sentDanmaku.end()) {
        // content refers to the refusal and not to the deque, so it is still valid after the
        // erase. Returning below avoids a second toast, as typedDanmakuNotSent shows its own.
        sentDanmaku.erase(sent);
        typedDanmakuNotSent(content, refusal.reason);
        return;
    }
    // A follow the server did not take is no follow.
    if (content == LiveRoomNotices::follow || content == LiveRoomNotices::unfollow) {
        // Derived from the refused notice rather than flipped: a refused follow gives false, a
        // refused unfollow gives true, and the same refusal arriving twice changes nothing more.
        liveRoom.isFollowed = content == LiveRoomNotices::unfollow;
        updateFollowButton();
    }
    // Refusals of anything other than typed danmaku end here, with the server's reason as the
    // toast.
    Toast::showError(refusal.reason, *view());
}

// Passes no failure handler, unlike sendTypedDanmaku, so a notice that could not be sent is not
// reported to the viewer.
void LiveRoomEnhancedViewController::send(const std::string& content) {
    // Best effort: the local change and its toast stand unless the server turns the notice down.
    LiveWebSocketService::sendDanmaku(roomId, content);
}

void LiveRoomEnhancedViewController::sendTypedDanmaku(const std::string& text) {
    // The room hands the danmaku back to every viewer once the server has taken it, and it flies
    // then; until the server answers, the text is kept so that a refusal can return it.
    sentDanmaku.push_back(text);
    // One push adds one entry, so one pop keeps the limit: the 17th text drops the first.
    // Acceptance by the server removes nothing, which is why the limit is needed. A refusal of a
    // dropped text finds no entry and shows only its reason.
    if (sentDanmaku.size() > maxKeptDanmaku) sentDanmaku.pop_front();
    // The text is captured by value because this runs after the call has returned. If the entry
    // has already been pushed out, the erase is skipped and the words still go back to the field.
    auto notSent = whileAlive(*this, [this, text] {
        if (auto sent = std::ranges::find(sentDanmaku, text); sent != sentDanmaku.end()) sentDanmaku.erase(sent);
        typedDanmakuNotSent(text, "弹幕发送失败,请稍后再试");
    });
    // The hop puts the deque and the views on the main queue whatever thread reports the failure.
    // It also delays the handler until shouldReturn has emptied the field; run at once, it would
    // find the field still full and the words would then be cleared.
    LiveWebSocketService::sendDanmaku(roomId, text, [notSent] { core::DispatchQueue::main().async(notSent); });
}

// Common end for both ways a typed danmaku can fail: the server's refusal and a failed send.
// Callers remove the entry from sentDanmaku beforehand.
void LiveRoomEnhancedViewController::typedDanmakuNotSent(const std::string& text, const std::string& reason) {
    // What the viewer typed since stays; otherwise the refused words come back to be mended.
    if (danmakuTextField->text().empty()) danmakuTextField->setText(text);
    Toast::showError(reason, *view());
}

// ---- Flying danmaku -----------------------------------------------------------------------------

void LiveRoomEnhancedViewController::addDanmaku(const std::string& username, const std::string& content,
                                                DanmakuOrigin origin) {
    // The strings are copied into the task because the message they came from may be gone by the
    // time it runs.
    core::DispatchQueue::main().async(
        whileAlive(*this, [this, username, content, origin] { flyDanmaku(username, content, origin); }));
}

int64_t LiveRoomEnhancedViewController::danmakuLaneCount(double containerHeight) {
    // The division is cut to whole lanes: 300 gives 10, while 25 gives 0 and is raised to 1. That
    // minimum keeps the remainder in danmakuLaneY from dividing by zero.
    return std::max<int64_t>(1, static_cast<int64_t>(containerHeight / laneHeight));
}

double LiveRoomEnhancedViewController::danmakuLaneY(double containerHeight, int64_t index) {
    // In a container 300 high, index 0 flies at 20, index 1 at 50, index 9 at 290, and index 10
    // starts again at 20.
    return static_cast<double>(index % danmakuLaneCount(containerHeight)) * laneHeight + 20;
}

void LiveRoomEnhancedViewController::flyDanmaku(const std::string& username, const std::string& content,
                                                DanmakuOrigin origin) {
    const double containerHeight = danmakuContainerView->bounds().height();
    // The viewer's own danmaku pass this test but are counted below, so they use up room for the
    // others. A dropped danmaku leaves before the counter moves and so does not skip a lane.
    // Before layout the height is 0, which means one lane and a limit of 3.
    if (origin == DanmakuOrigin::room && danmakuInFlightCount >= danmakuLaneCount(containerHeight) * maxDanmakuPerLane)
        return;
    const double y = danmakuLaneY(containerHeight, currentDanmakuCount);
    // Goes back to 0 at the largest value, since signed overflow is undefined and a negative index
    // would give a negative lane.
    currentDanmakuCount = currentDanmakuCount == std::numeric_limits<int64_t>::max() ? 0 : currentDanmakuCount + 1;

    auto label = std::make_shared<ui::Label>();
    label->setText(username + ": " + content);
    label->setFont(ui::Font::systemFont(14));
    label->setTextColor(ui::Color::white());
    label->setBackgroundColor(ui::Color::black().withAlphaComponent(0.3));
    label->layer().setCornerRadius(8);
    label->setClipsToBounds(true);
    label->setNumberOfLines(1);
    const double width = label->intrinsicContentSize().width + 16;
    // Starts with its left edge on the screen's right edge, just out of sight. At 24 high in a 30
    // point lane it leaves 6 points between neighbouring lanes.
    label->setFrame({view()->bounds().width(), y, width, 24});
    danmakuContainerView->addSubview(label);
    // Paired with the decrement when the flight ends; a path that missed either one would shift
    // the limit for the rest of the session.
    ++danmakuInFlightCount;

    // The duration is fixed, so longer words move faster. On a screen 390 wide, a label of 100
    // travels from 390 to -120, about 64 points a second, and one of 300 travels to -320, about
    // 89.
    ui::View::animate(
        danmakuFlightDuration, 0, ui::AnimationOptions::CurveLinear,
        [label, width] {
            core::Rect frame = label->frame();
            frame.origin.x = -width - 20;
            label->setFrame(frame);
        },
        [label, landed = whileAlive(*this, [this] { --danmakuInFlightCount; })](bool) mutable {
            // Runs whether or not the animation finished, so an interrupted flight is also counted
            // down. The label is removed even if the controller is gone; only the counter needs it
            // alive.
            label->removeFromSuperview();
            landed();
        });
}

// ---- Actions ------------------------------------------------------------------------------------

void LiveRoomEnhancedViewController::closeTapped() {
    // A closed room stops listening at once, not when the screen is finally let go: a reopening
    // planned after a drop must not open a socket for a room the viewer has left.
    if (connection) LiveWebSocketService::disconnect(*connection);
    dismiss(true);
}

void LiveRoomEnhancedViewController::followTapped() {
    // The new state is shown before the server has answered; refused sets it back if the notice is
    // turned down. The notice and the toast below both read the flipped value.
    liveRoom.isFollowed = !liveRoom.isFollowed;
    updateFollowButton();
    send(std::string(liveRoom.isFollowed ? LiveRoomNotices::follow : LiveRoomNotices::unfollow));
    Toast::showInfo(liveRoom.isFollowed ? "已关注主播" : "已取消关注", *view());
}

void LiveRoomEnhancedViewController::likeTapped() {
    // A count the server made huge stays at its largest rather than wrapping.
    if (liveRoom.likeCount < std::numeric_limits<int64_t>::max()) ++liveRoom.likeCount;
    // Each tap counts as one more like and sends its own notice, even when the count is already at
    // its largest.
    likeCountLabel->setText(std::to_string(liveRoom.likeCount));
    send(std::string(LiveRoomNotices::like));
}

// More than a question: it also lets go of a panel that has left the view, so giftPanel may be
// null afterwards. A panel still sliding out keeps its superview and counts as showing, so a tap
// in that moment does not open a second one.
bool LiveRoomEnhancedViewController::isGiftPanelShowing() {
    // The panel leaves its superview by itself after a send or its own close.
    if (giftPanel && !giftPanel->superview()) giftPanel.reset();
    return giftPanel != nullptr;
}

void LiveRoomEnhancedViewController::giftTapped() {
    if (isGiftPanelShowing()) {
        hideGiftPanel();
        return;
    }
    const core::Rect bounds = view()->bounds();
    // Placed just below the visible area and then slid up by its own height: in a view 844 high it
    // starts at y 844 and stops at 524.
    giftPanel = LiveGiftPanel::make({0, bounds.height(), bounds.width(), giftPanelHeight});
    giftPanel->onSendGift =
        whileAlive(*this, [this](const std::string& giftName, int count) { sendGift(giftName, count); });
    // Added on opening rather than in setupUI, which puts it above both bars.
    view()->addSubview(giftPanel);
    ui::View::animate(giftPanelSlideDuration, [panel = giftPanel, bounds] {
        core::Rect frame = panel->frame();
        frame.origin.y = bounds.height() - giftPanelHeight;
        panel->setFrame(frame);
    });
}

void LiveRoomEnhancedViewController::hideGiftPanel() {
    if (!giftPanel) return;
    const double height = view()->bounds().height();
    // The local copy keeps the panel alive through the slide and lets the completion compare it
    // with the member. If this panel left the view by itself and another was opened meanwhile, the
    // new one must not be cleared.
    std::shared_ptr<LiveGiftPanel> panel = giftPanel;
    ui::View::animate(
        giftPanelSlideDuration,
        [panel, height] {
            core::Rect frame = panel->frame();
            frame.origin.y = height;
            panel->setFrame(frame);
        },
        [panel, gone = whileAlive(*this, [this, panel] {
                    if (giftPanel == panel) giftPanel.reset();
                })](bool) mutable {
            panel->removeFromSuperview();
            gone();
        });
}

void LiveRoomEnhancedViewController::sendGift(const std::string& giftName, int count) {
    const std::string times = " x" + std::to_string(count);
    Toast::showSuccess("送出 " + giftName + times, *view());
    // Flown from here because receive drops gift notices that come back; marked as mine so that a
    // crowded room does not swallow it.
    addDanmaku("我", "送出了 " + giftName + times, DanmakuOrigin::mine);
    // When no notice can be made for the gift nothing is sent, and the toast and the danmaku stand
    // on their own.
    if (std::optional<std::string> notice = LiveRoomNotices::gift(roomId, giftName, count)) send(*notice);
}

void LiveRoomEnhancedViewController::shareTapped() {
    std::vector<ui::ActivityViewController::Item> items{"我在 #Quenvaro# 看「" + liveRoom.title + "」直播,一起来吧!"};
    const std::string link = serverRoot(NetworkService::baseURL()) + "/cs/live/" + std::to_string(liveRoom.id);
    // If the address cannot be turned into a web URL, the text is shared without a link.
    if (std::optional<core::URL> url = webURL(link)) items.emplace_back(*url);

    auto sheet = ui::ActivityViewController::make(std::move(items));
    // Where the sheet appears as a popover it needs a view and a rectangle to point at, set before
    // it is presented.
    sheet->popoverPresentationController()->setSourceView(shareButton);
    sheet->popoverPresentationController()->setSourceRect(shareButton->bounds());
    present(sheet, true);
}

// ---- Typing and touches -------------------------------------------------------------------------

bool LiveRoomEnhancedViewController::shouldReturn(ui::TextField& field) {
    if (!field.text().empty()) {
        // Sent before the field is cleared, because the text is read from it. An empty field skips
        // both steps and just puts the keyboard away.
        sendTypedDanmaku(field.text());
        field.setText("");
    }
    field.resignFirstResponder();
    return true;
}

void LiveRoomEnhancedViewController::touchesBegan(const std::vector<ui::Touch*>& touches, const ui::Event& event) {
    ui::ViewController::touchesBegan(touches, event);
    // The order of the tests matters: front needs a touch, and isGiftPanelShowing must confirm the
    // panel before its frame is read. The panel is a direct subview, so its frame and the touch
    // location are in the same coordinates.
    if (!touches.empty() && isGiftPanelShowing() &&
        !giftPanel->frame().contains(touches.front()->locationIn(view().get())))
        hideGiftPanel();
    // Runs for each touch that reaches the controller, so tapping outside the field also closes
    // the keyboard.
    view()->endEditing(true);
}
