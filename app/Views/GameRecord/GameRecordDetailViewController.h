#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Models/GameModels.h"
#include "Views/Common/ListBinding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

class EmptyStateView;
class ErrorView;
class GameRecordViewModel;

namespace ui {
class Label;
class LayoutConstraint;
class RefreshControl;
class ScrollView;
} // namespace ui

// The signed-in user's games summed up: a card of three figures (the number of games, their mean
// rating and their downloads) above the list of the games, the whole page scrolling and pulled to
// load again. The figures read "--" until a load has answered; a first load that failed says why
// where the games go, with a retry. No tab leads here: it is made with a game's id, which changes nothing it shows.
class GameRecordDetailViewController : public ui::ViewController,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate {
public:
    explicit GameRecordDetailViewController(int64_t gameId);
    ~GameRecordDetailViewController() override;

    void viewDidLoad() override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void didSelectRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    void setupUI();
    void setupStatsCard();
    void setupRecordsList();
    void setupEmptyState();
    std::shared_ptr<ui::View> createStatView(const std::shared_ptr<ui::Label>& valueLabel, const std::string& title,
                                             const std::string& value);
    void setupViewModel();
    void loadData();
    void refreshData();
    void updateStats();
    void updateUI();

    std::unique_ptr<GameRecordViewModel> viewModel;
    std::optional<int64_t> gameId;
    // The rows: the view model's games as of the last load that succeeded.
    std::vector<GameItem> records;
    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::View> contentView;
    std::shared_ptr<ui::View> statsCard;
    std::shared_ptr<ui::Label> totalGamesLabel;
    std::shared_ptr<ui::Label> avgRatingLabel;
    std::shared_ptr<ui::Label> totalDownloadsLabel;
    std::shared_ptr<ui::Label> recentTitleLabel;
    std::shared_ptr<ui::TableView> recordsTableView;
    std::shared_ptr<ui::LayoutConstraint> recordsHeightConstraint;
    std::shared_ptr<ui::RefreshControl> refreshControl;
    std::shared_ptr<EmptyStateView> emptyStateView;
    std::shared_ptr<ErrorView> errorView;
    ListBinding list;
};
