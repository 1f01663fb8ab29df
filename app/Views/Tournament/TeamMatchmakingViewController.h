#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Views/Tournament/MatchmakingItem.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

class EmptyStateView;

namespace ui {
class ActivityIndicatorView;
class Button;
class Label;
class SegmentedControl;
class Slider;
} // namespace ui

// "战队匹配" by skill: teams or single players near a level chosen on a 0–100 slider (the game
// picked is shown only), found by one search at a time and listed as cards; a tap on one sends it
// a matchmaking invitation after a confirmation. A search that found no one, or failed, says so in
// the placeholder. No screen opens it.
class TeamMatchmakingViewController : public ui::ViewController,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate {
public:
    TeamMatchmakingViewController();
    ~TeamMatchmakingViewController() override;

    // "技能要求: 中等 (50)" for a slider value: its whole part and the band it falls in.
    static std::string skillCaption(double value);

    void viewDidLoad() override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void didSelectRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    void setupViews();
    void setupFilterCard();
    void modeChanged();
    void selectGame();
    void skillChanged();
    void searchTapped();
    void sendInvitation(const TeamMatchmaking::MatchmakingItem& item);

    std::vector<TeamMatchmaking::MatchmakingItem> matches;
    std::shared_ptr<ui::SegmentedControl> matchModeSegment;
    std::shared_ptr<ui::View> gameFilterView;
    std::shared_ptr<ui::Label> gameLabel;
    std::shared_ptr<ui::Button> gamePickerButton;
    std::shared_ptr<ui::Slider> skillSlider;
    std::shared_ptr<ui::Label> skillLabel;
    std::shared_ptr<ui::Button> searchButton;
    std::shared_ptr<ui::ActivityIndicatorView> activityIndicator;
    std::shared_ptr<ui::TableView> resultsTableView;
    std::shared_ptr<EmptyStateView> emptyStateView;
    // Invitations on their way, by target: a second tap on the same card waits for the answer.
    std::set<int64_t> inviting;
};
