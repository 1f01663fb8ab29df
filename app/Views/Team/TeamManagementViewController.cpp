#include "Views/Team/TeamManagementViewController.h"

#include <charconv>
#include <utility>

#include "Constants/AppColors.h"
#include "Services/NetworkService.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/ListBinding.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/lists/ContextualAction.h"
#include "platform/ui/lists/SwipeActionsConfiguration.h"

namespace {

// The system orange where it reads (on the dark background); a deeper one on the light, where the
// system's is too faint for small text.
ui::Color invitationColor() {
    return ui::Color::dynamic(ui::Color::fromHex(0xA85400),
                              ui::Color::systemOrange().resolved(ui::UserInterfaceStyle::Dark));
}

} // namespace

TeamManagementViewController::TeamManagementViewController(int64_t teamId)
    : teamId(teamId),
      tableView(std::make_shared<ui::TableView>(ui::TableViewStyle::Plain)),
      inviteButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      emptyStateView(std::make_shared<EmptyStateView>()),
      errorView(std::make_shared<ErrorView>()) {}

TeamManagementViewController::~TeamManagementViewController() = default;

std::optional<int64_t> TeamManagementViewController::parseUserId(std::string_view text) {
    // from_chars takes a minus sign but no plus; a plus must be followed by a digit.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    }
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

void TeamManagementViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
    loadData();
}

void TeamManagementViewController::setupViews() {
    setTitle("战队管理");
    ui::View& root = *view();
    root.setBackgroundColor(ui::Color::systemBackground());

    auto self = std::static_pointer_cast<TeamManagementViewController>(shared_from_this());
    tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    tableView->registerClass<ui::TableViewCell>("MemberCell");
    tableView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(tableView);

    inviteButton->setTitle("邀请成员");
    inviteButton->setTitleColor(ui::Color::white());
    inviteButton->setBackgroundColor(AppColors::primaryDark());
    inviteButton->layer().setCornerRadius(10);
    inviteButton->addTarget(
        weak_from_this(), [this](ui::Control&) { inviteTapped(); }, ui::ControlEvent::TouchUpInside);
    inviteButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(inviteButton);

    ui::LayoutConstraint::activate({
        tableView->topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor()),
        tableView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        tableView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        tableView->bottomAnchor().constraintEqualTo(inviteButton->topAnchor(), -12),
        inviteButton->leadingAnchor().constraintEqualTo(root.leadingAnchor(), 20),
        inviteButton->trailingAnchor().constraintEqualTo(root.trailingAnchor(), -20),
        inviteButton->heightAnchor().constraintEqualToConstant(50),
        inviteButton->bottomAnchor().constraintEqualTo(root.safeAreaLayoutGuide().bottomAnchor(), -12),
    });
    setupPlaceholders();
}

// In the list's place while it has no rows: nobody in the team or invited, or the first load
// failed (why, with a retry). Shown again, the list is read again quietly.
void TeamManagementViewController::setupPlaceholders() {
    ui::View& root = *view();
    emptyStateView->configure(ui::Image::systemName("person.3"), "暂无成员", std::string("点击下方按钮邀请成员加入"));
    // The page is drawn in the system's colours, white in the light appearance.
    emptyStateView->useSystemColours();
    errorView->useSystemColours();
    PlaceholderStack::centreOver(root, *tableView, {emptyStateView, errorView});
    list.attach(*this, tableView, nullptr,
                {.rowCount = [this] { return members.size() + invitations.size(); }, .refresh = [this] { loadData(); }},
                {.emptyView = emptyStateView,
                 .errorView = errorView,
                 .failureToast = false,
                 .errorSaysWhy = true,
                 .readAgainWhenShown = true});
}

// Both lists are replaced by the latest reply that reads, and by no read that a change overtook; a
// failure keeps them, silently, unless there are none to keep.
void TeamManagementViewController::loadData() {
    NetworkService::request<TeamManagement::TeamManagementData>(
        "/team/" + std::to_string(teamId) + "/members", "GET", std::nullopt, TeamManagement::readTeamManagementData,
        list.read([this](TeamManagement::TeamManagementData loaded) {
            members = std::move(loaded.members);
            invitations = std::move(loaded.invitations);
        }));
}

// ---- List --------------------------------------------------------------------------------------

int TeamManagementViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(members.size() + invitations.size());
}

