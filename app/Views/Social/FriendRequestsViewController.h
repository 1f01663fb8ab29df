#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Views/Common/ListBinding.h"
#include "Views/Social/FriendRequest.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

class EmptyStateView;
class ErrorView;

namespace ui {
class SegmentedControl;
}

// The friend requests others sent the user ("收到") and those the user sent ("发送"), each list
// fetched whole when the screen opens, when the switch changes, after an answer and quietly when the
// screen shows again. An open request the user received can be accepted or rejected; an answer taken
// shows on its row at once (its buttons go), the server's next list shows how it stands then, and an
// answer refused says why. A switch empties the list until its own arrives. An empty list
// says so. A failed load keeps the rows of the same list on screen; with none, the failure shows in
// their place with a retry.
class FriendRequestsViewController : public ui::ViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate {
public:
    using FriendRequest = FriendRequests::FriendRequest;

    FriendRequestsViewController();
    ~FriendRequestsViewController() override;

    void viewDidLoad() override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    void setupViews();
    void segmentChanged();
    void loadRequests();
    void acceptRequest(const FriendRequest& request);
    void rejectRequest(const FriendRequest& request);
    void answerRequest(const FriendRequest& request, const char* answer);

    std::shared_ptr<ui::SegmentedControl> segmentedControl;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<EmptyStateView> emptyView;
    std::shared_ptr<ErrorView> errorView;
    std::vector<FriendRequest> requests;
    bool isShowingReceived = true;
    // Which list `requests` holds: only received requests can be answered.
    bool requestsAreReceived = true;
    // The list's loads: only the reply of the latest one is shown, and none that an answer overtook.
    ListBinding list;
    // Requests whose answer is on its way: further taps on them are ignored.
    std::set<int64_t> answering;
};
