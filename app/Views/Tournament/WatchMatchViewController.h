#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "ViewModels/LoadTicket.h"
#include "Views/Tournament/WatchMatchDetail.h"
#include "platform/ui/controllers/ViewController.h"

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
// plays it on a new player; a failure is one error toast and changes nothing. A refresh supersedes
// the load before it, whose reply is dropped. Playback pauses when the screen leaves the view, and
// the tab bar is hidden while it shows.
class WatchMatchViewController : public ui::ViewController {
public:
    WatchMatchViewController();
    ~WatchMatchViewController() override;

    int64_t matchId = 0;

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

private:
    void setupViews();
    void loadMatch();
    void show(const WatchMatch::MatchDetail& loaded);
    void chatTapped();
    void refreshTapped();

    std::optional<WatchMatch::MatchDetail> matchDetail;
    LoadTicket load;
    std::shared_ptr<media::PlayerViewController> videoPlayer;
    std::shared_ptr<ui::Label> liveIndicatorLabel;
    std::shared_ptr<ui::Label> scoreLabel;
    std::shared_ptr<ui::Label> teamANameLabel;
    std::shared_ptr<ui::Label> teamBNameLabel;
    std::shared_ptr<ui::Label> vsLabel;
    std::shared_ptr<ui::Label> infoLabel;
    std::shared_ptr<ui::Button> chatButton;
    std::shared_ptr<ui::Button> refreshButton;
};
