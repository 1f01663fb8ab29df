#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Models/Coding/JsonObjectReader.h"
#include "Views/Common/LoadBinding.h"
#include "platform/ui/controllers/ViewController.h"

class ErrorView;

namespace media {
class PlayerViewController;
}
namespace ui {
class Button;
class Label;
class StackView;
} // namespace ui

namespace LiveReplay {

// One past broadcast as the player reads it.
struct LiveReplay {
    int64_t id = 0;
    std::string title;
    std::string streamerName;
    std::optional<std::string> streamerAvatar;
    int64_t viewCount = 0;
    std::string videoUrl;
    int64_t duration = 0;
    std::string createdAt;
};

Decoded<LiveReplay> readLiveReplay(JsonObjectReader& r);

} // namespace LiveReplay

// Plays one past broadcast, loaded by its id (set replayId before the view loads), in the system
// player with its own controls, under which stand the title, the anchor and the figures; a share
// button shares a line of text about it. Only http and https addresses are played. A failed load
// puts its words and a retry in the page's place; shown again, the replay is read again quietly,
// and playback goes on while its address stays the same.
class LiveReplayViewController : public ui::ViewController {
public:
    LiveReplayViewController();
    ~LiveReplayViewController() override;

    void viewDidLoad() override;

    int64_t replayId = 0;
    std::optional<LiveReplay::LiveReplay> replay;

private:
    void setupViews();
    void loadReplay();
    void configure(const LiveReplay::LiveReplay& loaded);
    void play(const std::string& videoUrl);
    void shareTapped();

    std::shared_ptr<media::PlayerViewController> videoPlayer;
    std::shared_ptr<ui::StackView> infoStack;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> streamerLabel;
    std::shared_ptr<ui::Label> viewsLabel;
    std::shared_ptr<ui::Button> shareButton;
    std::shared_ptr<ErrorView> errorView;
    LoadBinding load;
};
