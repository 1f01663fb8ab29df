#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Models/Coding/JsonObjectReader.h"
#include "ViewModels/PagedList.h"
#include "Views/Common/ListBinding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

class ErrorView;

namespace LiveReplayList {

// One past broadcast of the list.
struct LiveReplay {
    int64_t id = 0;
    std::string title;
    std::string anchorName;
    std::optional<std::string> coverUrl;
    int64_t duration = 0;
    int64_t viewCount = 0;
    std::string createdAt;
};

Decoded<LiveReplay> readLiveReplay(JsonObjectReader& r);

// "<duration (ReplayDuration)> · <views>观看 · <date as received>".
std::string figuresLine(const LiveReplay& replay);

} // namespace LiveReplayList

// Past broadcasts page by page with endless paging, one page in flight; a row opens the replay
// player with that replay. A first page that could not be had says why in the list's place, with a
// retry; a later page that failed is asked for again on the next scroll. Shown again (back from a
// replay), page 1 is read again quietly, the rows staying until it replaces them.
class LiveReplayListViewController : public ui::ViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate {
public:
    LiveReplayListViewController();
    ~LiveReplayListViewController() override;

    void viewDidLoad() override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void didSelectRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

private:
    void setupViews();
    void loadReplays(PageLoad load);

    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<ErrorView> errorView;
    std::vector<LiveReplayList::LiveReplay> replays;
    int currentPage = 1;
    bool hasMoreData = true;
    PagedList<LiveReplayList::LiveReplay> paging{replays, currentPage, hasMoreData};
    ListBinding list;
};
