#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Services/Network/ParamValue.h"
#include "Services/Network/Result.h"
#include "Views/Common/LoadBinding.h"
#include "Views/Tournament/TeamManageInfo.h"
#include "platform/ui/controllers/ImagePickerController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/lists/TableView.h"

class ErrorView;
class LoadingView;
struct CompressedUpload;

namespace ui {
class AlertController;
class Button;
class Image;
class ImageView;
class Label;
class ScrollView;
class StackView;
class TextField;
class TextView;
} // namespace ui

// "战队管理", the captain's tools of one team: its name, description and logo (a picked picture,
// compressed and uploaded as "team_logo"), its members with a role change and a removal on every
// row, adding a member by id or nickname, handing over the captaincy and disbanding. The client
// checks no role: the back end decides who may do what. The opener sets `teamId` before the view
// loads. Each write runs once at a time; a second tap on it while it runs does nothing, but for
// "保存修改": texts saved again while a save is out go out after it, so the server ends with the
// last ones saved. A new logo goes out with the newest texts saved (after a save that is out), so
// it never brings back a name saved over; a saved name gives the badge its letter at once. A member
// removed or given a role shows so at once, and the team is read again after every change (and,
// quietly, whenever the screen is shown again), leaving unsaved edits of the texts in place; a read
// that a change overtook is dropped. A transfer or a disbanding that went through is not sent again
// while the screen leaves, and an addition that failed keeps what was typed for the next try.
// While no team could be loaded the cards give way to what went wrong and a retry, so that blank
// fields are never taken for the team's; a team without members says so.
class TeamManageViewController : public ui::ViewController,
                                 public ui::TableViewDataSource,
                                 public ui::ImagePickerControllerDelegate {
public:
    static constexpr double memberRowHeight = 70;

    TeamManageViewController();
    ~TeamManageViewController() override;

    int64_t teamId = 0;

    void viewDidLoad() override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

    void didFinishPickingMediaWithInfo(ui::ImagePickerController& picker, const ui::ImagePickerInfo& info) override;
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;

private:
    void setupViews();
    void setupInfoSection();
    void setupMembersSection();
    void setupSettingsSection();
    std::shared_ptr<ui::Label> makeCaption(const std::string& text);
    std::shared_ptr<ui::View> makeCard();

    void loadTeamData();
    // The member list as `members` holds it, its height with it.
    void showMembers();
    void changeLogoTapped();
    void uploadLogo(std::shared_ptr<ui::Image> picked);
    void sendLogo(const CompressedUpload& compressed, std::shared_ptr<ui::Image> picked,
                  std::shared_ptr<LoadingView> overlay);
    void saveLogo(const std::string& url, std::shared_ptr<ui::Image> picked, std::shared_ptr<LoadingView> overlay);
    // An uploaded logo on its way to the team's record: its address, the picture and the overlay
    // that stays up until the record answers.
    struct LogoSave {
        std::string url;
        std::shared_ptr<ui::Image> picked;
        std::shared_ptr<LoadingView> overlay;
    };
    void logoSaved(const LogoSave& logo, const Result<bool>& result, bool tellSuccess);
    void showLogoPicture(std::shared_ptr<ui::Image> picked);
    void saveInfoTapped();
    std::pair<std::string, std::string> newestInfo() const;
    void sendInfo(std::pair<std::string, std::string> info, bool saysSaved, std::optional<LogoSave> logo);
    // Puts the loaded texts into the fields, but for a field the user has changed since the screen
    // last filled it: an edit not yet saved outlives a reload.
    void fillInfo(const std::string& name, const std::string& description);
    void addMemberTapped();
    void addMember(const std::string& identifier);
    void transferTapped();
    void performTransfer();
    void transfer(const TeamManage::TeamManageMember& member);
    void disbandTapped();
    void performDisband();
    void removeMember(const TeamManage::TeamManageMember& member);
    void changeRoleOfMember(const TeamManage::TeamManageMember& member);
    void changeRole(const TeamManage::TeamManageMember& member, const std::string& role);
    void presentSheet(const std::shared_ptr<ui::AlertController>& sheet);

    // Runs a payload-free write once at a time under `key`: the reply, on the main queue and only
    // while the screen is there, shows its failure as a toast or calls `succeeded`. A write that
    // `leaves` the screen on success is not run again after it.
    void write(const std::string& key, std::string path, std::string method, std::optional<Params> params,
               std::function<void()> succeeded, bool leaves = false);

    std::optional<TeamManage::TeamManageInfo> team;
    std::vector<TeamManage::TeamManageMember> members;
    // The name and description as the last successful save left them on the server.
    std::optional<std::pair<std::string, std::string>> savedInfo;
    // The texts the fields showed when last they matched the server's, from a load or a save.
    std::optional<std::string> filledName;
    std::optional<std::string> filledDescription;
    // The texts of the write of the team on its way (a save, or a logo with the texts it carries),
    // and what waits for its answer: texts saved again meanwhile, a logo uploaded meanwhile.
    std::optional<std::pair<std::string, std::string>> infoSaving;
    std::optional<std::pair<std::string, std::string>> infoToSave;
    std::optional<LogoSave> logoToSave;
    std::set<std::string> writesRunning;
    // What was typed for a member addition that did not go through, offered again.
    std::string unaddedMember;

    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::StackView> contentStack;
    std::shared_ptr<ui::View> infoCard;
    std::shared_ptr<ui::View> logoContainer;
    std::shared_ptr<ui::Label> logoLabel;
    std::shared_ptr<ui::TextField> teamNameField;
    std::shared_ptr<ui::TextView> teamDescTextView;
    std::shared_ptr<ui::Button> saveInfoButton;
    std::shared_ptr<ui::View> membersCard;
    std::shared_ptr<ui::Label> membersHeaderLabel;
    std::shared_ptr<ui::Button> addMemberButton;
    std::shared_ptr<ui::TableView> membersTableView;
    std::shared_ptr<ui::LayoutConstraint> membersHeight;
    std::shared_ptr<ui::Label> noMembersLabel;
    std::shared_ptr<ui::View> settingsCard;
    std::shared_ptr<ui::Button> transferButton;
    std::shared_ptr<ui::Button> disbandButton;
    std::shared_ptr<ErrorView> errorView;
    LoadBinding loadBinding;
};
