#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Views/Common/LoadBinding.h"
#include "Views/Tournament/WatchMatchDetail.h"
#include "platform/ui/controllers/ViewController.h"

class ErrorView;

namespace media {
class PlayerViewController;
}

namespace ui {
class Button;
class Label;
} // namespace ui

// "观看比赛": one tournament match's stream in the player across the top, under it a fixed live
// badge, the two teams either side of "VS", the score and the stage text, and a refresh button;
// a chat button at the bottom right offers the messages screen or the help page. The opener sets
// `matchId` before the view loads (a later change counts from the next refresh). The reply of the
// latest load, when it reads, refills the labels and, when its stream address is a web address,
// plays it (a refresh on a new player); a failure is one error toast and changes nothing, but for a
// match never shown, whose page gives way to the failure's words and a retry. A refresh supersedes
// the load before it, whose reply is dropped. Shown again, the match is read again quietly, the
// stream left as it stood. Playback pauses when the screen leaves the view, and the tab bar is
// hidden while it shows.
class WatchMatchViewController : public ui::ViewController {
public:
    WatchMatchViewController();
    ~WatchMatchViewController() override;

    int64_t matchId = 0;

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

private:
    void setupViews();
    // `restartStream`: the stream is played on a new player even when its address is the one playing.
    void loadMatch(bool restartStream = false);
    void show(const WatchMatch::MatchDetail& loaded, bool restartStream);
    void chatTapped();
    void refreshTapped();

    std::optional<WatchMatch::MatchDetail> matchDetail;
    // The address of the stream on the player.
    std::string playingAddress;
    std::shared_ptr<media::PlayerViewController> videoPlayer;
    std::shared_ptr<ui::Label> liveIndicatorLabel;
    std::shared_ptr<ui::Label> scoreLabel;
    std::shared_ptr<ui::Label> teamANameLabel;
    std::shared_ptr<ui::Label> teamBNameLabel;
    std::shared_ptr<ui::Label> vsLabel;
    std::shared_ptr<ui::Label> infoLabel;
    std::shared_ptr<ui::Button> chatButton;
    std::shared_ptr<ui::Button> refreshButton;
    std::shared_ptr<ErrorView> errorView;
    LoadBinding load;
};
