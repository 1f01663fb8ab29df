#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ViewModels/LoadTicket.h"
#include "Views/Common/ListBinding.h"
#include "Views/Tournament/MyTournament.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

class EmptyStateView;
class ErrorView;
class NetworkError;

namespace ui {
class SegmentedControl;
}

// "我的赛事": the tournaments the signed-in user takes part in, under the filters "全部",
// "进行中" and "已结束", each loaded when chosen; a card opens the tournament's detail. An empty
// load shows "暂无赛事"; a failed one, what went wrong and a retry of the filter chosen. The filter
// chosen is loaded again whenever the screen shows again (back from a tournament, where a team may
// have entered). Only the reply of the latest load is shown.
class MyTournamentsViewController : public ui::ViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate {
public:
    MyTournamentsViewController();
    ~MyTournamentsViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void didSelectRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    void setupViews();
    void loadTournaments();
    void show(std::vector<MyTournaments::MyTournament> loaded);
    void showFailure(const NetworkError& error);
    void filterChanged();

    std::vector<MyTournaments::MyTournament> tournaments;
    std::shared_ptr<ui::SegmentedControl> segmentedControl;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<EmptyStateView> emptyStateView;
    std::shared_ptr<ErrorView> errorView;
    ListBinding list;
    // Every load supersedes the one before: a reply for a filter chosen before is dropped.
    LoadTicket load;
    bool hasAppeared = false;
};
