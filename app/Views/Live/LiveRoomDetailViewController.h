#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Models/LiveDanmakuModels.h"
#include "Models/LiveModels.h"
#include "Views/Common/LoadBinding.h"
#include "platform/core/URL.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

class ErrorView;
class LiveGiftPanel;

namespace media {
class Player;
class PlayerLayer;
} // namespace media

namespace ui {
class Button;
class GradientLayer;
class Label;
} // namespace ui

// One live room known by its id: loaded over REST, its HLS stream played in the top area, its
// danmaku history (the first 50) listed below, and the gift panel. A room that could not be had says
// why in the page's place, with a retry; shown again, the room and its danmaku are read again
// quietly, the stream shown going on as it was. Nothing is sent in real time; a gift chosen in the
// panel is not sent from here either, and the screen says so. The player pauses when the screen goes
// and is freed with it. Pushed.
class LiveRoomDetailViewController : public ui::ViewController, public ui::TableViewDataSource {
public:
    static constexpr int danmakuPageSize = 50;

    explicit LiveRoomDetailViewController(int64_t roomId);
    ~LiveRoomDetailViewController() override;

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewWillDisappear(bool animated) override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

    // The player of the stream, while one plays or was paused.
    const std::shared_ptr<media::Player>& currentPlayer() const { return player; }

private:
    void setupUI();
    void setupPlayerArea();
    void setupControls();
    void setupChat();
    void setupGiftPanel();
    void loadData();
    void loadDanmakus();
    void showRoom(LiveRoomItem loaded);
    void updateUI();
    void updateTexts();
    void startPlayback(const core::URL& url);
    void stopPlayback();
    void giftTapped();
    void sendGift(const std::string& name, int count);

    const int64_t roomId;
    std::optional<LiveRoomItem> room;
    // The viewer's entry is told once, with the first room that came.
    bool entered = false;
    std::vector<LiveDanmakuItem> danmakus;
    // The overlay while the page loads; a room that could not be had gives the page to the error
    // view.
    LoadBinding load;
    std::shared_ptr<media::Player> player;
    std::shared_ptr<media::PlayerLayer> playerLayer;

    std::shared_ptr<ui::View> playerView;
    std::shared_ptr<ui::GradientLayer> gradientLayer;
    std::shared_ptr<ui::Button> playPlaceholderButton;
    std::shared_ptr<ui::View> controlsView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> viewerCountLabel;
    std::shared_ptr<ui::Button> likeButton;
    std::shared_ptr<ui::Button> shareButton;
    std::shared_ptr<ui::Button> giftButton;
    std::shared_ptr<ui::Button> danmakuButton;
    std::shared_ptr<ui::Label> chatHeadingLabel;
    std::shared_ptr<ui::TableView> chatTableView;
    std::shared_ptr<LiveGiftPanel> giftPanel;
    std::shared_ptr<ErrorView> errorView;
};
