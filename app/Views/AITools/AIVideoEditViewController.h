#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "platform/core/URL.h"
#include "platform/ui/controllers/ViewController.h"

namespace media {
class PlayerViewController;
}

namespace ui {
class Button;
class StackView;
class View;
} // namespace ui

// "AI 视频编辑": quality enhancement, subtitles and smart trimming of one video, a player for the
// enhanced result, and export of the video through the share sheet. The actions work on the
// screen's video address, which its opener may set; without one they send nothing, and the trim,
// whose dialog would offer to start it, says there is no video instead. Each action sends one
// request at a time, its button off and saying so until the answer has been handled.
class AIVideoEditViewController : public ui::ViewController {
public:
    AIVideoEditViewController();
    ~AIVideoEditViewController() override;

    void setVideoURL(std::optional<core::URL> url) { videoURL = std::move(url); }
    const std::optional<core::URL>& currentVideoURL() const { return videoURL; }

    void viewDidLoad() override;

private:
    void setupViews();
    void setupPlayer();
    void setupEmptyVideoView();
    void enhance();
    void subtitle();
    void trim();
    void startTrim();
    void exportVideo();

    std::shared_ptr<ui::View> videoContainer;
    std::shared_ptr<media::PlayerViewController> player;
    // "暂无视频" over the player until a result is loaded into it.
    std::shared_ptr<ui::StackView> emptyVideoView;
    std::shared_ptr<ui::StackView> editOptionsStack;
    std::shared_ptr<ui::Button> enhanceButton;
    std::shared_ptr<ui::Button> subtitleButton;
    std::shared_ptr<ui::Button> trimButton;
    std::shared_ptr<ui::Button> exportButton;
    std::optional<core::URL> videoURL;
};
