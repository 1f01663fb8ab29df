#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>

#include "Models/LiveModels.h"
#include "Views/Common/LoadBinding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/CollectionView.h"

class ErrorView;
class LiquidGlassView;

namespace ui {
class Button;
class ImageView;
class Label;
class TextField;
} // namespace ui

// One live stream by its id: the streamer's card with follow, an audience strip, and a bar to
// type a danmaku, like and share. It plays no video and shows a stand-in avatar for each viewer
// counted, ten at most; it loads the stream and whether the viewer follows its streamer, reports the
// viewer's entry once, follows the streamer, likes the stream and sends a danmaku to the stream's
// room, each write one at a time and shown as the server answered it. A stream that could not be
// had says why in the page's place, with a retry; shown again, the stream and the follow are read
// again quietly. Follow is offered only once it is known whether the streamer is followed. Pushed;
// hides the navigation bar while it shows.
class LiveRoomViewController : public ui::ViewController, public ui::CollectionViewDataSource {
public:
    // The most stand-in avatars the audience strip shows.
    static constexpr int audienceCount = 10;

    explicit LiveRoomViewController(int64_t streamId);
    ~LiveRoomViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView& collectionView,
                                                          ui::IndexPath indexPath) override;

private:
    void setupUI();
    void setupVideoArea();
    void setupStreamerCard();
    void setupAudience();
    void setupBottomBar();
    void loadStreamData();
    void loadFollowState();
    void enterStream();
    void updateUI();
    void updateFollowButton();
    void closeTapped();
    void followTapped();
    void likeTapped();
    void sendDanmakuTapped();
    void shareTapped();

    const int64_t streamId;
    std::optional<LiveStreamItem> stream;
    // The users the viewer follows, once known (none for a guest); whether the streamer is among
    // them is what the follow button shows.
    std::optional<std::set<int64_t>> followedUserIds;
    bool isFollowPending = false;
    bool isLikePending = false;
    bool isSendingDanmaku = false;

    std::shared_ptr<ui::View> videoContainerView;
    std::shared_ptr<ui::ImageView> videoPlaceholderView;
    std::shared_ptr<LiquidGlassView> streamerInfoView;
    std::shared_ptr<ui::ImageView> streamerAvatarImageView;
    std::shared_ptr<ui::Label> streamerNameLabel;
    std::shared_ptr<ui::Label> streamTitleLabel;
    std::shared_ptr<ui::Label> viewerCountLabel;
    std::shared_ptr<ui::Button> followButton;
    std::shared_ptr<ui::Label> audienceTitleLabel;
    std::shared_ptr<ui::CollectionView> audienceCollectionView;
    std::shared_ptr<LiquidGlassView> bottomBarView;
    std::shared_ptr<ui::TextField> danmakuTextField;
    std::shared_ptr<ui::Button> sendDanmakuButton;
    std::shared_ptr<ui::Button> likeButton;
    std::shared_ptr<ui::Button> shareButton;
    std::shared_ptr<ErrorView> errorView;
    LoadBinding load;
};
