#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Models/DashboardModels.h"
#include "ViewModels/LoadTicket.h"
#include "Views/Common/LoadBinding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/drawing/Color.h"

namespace ui {
class Label;
class RefreshControl;
class ScrollView;
class StackView;
} // namespace ui

class LoadingView;

namespace DataDashboard {

// One tile of a statistics grid: the figure as written and its caption.
struct StatItem {
    std::string number;
    std::string label;
};

// The badge of a suggestion's priority.
struct PriorityStyle {
    std::string text;
    ui::Color color;
};

} // namespace DataDashboard

// "数据看板": six cards of figures the server computes (totals, activity, content, interaction,
// revenue) and the AI's suggestions. The six requests run side by side and the cards are drawn
// once, when all have answered, with one toast for the first failure; a failed request keeps the
// figures of the last load, and a card that has none says so. A load that brought nothing while the
// page has no figure gives the page to the failure's words and a retry. Pulling the page loads all
// six again, and shown again it reads them again quietly. Read only: nothing reacts to a tap.
class DataDashboardViewController : public ui::ViewController {
public:
    // The revenue card's grid is found by this tag, not kept.
    static constexpr int revenueGridTag = 5001;

    DataDashboardViewController();
    ~DataDashboardViewController() override;

    void viewDidLoad() override;

private:
    void setupUI();
    void setupScrollView();
    void setupOverviewCard();
    void setupActivityCard();
    void setupContentCard();
    void setupInteractionCard();
    void setupRevenueCard();
    void setupAISuggestionsCard();
    std::shared_ptr<ui::StackView> makeCard(const std::string& title, ui::View& container);
    void buildStatGrid(ui::StackView& target, const std::vector<DataDashboard::StatItem>& items);
    std::shared_ptr<ui::View> createStatItem(const std::string& number, const std::string& label);

    void handleRefresh();
    void loadAllData();
    bool hasFigures() const;

    void updateUI();
    void updateOverviewCard();
    void updateActivityCard();
    void updateContentCard();
    void updateInteractionCard();
    void updateRevenueCard();
    void updateAISuggestionsCard();
    std::shared_ptr<ui::View> createSuggestionItem(const AISuggestionItem& item);
    DataDashboard::PriorityStyle priorityStyle(int64_t priority) const;

    std::optional<DataDashboardOverviewItem> overview;
    std::optional<ActivityDataItem> activityData;
    std::optional<ContentDataItem> contentData;
    std::optional<InteractionDataItem> interactionData;
    std::optional<RevenueDataItem> revenueData;
    // None until a load of the suggestions has answered: a list that could not be had is not an
    // empty one.
    std::optional<std::vector<AISuggestionItem>> aiSuggestions;

    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::View> contentView;
    std::shared_ptr<ui::RefreshControl> refreshControl;
    std::shared_ptr<LoadingView> loadingView;

    std::shared_ptr<ui::View> overviewCard;
    std::shared_ptr<ui::View> activityCard;
    std::shared_ptr<ui::View> contentCard;
    std::shared_ptr<ui::View> interactionCard;
    std::shared_ptr<ui::View> revenueCard;
    std::shared_ptr<ui::View> aiSuggestionsCard;

    std::shared_ptr<ui::StackView> overviewGrid;
    std::shared_ptr<ui::StackView> activityGrid;
    std::shared_ptr<ui::StackView> contentGrid;
    std::shared_ptr<ui::StackView> interactionGrid;
    std::shared_ptr<ui::StackView> aiSuggestionsStack;
    // The latest load wins: the replies of a load that a later one superseded change nothing.
    LoadTicket load;
    // The page's outcome: its failure page, and its reads again when shown again.
    LoadBinding page;
};