std::shared_ptr<ui::TableViewCell> TeamManagementViewController::cellForRowAt(ui::TableView&, ui::IndexPath indexPath) {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, "MemberCell");
    if (const TeamManagement::ManageMember* member = ListBinding::row(members, indexPath.row)) {
        cell->textLabel()->setText(member->username);
        cell->detailTextLabel()->setText(member->roleText() + " · 加入于 " + member->joinedAt);
    } else if (const TeamManagement::TeamInvitation* invitation =
                   ListBinding::row(invitations, indexPath.row - static_cast<int>(members.size()))) {
        cell->textLabel()->setText(invitation->username);
        cell->detailTextLabel()->setText("邀请中");
        cell->detailTextLabel()->setTextColor(invitationColor());
    }
    return cell;
}

// Members swipe to removal; an invitation has nothing to offer.
std::shared_ptr<ui::SwipeActionsConfiguration>
TeamManagementViewController::trailingSwipeActionsConfigurationForRowAt(ui::TableView&, ui::IndexPath indexPath) {
    const TeamManagement::ManageMember* member = ListBinding::row(members, indexPath.row);
    if (!member) return nullptr;
    auto remove = ui::ContextualAction::make(
        ui::ContextualActionStyle::Destructive, "移除",
        whileAlive(*this, [this, userId = member->userId](ui::ContextualAction&, ui::View&, auto completion) {
            removeMember(userId);
            completion(true);
        }));
    remove->setBackgroundColor(ui::Color::systemRed());
    return ui::SwipeActionsConfiguration::make({remove});
}

// ---- Actions -----------------------------------------------------------------------------------

// An id that is none, or an invitation that did not go through, is offered again the next time.
void TeamManagementViewController::inviteTapped() {
    if (inviting) return;
    auto alert = ui::AlertController::make("邀请成员", "输入用户 ID");
    alert->addTextField([typed = uninvitedId](ui::TextField& field) {
        field.setPlaceholder("用户 ID");
        field.setText(typed);
    });
    alert->addAction(ui::AlertAction::make("取消", ui::AlertActionStyle::Cancel));
    // The action holds the field, not the alert, which is gone by the time the handler runs.
    std::shared_ptr<ui::TextField> field = alert->textFields().front();
    auto send = whileAlive(*this, [this, field](ui::AlertAction&) {
        uninvitedId = field->text();
        if (std::optional<int64_t> userId = parseUserId(uninvitedId)) invite(*userId);
        else if (!uninvitedId.empty()) Toast::showError("请输入正确的用户 ID", *view());
    });
    alert->addAction(ui::AlertAction::make("邀请", ui::AlertActionStyle::Default, std::move(send)));
    present(alert, true);
}

// Only a yes is an invitation sent; it outranks the reads out, and the list is read again.
void TeamManagementViewController::invite(int64_t userId) {
    if (inviting) return;
    inviting = true;
    NetworkService::request<bool>("/team/" + std::to_string(teamId) + "/invite", "POST", Params{{"user_id", userId}},
                                  list.write([this](Result<bool> result) {
                                      inviting = false;
                                      if (!answeredYes(result, "邀请失败")) return;
                                      uninvitedId.clear();
                                      Toast::showSuccess("邀请已发送", *view());
                                      list.readAgain();
                                  }));
}

// As an invitation: only a yes removes. The member's row goes at once, so that no second removal is
// offered, and the list is read again.
void TeamManagementViewController::removeMember(int64_t userId) {
    auto alert = ui::AlertController::make("移除成员", "确定移除该成员？");
    alert->addAction(ui::AlertAction::make("取消", ui::AlertActionStyle::Cancel));
    auto confirm = whileAlive(*this, [this, userId](ui::AlertAction&) {
        if (!removing.insert(userId).second) return;
        NetworkService::request<bool>("/team/" + std::to_string(teamId) + "/members/" + std::to_string(userId),
                                      "DELETE", std::nullopt, list.write([this, userId](Result<bool> result) {
                                          removing.erase(userId);
                                          if (!answeredYes(result, "移除失败")) return;
                                          std::erase_if(members, [userId](const TeamManagement::ManageMember& shown) {
                                              return shown.userId == userId;
                                          });
                                          list.reload();
                                          list.readAgain();
                                      }));
    });
    alert->addAction(ui::AlertAction::make("移除", ui::AlertActionStyle::Destructive, std::move(confirm)));
    present(alert, true);
}

// A write's answer: a yes, or else a failure's error or `refusal` (for a no) shown as a toast.
bool TeamManagementViewController::answeredYes(const Result<bool>& result, const std::string& refusal) {
    if (!result) Toast::showError(result.error().localizedDescription(), *view());
    else if (!*result) Toast::showError(refusal, *view());
    return result && *result;
}
