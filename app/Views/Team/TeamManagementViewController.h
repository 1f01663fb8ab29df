#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Services/Network/Result.h"
#include "Views/Common/ListBinding.h"
#include "Views/Team/TeamManagementData.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

class EmptyStateView;
class ErrorView;

namespace ui {
class Button;
}

// "战队管理" as a list: one team's members, then the users holding a pending invitation ("邀请中"),
// in the system's colours. "邀请成员" invites a user by numeric id (an id that is none says so, and
// what was typed is offered again after it, as after an invitation that did not go through); a
// member row swipes to "移除" after a confirmation, and a removal the server took takes the row
// away at once. After every change the server took, the list is read again (a read that the change
// overtook is dropped, and the latest read wins); an invitation or a removal refused or failed says
// so, a failed reload is silent but for a list that could not be loaded at all, which says so with
// a retry (an empty one says there is no one). Shown again, the list is read again quietly. Made for
// one team; no screen opens it.
class TeamManagementViewController : public ui::ViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate {
public:
    explicit TeamManagementViewController(int64_t teamId);
    ~TeamManagementViewController() override;

    // A user id as typed: an optional sign and decimal digits only, within 64 bits; none for
    // anything else (blanks, a decimal point, a letter, a number out of range).
    static std::optional<int64_t> parseUserId(std::string_view text);

    void viewDidLoad() override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    std::shared_ptr<ui::SwipeActionsConfiguration>
    trailingSwipeActionsConfigurationForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    void setupViews();
    void setupPlaceholders();
    void loadData();
    void inviteTapped();
    void invite(int64_t userId);
    void removeMember(int64_t userId);
    bool answeredYes(const Result<bool>& result, const std::string& refusal);

    const int64_t teamId;
    std::vector<TeamManagement::ManageMember> members;
    std::vector<TeamManagement::TeamInvitation> invitations;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<ui::Button> inviteButton;
    std::shared_ptr<EmptyStateView> emptyStateView;
    std::shared_ptr<ErrorView> errorView;
    // Writes on their way: an invite, and removals by member; a second one waits for the answer.
    bool inviting = false;
    std::set<int64_t> removing;
    // What was typed for an invitation not sent, offered again.
    std::string uninvitedId;
    ListBinding list;
};
