#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Models/Coding/JsonObjectReader.h"
#include "Views/Common/ListBinding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

class ErrorView;

namespace ui {
class SegmentedControl;
}

namespace LiveRank {

// One anchor of a ranking.
struct RankItem {
    int64_t rank = 0;
    int64_t userId = 0;
    std::string username;
    std::optional<std::string> avatar;
    double score = 0;
    int64_t liveCount = 0;
};

Decoded<RankItem> readRankItem(JsonObjectReader& r);

// "分数: <score without its fraction> · 直播: <count>场".
std::string figuresLine(const RankItem& item);

} // namespace LiveRank

// Anchors ranked by popularity, revenue or gifts under a three-way switch, by place (RankOrder).
// A reply for a ranking no longer selected is dropped; a switch empties the list until the new
// ranking comes, and a ranking that could not be had says why in the list's place, with a retry.
// Shown again, the ranking is read again quietly.
class LiveRankViewController : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    LiveRankViewController();
    ~LiveRankViewController() override;

    void viewDidLoad() override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    void setupViews();
    void segmentChanged();
    void loadRank();

    std::shared_ptr<ui::SegmentedControl> segmentedControl;
    std::shared_ptr<ui::TableView> tableView;
    std::vector<LiveRank::RankItem> rankItems;
    std::string currentRankType = "popularity";
    std::shared_ptr<ErrorView> errorView;
    ListBinding list;
};
