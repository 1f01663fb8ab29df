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

namespace FollowedAnchors {

// One followed anchor and whether they are on air.
struct AnchorInfo {
    int64_t userId = 0;
    std::string username;
    std::optional<std::string> avatar;
    bool isLive = false;
    // The room the anchor is on air in, when the record names it.
    std::optional<int64_t> roomId;
    std::optional<std::string> liveTitle;
    int64_t viewerCount = 0;
};

Decoded<AnchorInfo> readAnchorInfo(JsonObjectReader& r);

} // namespace FollowedAnchors

// The anchors the user follows, each with a live dot; an anchor on air opens the room detail by
// the room's id when the record names it, any other the anchor's profile. A list that could not be
// had says why in its place, with a retry; shown again (back from a room or a profile), the list is
// read again quietly.
class FollowedAnchorsViewController : public ui::ViewController,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate {
public:
    FollowedAnchorsViewController();
    ~FollowedAnchorsViewController() override;

    void viewDidLoad() override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void didSelectRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    void setupViews();
    void loadAnchors();

    std::shared_ptr<ui::TableView> tableView;
    std::vector<FollowedAnchors::AnchorInfo> anchors;
    std::shared_ptr<ErrorView> errorView;
    ListBinding list;
};
