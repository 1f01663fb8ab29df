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

// "<whole minutes>分钟 · <views>观看 · <date as received>".
std::string figuresLine(const LiveReplay& replay);

} // namespace LiveReplayList

// Past broadcasts page by page with endless paging, one page in flight; a row opens the replay
// player with that replay. Failures are silent and the same page is asked again.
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
    void loadReplays();

    std::shared_ptr<ui::TableView> tableView;
    std::vector<LiveReplayList::LiveReplay> replays;
    int currentPage = 1;
    bool hasMoreData = true;
    PagedList<LiveReplayList::LiveReplay> paging{replays, currentPage, hasMoreData};
    ListBinding list;
};
