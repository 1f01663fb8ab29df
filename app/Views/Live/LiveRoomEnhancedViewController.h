#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "Models/LiveModels.h"
#include "Models/LiveWSMessage.h"
#include "Services/LiveWebSocketService.h"
#include "Views/Live/LiveRoomNotices.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/TextField.h"

class LiveGiftPanel;

namespace ui {
class Button;
class ImageView;
class Label;
class StackView;
} // namespace ui

// A live room lived through its socket: the room's danmaku fly across the picture in lanes, and
// typed danmaku, follow, unfollow, like and gift go out on the same socket. The room plays no
// video and makes no REST request: follow and like change this screen's copy of the room, gifts
// charge nothing, and a typed danmaku flies when the room's socket hands it back. What the server
// turns down (a muted viewer, a danmaku too long, no sign-in) is shown, and a refused danmaku
// comes back into the field. Presented full screen.
class LiveRoomEnhancedViewController : public ui::ViewController, public ui::TextFieldDelegate {
public:
    // Every danmaku crosses the screen in this long, whatever its length.
    static constexpr double danmakuFlightDuration = 8.0;
    static constexpr double laneHeight = 30;
    static constexpr double giftPanelHeight = 320;
    static constexpr double giftPanelSlideDuration = 0.3;
    // The room's danmaku in flight are capped at this many a lane; a burst beyond it is dropped,
    // since words held back would fly later and later after the moment they were about, and a
    // frame stays cheap whatever the room sends. The viewer's own always fly.
    static constexpr int maxDanmakuPerLane = 3;
    // Typed danmaku remembered until the server could have answered them.
    static constexpr size_t maxKeptDanmaku = 16;

    enum class DanmakuOrigin { room, mine };

    explicit LiveRoomEnhancedViewController(LiveRoomItem liveRoom);
    ~LiveRoomEnhancedViewController() override;

    void viewDidLoad() override;
    void touchesBegan(const std::vector<ui::Touch*>& touches, const ui::Event& event) override;
    bool shouldReturn(ui::TextField& field) override;

    // Flies one danmaku on a later turn of the main queue, in the next lane round robin, unless
    // the room's lanes are full.
    void addDanmaku(const std::string& username, const std::string& content,
                    DanmakuOrigin origin = DanmakuOrigin::room);
    // Where the danmaku numbered `index` (from 0) flies in a container that high: lanes 30 apart
    // from y = 20, as many as fit (at least one), taken in turn.
    static double danmakuLaneY(double containerHeight, int64_t index);
    static int64_t danmakuLaneCount(double containerHeight);

private:
    void setupUI();
    void setupVideoArea();
    void setupTopBar();
    void setupDanmakuContainer();
    void setupBottomBar();
    void connectToDanmakuWebSocket();
    void receive(const LiveWSMessage& message);
    void socketEnded(const LiveWebSocketService::SocketEnd& end);
    void refused(const LiveRoomNotices::Refusal& refusal);
    void flyDanmaku(const std::string& username, const std::string& content, DanmakuOrigin origin);
    void updateFollowButton();
    void closeTapped();
    void followTapped();
    void likeTapped();
    void giftTapped();
    void hideGiftPanel();
    void sendGift(const std::string& giftName, int count);
    void shareTapped();
    bool isGiftPanelShowing();
    void send(const std::string& content);
    void sendTypedDanmaku(const std::string& text);
    void typedDanmakuNotSent(const std::string& text, const std::string& reason);

    LiveRoomItem liveRoom;
    const int64_t roomId;
    int64_t currentDanmakuCount = 0;
    int danmakuInFlightCount = 0;
    // Typed danmaku sent lately, so that the server's refusal of one can put it back.
    std::deque<std::string> sentDanmaku;
    std::shared_ptr<LiveGiftPanel> giftPanel;
    std::optional<LiveWebSocketService::ConnectionId> connection;

    std::shared_ptr<ui::View> videoContainerView;
    std::shared_ptr<ui::ImageView> placeholderImageView;
    std::shared_ptr<ui::View> topBar;
    std::shared_ptr<ui::Button> closeButton;
    std::shared_ptr<ui::ImageView> hostAvatarImageView;
    std::shared_ptr<ui::StackView> hostInfoStackView;
    std::shared_ptr<ui::Label> hostNameLabel;
    std::shared_ptr<ui::Label> viewerCountLabel;
    std::shared_ptr<ui::Button> followButton;
    std::shared_ptr<ui::View> danmakuContainerView;
    std::shared_ptr<ui::View> bottomBar;
    std::shared_ptr<ui::TextField> danmakuTextField;
    std::shared_ptr<ui::Button> likeButton;
    std::shared_ptr<ui::Label> likeCountLabel;
    std::shared_ptr<ui::Button> giftButton;
    std::shared_ptr<ui::Button> shareButton;
};
