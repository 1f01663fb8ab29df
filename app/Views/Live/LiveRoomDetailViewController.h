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
// danmaku history (the first 50) listed below, and the gift panel. A failed load shows a stand-in
// room whose viewers are not known ("--"). Nothing is sent in real time; a gift chosen in the panel
// is not sent from here either, and the screen says so. The player pauses when the screen goes and
// is freed with it. Pushed.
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
    void updateUI();
    void startPlayback(const core::URL& url);
    void giftTapped();
    void sendGift(const std::string& name, int count);
    LiveRoomItem placeholderRoom() const;

    const int64_t roomId;
    std::optional<LiveRoomItem> room;
    // `room` is the one the back end sent, not the stand-in of a failed load.
    bool roomLoaded = false;
    std::vector<LiveDanmakuItem> danmakus;
    // The overlay while the room loads; a failure shows a stand-in room without a word.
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
    std::shared_ptr<ui::TableView> chatTableView;
    std::shared_ptr<LiveGiftPanel> giftPanel;
};
