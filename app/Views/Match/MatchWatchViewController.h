#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Views/Common/LoadBinding.h"
#include "Views/Match/LiveMatch.h"
#include "platform/ui/controllers/ViewController.h"

class ErrorView;

namespace ui {
class Button;
class Label;
class ScrollView;
class StackView;
} // namespace ui

// "观战", the live board: a dark panel with a fixed "● LIVE" badge, the viewer count and the first
// live entry of "/match/{id}/live" (the teams, the score when either is known, the status under
// them), over a row of like (a toast that match likes are not offered; nothing is sent), share
// (the share sheet with a fixed sentence) and refresh. The panel plays nothing. The opener sets
// `matchId` (a later change counts from the next refresh). Until the first answer the panel says
// it is loading, with no viewer count; an empty list says there is no live match now (a match shown
// before included). A failure keeps the panel as it was and says so in a toast, so that an old
// score never passes for a fresh one; before any answer, the failure's words and a retry take the
// page's place. Shown again, the board is read again quietly. Only the reply of the latest load
// counts, and the refresh's "刷新中..." toast ends when it has come. No screen opens it.
class MatchWatchViewController : public ui::ViewController {
public:
    MatchWatchViewController();
    ~MatchWatchViewController() override;

    int64_t matchId = 0;

    void viewDidLoad() override;

private:
    void setupViews();
    void setupLivePanel();
    void setupButtons();
    void loadLiveMatches();
    void updateLiveDisplay(const MatchWatch::LiveMatch& match);
    void showNoLiveMatch();
    void likeTapped();
    void shareTapped();
    void refreshTapped();
    void endRefreshToast();

    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::StackView> contentStack;
    std::shared_ptr<ui::View> liveContainerView;
    std::shared_ptr<ui::View> livePlayerView;
    std::shared_ptr<ui::Label> matchInfoLabel;
    std::shared_ptr<ui::Label> liveStatusLabel;
    std::shared_ptr<ui::Label> viewerCountLabel;
    std::shared_ptr<ui::Button> likeButton;
    std::shared_ptr<ui::Button> shareButton;
    std::shared_ptr<ui::Button> refreshButton;
    std::shared_ptr<ui::StackView> matchesStack;
    std::vector<MatchWatch::LiveMatch> liveMatches;
    // A load has answered: the panel shows what the back end said, and a failure leaves it so.
    bool answered = false;
    std::shared_ptr<ErrorView> errorView;
    // Every load asks for the whole list again: a refresh drops the reply of the load before it.
    LoadBinding load;
    // The "刷新中..." toast of the refresh out now.
    std::weak_ptr<ui::View> refreshToast;
};
