/*
 * Runs a screen on which a team's texts, logo, members and captaincy are changed over the network.
 * viewDidLoad builds three cards and starts a read, whose reply fills the fields, the letter badge
 * and the member list. Member and settings changes go through write, which runs one request per
 * key at a time, while the name, the description and the logo's address take turns in sendInfo.
 * Reads and writes share loadBinding, so that a read begun before an accepted write cannot bring
 * old data back. Texts the user has edited survive later reads.
 */
#include "Views/Tournament/TeamManageViewController.h"

#include <utility>

#include "Constants/AppColors.h"
#include "Constants/EmptyStateStrings.h"
#include "Models/FeedbackModels.h"
#include "Services/Network/FailureWords.h"
#include "Services/Network/Uploads.h"
#include "Services/NetworkService.h"
#include "Utils/CharacterText.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/KeyboardAvoidance.h"
#include "Views/Common/ListBinding.h"
#include "Views/Common/LoadingView.h"
#include "Views/Common/ScrollColumn.h"
#include "Views/Common/Toast.h"
#include "Views/Common/PictureWork.h"
#include "Views/Common/UploadCompression.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Tournament/ManageMemberCell.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/ScrollView.h"

using TeamManage::ManageMemberCell;
using TeamManage::TeamManageMember;

namespace {

// The room of the member list that says the team has none.
constexpr double noMembersHeight = 36;

} // namespace

TeamManageViewController::TeamManageViewController()
    : scrollView(std::make_shared<ui::ScrollView>()),
      contentStack(std::make_shared<ui::StackView>()),
      infoCard(std::make_shared<ui::View>()),
      logoContainer(std::make_shared<ui::View>()),
      logoLabel(std::make_shared<ui::Label>()),
      teamNameField(std::make_shared<ui::TextField>()),
      teamDescTextView(std::make_shared<ui::TextView>()),
      saveInfoButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      membersCard(std::make_shared<ui::View>()),
      membersHeaderLabel(std::make_shared<ui::Label>()),
      addMemberButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      membersTableView(std::make_shared<ui::TableView>(ui::TableViewStyle::Plain)),
      noMembersLabel(std::make_shared<ui::Label>()),
      settingsCard(std::make_shared<ui::View>()),
      transferButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      disbandButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      errorView(std::make_shared<ErrorView>()) {}

TeamManageViewController::~TeamManageViewController() = default;

void TeamManageViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // The views come first: setupViews attaches loadBinding and creates membersHeight, and the
    // read started next relies on both.
    setupViews();
    loadTeamData();
}

// ---- Layout ------------------------------------------------------------------------------------

void TeamManageViewController::setupViews() {
    setTitle("战队管理");
    ui::View& root = *view();
    root.setBackgroundColor(AppColors::background());

    pinScrollColumn(root, root.safeAreaLayoutGuide().topAnchor(), *scrollView, *contentStack,
                    {.top = 16, .left = 16, .bottom = 16, .right = 16});
    contentStack->setAxis(ui::LayoutAxis::Vertical);
    contentStack->setSpacing(16);
    KeyboardAvoidance::insetContent(*this, scrollView);

    // Each call appends its card to contentStack, so the order of these three calls is the order
    // of the cards on the page.
    setupInfoSection();
    setupMembersSection();
    setupSettingsSection();

    errorView->configure(EmptyStateStrings::loadingFailed);
    // Over the screen, in the cards' place, while a first load that failed stands. Shown again, the
    // team is read again quietly (texts being edited stay as typed).
    loadBinding.attach(
        *this, {.reload = [this] { loadTeamData(); }, .hasContent = [this] { return team.has_value(); }},
        {.errorView = errorView, .content = {scrollView}, .loadingOverlay = false, .readAgainWhenShown = true});
    errorView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(errorView);
    ui::LayoutConstraint::activate({
        errorView->centerXAnchor().constraintEqualTo(root.centerXAnchor()),
        errorView->centerYAnchor().constraintEqualTo(root.centerYAnchor()),
        errorView->widthAnchor().constraintEqualTo(root.widthAnchor(), 0.8),
    });
}

// Returns a caption without parent or constraints; setupInfoSection supplies both for the two it
// asks for.
std::shared_ptr<ui::Label> TeamManageViewController::makeCaption(const std::string& text) {
    auto caption = std::make_shared<ui::Label>();
    caption->setText(text);
    caption->setFont(ui::Font::systemFont(14, ui::FontWeight::Medium));
    caption->setTextColor(AppColors::textPrimary());
    return caption;
}

// The constraints form one unbroken chain from the card's top through badge, name, description and
// button to its bottom, and that chain gives the card its height: the fixed parts and gaps add up
// to 320 points, plus the two captions. A view put in between has to join the chain, or it will
// overlap its neighbours.
void TeamManageViewController::setupInfoSection() {
    infoCard->setBackgroundColor(AppColors::surface());
    infoCard->layer().setCornerRadius(12);
    contentStack->addArrangedSubview(infoCard);

    logoContainer->setBackgroundColor(AppColors::surfaceVariant());
    // Half of the 60-point side set below, which makes the badge a circle.
    logoContainer->layer().setCornerRadius(30);
    logoLabel->setFont(ui::Font::boldSystemFont(24));
    logoLabel->setTextColor(AppColors::textSecondary());
    logoLabel->setTextAlignment(ui::TextAlignment::Center);
    auto changeButton = std::make_shared<ui::Button>(ui::ButtonType::System);
    changeButton->setTitle("更换");
    changeButton->setTitleColor(AppColors::cyberCyan());
    changeButton->titleLabel().setFont(ui::Font::systemFont(12));
    // The controller is handed over as a weak pointer, so the button, which the controller's views
    // hold, does not own the controller in return.
    changeButton->addTarget(
        weak_from_this(), [this](ui::Control&) { changeLogoTapped(); }, ui::ControlEvent::TouchUpInside);
    auto nameCaption = makeCaption("战队名称");
    teamNameField->setFont(ui::Font::systemFont(14));
    teamNameField->setTextColor(AppColors::textPrimary());
    teamNameField->setBackgroundColor(AppColors::surfaceVariant());
    teamNameField->layer().setCornerRadius(8);
    // An empty view 12 points wide pushes the typed name in from the edge, in line with the
    // 12-point side inset of the description below.
    teamNameField->setLeftView(std::make_shared<ui::View>(ui::Rect{0, 0, 12, 40}));
    teamNameField->setLeftViewMode(ui::TextFieldViewMode::Always);
    auto descriptionCaption = makeCaption("战队简介");
    teamDescTextView->setFont(ui::Font::systemFont(14));
    teamDescTextView->setTextColor(AppColors::textPrimary());
    teamDescTextView->setBackgroundColor(AppColors::surfaceVariant());
    teamDescTextView->layer().setCornerRadius(8);
    teamDescTextView->setTextContainerInset({12, 8, 12, 8});
    saveInfoButton->setTitle("保存修改");
    saveInfoButton->setTitleColor(ui::Color::white());
    saveInfoButton->titleLabel().setFont(ui::Font::boldSystemFont(16));
    saveInfoButton->setBackgroundColor(AppColors::primaryDark());
    saveInfoButton->layer().setCornerRadius(10);
    saveInfoButton->addTarget(
        weak_from_this(), [this](ui::Control&) { saveInfoTapped(); }, ui::ControlEvent::TouchUpInside);

    // The casts bring the parts to one pointer type, which a braced list needs. The loop must run
    // before the constraints are activated, since they tie these parts to the card they are added
    // to here.
    for (const std::shared_ptr<ui::View>& part :
         {logoContainer, std::static_pointer_cast<ui::View>(changeButton),
          std::static_pointer_cast<ui::View>(nameCaption), std::static_pointer_cast<ui::View>(teamNameField),
          std::static_pointer_cast<ui::View>(descriptionCaption), std::static_pointer_cast<ui::View>(teamDescTextView),
          std::static_pointer_cast<ui::View>(saveInfoButton)}) {
        part->setTranslatesAutoresizingMaskIntoConstraints(false);
        infoCard->addSubview(part);
    }
    // The letter belongs to the badge and not to the card, so it is added apart from the loop;
    // showLogoPicture later lays the picture over it in the same container.
    logoLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    logoContainer->addSubview(logoLabel);

    ui::View& card = *infoCard;
    ui::LayoutConstraint::activate({
        logoContainer->topAnchor().constraintEqualTo(card.topAnchor(), 16),
        logoContainer->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 16),
        logoContainer->widthAnchor().constraintEqualToConstant(60),
        logoContainer->heightAnchor().constraintEqualToConstant(60),
        logoLabel->centerXAnchor().constraintEqualTo(logoContainer->centerXAnchor()),
        logoLabel->centerYAnchor().constraintEqualTo(logoContainer->centerYAnchor()),
        changeButton->centerYAnchor().constraintEqualTo(logoContainer->centerYAnchor()),
        changeButton->leadingAnchor().constraintEqualTo(logoContainer->trailingAnchor(), 8),
        nameCaption->topAnchor().constraintEqualTo(logoContainer->bottomAnchor(), 16),
        nameCaption->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 16),
        teamNameField->topAnchor().constraintEqualTo(nameCaption->bottomAnchor(), 8),
        teamNameField->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 16),
        teamNameField->trailingAnchor().constraintEqualTo(card.trailingAnchor(), -16),
        teamNameField->heightAnchor().constraintEqualToConstant(40),
        descriptionCaption->topAnchor().constraintEqualTo(teamNameField->bottomAnchor(), 16),
        descriptionCaption->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 16),
        teamDescTextView->topAnchor().constraintEqualTo(descriptionCaption->bottomAnchor(), 8),
        teamDescTextView->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 16),
        teamDescTextView->trailingAnchor().constraintEqualTo(card.trailingAnchor(), -16),
        teamDescTextView->heightAnchor().constraintEqualToConstant(80),
        saveInfoButton->topAnchor().constraintEqualTo(teamDescTextView->bottomAnchor(), 16),
        saveInfoButton->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 16),
        saveInfoButton->trailingAnchor().constraintEqualTo(card.trailingAnchor(), -16),
        saveInfoButton->heightAnchor().constraintEqualToConstant(44),
        saveInfoButton->bottomAnchor().constraintEqualTo(card.bottomAnchor(), -16),
    });
}

// The list is as tall as its rows, so every member is reached by scrolling the page.
void TeamManageViewController::setupMembersSection() {
    membersCard->setBackgroundColor(AppColors::surface());
    membersCard->layer().setCornerRadius(12);
    contentStack->addArrangedSubview(membersCard);

    membersHeaderLabel->setText("战队成员");
    membersHeaderLabel->setFont(ui::Font::systemFont(16, ui::FontWeight::Semibold));
    membersHeaderLabel->setTextColor(AppColors::textPrimary());
    addMemberButton->setTitle("+ 添加成员");
    addMemberButton->setTitleColor(AppColors::cyberCyan());
    addMemberButton->titleLabel().setFont(ui::Font::systemFont(14, ui::FontWeight::Medium));
    addMemberButton->addTarget(
        weak_from_this(), [this](ui::Control&) { addMemberTapped(); }, ui::ControlEvent::TouchUpInside);
    membersTableView->setBackgroundColor(ui::Color::clear());
    membersTableView->setSeparatorColor(AppColors::divider());
    // showMembers multiplies this same constant by the number of members to size the list. Rows of
    // another height would be cut off or leave a gap at the end.
    membersTableView->setRowHeight(memberRowHeight);
    membersTableView->setScrollEnabled(false);
    // cellForRowAt dequeues by this identifier and casts the cell to ManageMemberCell without a
    // check, so the class registered here and the one cast to there must stay the same.
    membersTableView->registerClass<ManageMemberCell>(ManageMemberCell::reuseIdentifier);
    // shared_from_this needs a shared_ptr that already owns the controller, so this step cannot
    // move into the constructor. The table gets a weak pointer and does not keep its owner alive.
    membersTableView->setDataSource(
        std::weak_ptr<ui::TableViewDataSource>(std::static_pointer_cast<TeamManageViewController>(shared_from_this())));

    // In the list's place when the team has no members.
    noMembersLabel->setText("暂无成员");
    noMembersLabel->setFont(ui::Font::systemFont(14));
    noMembersLabel->setTextColor(AppColors::textTertiary());
    // Hidden until showMembers has a loaded list to judge by; otherwise the screen would claim an
    // empty team while the first read is still out.
    noMembersLabel->setHidden(true);

    for (const std::shared_ptr<ui::View>& part :
         {std::static_pointer_cast<ui::View>(membersHeaderLabel), std::static_pointer_cast<ui::View>(addMemberButton),
          std::static_pointer_cast<ui::View>(membersTableView), std::static_pointer_cast<ui::View>(noMembersLabel)}) {
        part->setTranslatesAutoresizingMaskIntoConstraints(false);
        membersCard->addSubview(part);
    }
    ui::View& card = *membersCard;
    // Kept in a field because showMembers changes its constant whenever the list changes. Until
    // the first reply it is 0, and the list takes no room.
    membersHeight = membersTableView->heightAnchor().constraintEqualToConstant(0);
    ui::LayoutConstraint::activate({
        membersHeaderLabel->topAnchor().constraintEqualTo(card.topAnchor(), 16),
        membersHeaderLabel->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 16),
        addMemberButton->centerYAnchor().constraintEqualTo(membersHeaderLabel->centerYAnchor()),
        addMemberButton->trailingAnchor().constraintEqualTo(card.trailingAnchor(), -16),
        membersTableView->topAnchor().constraintEqualTo(membersHeaderLabel->bottomAnchor(), 12),
        membersTableView->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 16),
        membersTableView->trailingAnchor().constraintEqualTo(card.trailingAnchor(), -16),
        membersHeight,
        membersTableView->bottomAnchor().constraintEqualTo(card.bottomAnchor(), -16),
        noMembersLabel->centerXAnchor().constraintEqualTo(membersTableView->centerXAnchor()),
        noMembersLabel->centerYAnchor().constraintEqualTo(membersTableView->centerYAnchor()),
    });
}

// The two buttons differ in title, colour and action, so one loop builds both from a small table;
// their places in the card are set afterwards, one below the other.
void TeamManageViewController::setupSettingsSection() {
    settingsCard->setBackgroundColor(AppColors::surface());
    settingsCard->layer().setCornerRadius(12);
    contentStack->addArrangedSubview(settingsCard);

    struct Setting {
        const std::shared_ptr<ui::Button>& button;
        const char* title;
        const ui::Color& colour;
        // A pointer to a method of this class, which the tap handler calls on the controller with
        // `->*`.
        void (TeamManageViewController::*action)();
    };
    for (const Setting& setting :
         {Setting{transferButton, "转让队长", AppColors::warning(), &TeamManageViewController::transferTapped},
          Setting{disbandButton, "解散战队", AppColors::danger(), &TeamManageViewController::disbandTapped}}) {
        setting.button->setTitle(setting.title);
        setting.button->setTitleColor(setting.colour);
        setting.button->titleLabel().setFont(ui::Font::systemFont(16, ui::FontWeight::Medium));
        setting.button->setBackgroundColor(AppColors::surfaceVariant());
        setting.button->layer().setCornerRadius(10);
        // The action is copied into the handler, because `setting` and the list it stands in are
        // gone by the time a tap comes.
        setting.button->addTarget(
            weak_from_this(), [this, action = setting.action](ui::Control&) { (this->*action)(); },
            ui::ControlEvent::TouchUpInside);
        setting.button->setTranslatesAutoresizingMaskIntoConstraints(false);
        settingsCard->addSubview(setting.button);
    }
    ui::View& card = *settingsCard;
    ui::LayoutConstraint::activate({
        transferButton->topAnchor().constraintEqualTo(card.topAnchor(), 16),
        transferButton->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 16),
        transferButton->trailingAnchor().constraintEqualTo(card.trailingAnchor(), -16),
        transferButton->heightAnchor().constraintEqualToConstant(44),
        disbandButton->topAnchor().constraintEqualTo(transferButton->bottomAnchor(), 12),
        disbandButton->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 16),
        disbandButton->trailingAnchor().constraintEqualTo(card.trailingAnchor(), -16),
        disbandButton->heightAnchor().constraintEqualToConstant(44),
        disbandButton->bottomAnchor().constraintEqualTo(card.bottomAnchor(), -16),
    });
}

// ---- Loading -----------------------------------------------------------------------------------

// Only the reply of the latest read counts, and none read before a write that the server took.
void TeamManageViewController::loadTeamData() {
    NetworkService::request<TeamManage::TeamManageInfo>("/teams/" + std::to_string(teamId), "GET", std::nullopt,
                                                        TeamManage::readTeamManageInfo,
                                                        loadBinding.read([this](TeamManage::TeamManageInfo loaded) {
                                                            // From here on hasContent answers yes, so a later
                                                            // read that fails finds content on the screen and
                                                            // does not count as a failed first load.
                                                            team = std::move(loaded);
                                                            // A team without a description is filled in as an
                                                            // empty text. Where the user has edited a field,
                                                            // fillInfo leaves that field alone, but `team` still
                                                            // takes the loaded value.
                                                            fillInfo(team->name, team->description.value_or(""));
                                                            logoLabel->setText(nameInitial(team->name));
                                                            // The list works on its own copy: accepted removals
                                                            // and role changes edit `members` at once, while
                                                            // `team` keeps what the last read brought.
                                                            members = team->members;
                                                            showMembers();
                                                        }));
}

// To be called after each change of `members`, since label, height and rows must agree with it.
// Three members make the list three row heights tall; none makes it 36 points, which is the room
// for the label centred on it.
void TeamManageViewController::showMembers() {
    noMembersLabel->setHidden(!members.empty());
    membersHeight->setConstant(members.empty() ? noMembersHeight
                                               : memberRowHeight * static_cast<double>(members.size()));
    membersTableView->reloadData();
}

// ---- Member list -------------------------------------------------------------------------------

int TeamManageViewController::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(members.size()); }

// Each row's buttons act on the member the row showed when it was configured.
std::shared_ptr<ui::TableViewCell> TeamManageViewController::cellForRowAt(ui::TableView& table,
                                                                          ui::IndexPath indexPath) {
    auto cell = std::static_pointer_cast<ManageMemberCell>(
        table.dequeueReusableCell(ManageMemberCell::reuseIdentifier, indexPath));
    const TeamManageMember* shown = ListBinding::row(members, indexPath.row);
    // Without a member for this row the cell goes back with its handlers cleared. Cells are
    // reused, so a handler left in place would still act on the member the cell showed before.
    if (!shown) {
        cell->onRemove = nullptr;
        cell->onRoleChange = nullptr;
        return cell;
    }
    cell->configure(*shown);
    // Both handlers hold a copy of the member. `shown` points into `members`, whose contents the
    // next load replaces, so a handler that kept the pointer would be left with a dangling one.
    cell->onRemove = whileAlive(*this, [this, member = *shown] { removeMember(member); });
    cell->onRoleChange = whileAlive(*this, [this, member = *shown] { changeRoleOfMember(member); });
    return cell;
}

// ---- Logo --------------------------------------------------------------------------------------

void TeamManageViewController::changeLogoTapped() {
    // The "logo" key is taken in uploadLogo and given back when the logo is answered or has
    // failed, so taps in between do nothing.
    if (writesRunning.contains("logo")) return;
    auto sheet = ui::AlertController::make("更换战队Logo", "请选择更换方式", ui::AlertControllerStyle::ActionSheet);
    auto pickPhoto = whileAlive(*this, [this](ui::AlertAction&) {
        // Asked when the action is chosen, before a picker is made; without access to the library
        // the user gets a message instead.
        if (!ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerSourceType::PhotoLibrary)) {
            Toast::showError("无法访问相册,请检查系统权限", *view());
            return;
        }
        auto picker = std::make_shared<ui::ImagePickerController>();
        picker->setSourceType(ui::ImagePickerSourceType::PhotoLibrary);
        // Lets the user crop the picture, which is where the edited image preferred in
        // didFinishPickingMediaWithInfo comes from.
        picker->setAllowsEditing(true);
        // The picker reports back through a weak pointer, so it does not keep this screen alive
        // while it is open.
        picker->setDelegate(std::weak_ptr<ui::ImagePickerControllerDelegate>(
            std::static_pointer_cast<TeamManageViewController>(shared_from_this())));
        present(picker, true);
    });
    sheet->addAction(ui::AlertAction::make("从相册选择", ui::AlertActionStyle::Default, std::move(pickPhoto)));
    auto useDefault = whileAlive(*this, [this](ui::AlertAction&) {
        logoLabel->setText(nameInitial(savedInfo ? savedInfo->first : team ? team->name : std::string()));
        Toast::showInfo("已使用默认Logo", *view());
    });
    sheet->addAction(ui::AlertAction::make("使用默认", ui::AlertActionStyle::Default, std::move(useDefault)));
    sheet->addAction(ui::AlertAction::make("取消", ui::AlertActionStyle::Cancel));
    presentSheet(sheet);
}

void TeamManageViewController::didFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                             const ui::ImagePickerInfo& info) {
    // The edited picture wins, and the original is taken when there is no edited one. Both may be
    // null; then the picker closes and nothing is uploaded.
    std::shared_ptr<ui::Image> picked = info.editedImage ? info.editedImage : info.originalImage;
    // The upload starts in the completion of the dismissal, so its overlay and messages appear on
    // this screen once the picker has gone. The picture is moved into the completion, which runs
    // after `info` may have ended.
    picker.dismiss(true, whileAlive(*this, [this, picked = std::move(picked)] {
                       if (picked) uploadLogo(picked);
                   }));
}

void TeamManageViewController::imagePickerControllerDidCancel(ui::ImagePickerController& picker) {
    // No key has been taken and no overlay shown at this point, so cancelling has nothing else to
    // undo.
    picker.dismiss(true);
}

// The overlay stays up from the compression (off the main queue: a large photo takes longer than
// a frame) through the upload and the save of the logo's address.
void TeamManageViewController::uploadLogo(std::shared_ptr<ui::Image> picked) {
    // Checked again although changeLogoTapped did so, because the key is taken only here: time
    // passes between that tap and the picked photo, and another logo may have started meanwhile.
    if (writesRunning.contains("logo")) return;
    // From here on every way out has to erase the key and hide the overlay: the failed compression
    // below, the failed upload in sendLogo, and logoSaved for the rest. A path that skips this
    // leaves the overlay up and the logo locked for the life of the screen.
    writesRunning.insert("logo");
    auto overlay = std::make_shared<LoadingView>(*view());
    overlay->show();
    // The first function does the compression off the main queue, so it holds the picture alone
    // and touches nothing of the controller. The second one works on the views and on
    // writesRunning.
    PictureWork::run(
        weak_from_this(), [picked] { return compressForUpload(*picked); },
        [this, picked, overlay](CompressedUpload compressed) {
            // Empty data is how a failed compression arrives here; nothing has been sent by then.
            if (compressed.data.empty()) {
                overlay->hide();
                writesRunning.erase("logo");
                Toast::showError("图片压缩失败", *view());
                return;
            }
            sendLogo(compressed, picked, overlay);
        });
}

void TeamManageViewController::sendLogo(const CompressedUpload& compressed, std::shared_ptr<ui::Image> picked,
                                        std::shared_ptr<LoadingView> overlay) {
    // First of two requests: this one stores the picture and returns its address, the second,
    // through saveLogo, writes that address to the team. If the upload fails, the second is not
    // sent and the team stays as it was.
    NetworkService::uploadImage(std::string(compressed.data.begin(), compressed.data.end()), "team_logo",
                                whileAlive(*this, [this, overlay, picked](Result<UploadResultItem> result) {
                                    if (!result) {
                                        overlay->hide();
                                        writesRunning.erase("logo");
                                        Toast::showError(messageAfter("Logo上传失败:", result.error()), *view());
                                        return;
                                    }
                                    // The overlay and the "logo" key stay in force and pass to the
                                    // save, which ends them in logoSaved.
                                    saveLogo(result->url, picked, overlay);
                                }));
}

// The logo's address goes out with the newest texts the user saved, so that it cannot bring back a
// name saved over; while a save of the texts is out, it waits for that save's answer.
void TeamManageViewController::saveLogo(const std::string& url, std::shared_ptr<ui::Image> picked,
                                        std::shared_ptr<LoadingView> overlay) {
    LogoSave logo{url, std::move(picked), std::move(overlay)};
    if (infoSaving) {
        // One waiting place is enough: the "logo" key is held until this logo is answered, so no
        // second one can arrive and overwrite it.
        logoToSave = std::move(logo);
        return;
    }
    // The texts merely accompany the address here, hence false: the user did not ask to save them,
    // and no message should say so.
    sendInfo(newestInfo(), false, std::move(logo));
}

// Ends the logo's run on success and failure alike. An error is shown here in both cases of
// `tellSuccess`; a success is left to sendInfo when the same answer also speaks for texts the user
// saved, so that one request does not produce two messages.
void TeamManageViewController::logoSaved(const LogoSave& logo, const Result<bool>& result, bool tellSuccess) {
    logo.overlay->hide();
    writesRunning.erase("logo");
    if (!result) {
        Toast::showError(result.error().localizedDescription(), *view());
        return;
    }
    showLogoPicture(logo.picked);
    if (tellSuccess) Toast::showSuccess("战队Logo更新成功", *view());
}

// The picture shows as a disc a little larger than the badge, over the hidden letter.
void TeamManageViewController::showLogoPicture(std::shared_ptr<ui::Image> picked) {
    // A picture view from an earlier upload is reused, so the badge holds at most one however
    // often the logo is changed. Moving `picked` inside the loop is fine because the method
    // returns right after.
    for (const auto& subview : logoContainer->subviews())
        if (auto pictureView = std::dynamic_pointer_cast<ui::ImageView>(subview)) {
            pictureView->setImage(std::move(picked));
            logoLabel->setHidden(true);
            return;
        }
    auto pictureView = std::make_shared<ui::ImageView>(std::move(picked));
    pictureView->setContentMode(ui::ContentMode::ScaleAspectFill);
    // Half of the 64-point side set below. Centred on the 60-point badge, the disc reaches 2
    // points beyond it all round and covers its edge.
    pictureView->layer().setCornerRadius(32);
    // The picture fills the square and may overflow it; clipping cuts it to the rounded shape.
    pictureView->setClipsToBounds(true);
    pictureView->setTranslatesAutoresizingMaskIntoConstraints(false);
    logoContainer->addSubview(pictureView);
    ui::LayoutConstraint::activate({
        pictureView->widthAnchor().constraintEqualToConstant(64),
        pictureView->heightAnchor().constraintEqualToConstant(64),
        pictureView->centerXAnchor().constraintEqualTo(logoContainer->centerXAnchor()),
        pictureView->centerYAnchor().constraintEqualTo(logoContainer->centerYAnchor()),
    });
    logoLabel->setHidden(true);
}

// ---- Information -------------------------------------------------------------------------------

// The name goes out as typed, blanks included; the fields keep what was typed either way. A save
// tapped while a write of the team is out waits for it and then goes out, unless it carries the
// same texts.
void TeamManageViewController::saveInfoTapped() {
    const std::string name = teamNameField->text();
    if (name.empty()) {
        Toast::showError("请输入战队名称", *view());
        return;
    }
    std::pair<std::string, std::string> info{name, teamDescTextView->text()};
    if (infoSaving) {
        // The waiting place holds one pair, and a later tap replaces it: if "A" is being saved and
        // the user then saves "B" and "C", "B" is not sent and "C" follows "A".
        infoToSave = std::move(info);
        return;
    }
    sendInfo(std::move(info), true, std::nullopt);
}

// The texts as the server will hold them: those saved last (waiting, or answered yes), else the
// loaded team's, else what the fields show.
std::pair<std::string, std::string> TeamManageViewController::newestInfo() const {
    if (infoToSave) return *infoToSave;
    // Outranks the loaded team, because `team` keeps the texts from before the save until a new
    // read arrives. With "A" loaded and "B" just saved, a logo sent before that read goes out with
    // "B".
    if (savedInfo) return *savedInfo;
    if (team) return {team->name, team->description.value_or(teamDescTextView->text())};
    return {teamNameField->text(), teamDescTextView->text()};
}

// One write of the team's texts at a time, with a logo's address when one waits. `saysSaved`: the
// user saved these texts, and the answer is told unless newer ones follow.
void TeamManageViewController::sendInfo(std::pair<std::string, std::string> info, bool saysSaved,
                                        std::optional<LogoSave> logo) {
    // Set before the request goes out: while it holds a value, saveInfoTapped and saveLogo put
    // their data aside instead of sending it.
    infoSaving = info;
    // Name and description go out together even when just the logo changes. The "logo" key is
    // added when there is one to save and is otherwise absent from the request.
    Params params{{"name", info.first}, {"description", info.second}};
    if (logo) params.emplace_back("logo", logo->url);
    // Its answer outranks the reads begun before it: none brings back the texts it replaced, and the
    // team is read again for what they were to bring.
    NetworkService::requestSimple(
        "/teams/" + std::to_string(teamId), "PUT", std::move(params),
        loadBinding.writeThenReadAgain([this, info, saysSaved, logo = std::move(logo)](Result<bool> result) {
            // Cleared first, because the sendInfo call further down sets it again for the next
            // request; clearing it after that call would let a third save overtake the second.
            infoSaving.reset();
            // Has to happen before newestInfo is asked below, which goes by savedInfo. After a
            // failure the texts of the last successful save stay in place.
            if (result) savedInfo = info;
            // Both waiting places are emptied as they are read, so that what waited is sent once
            // and the next answer does not find it again.
            std::optional<std::pair<std::string, std::string>> nextInfo = std::exchange(infoToSave, std::nullopt);
            std::optional<LogoSave> nextLogo = std::exchange(logoToSave, std::nullopt);
            // With "A" just answered, a waiting "B" is newer and needs its own request; a waiting
            // "A" is the same text and is settled by this answer.
            const bool newerTexts = nextInfo && *nextInfo != info;
            // Only the answer to the last texts saved speaks for them (these, saved again meanwhile,
            // are answered here); a logo's answer speaks for itself when it speaks for no texts.
            const bool answersTexts = saysSaved || (nextInfo && !newerTexts);
            // A logo sent with untouched texts has saysSaved false and nothing waiting, so it gets
            // its own success message. If the user saved those same texts meanwhile, answersTexts
            // becomes true and the message at the end covers both.
            if (logo) logoSaved(*logo, result, !answersTexts);
            // Texts and logo that waited together leave in one request. A logo waiting alone takes
            // the newest texts along, with newerTexts false, so its answer will not claim that the
            // user saved them.
            if (newerTexts || nextLogo) sendInfo(nextInfo ? *nextInfo : newestInfo(), newerTexts, std::move(nextLogo));
            // With newer texts already on their way, the result of these is not announced, and the
            // fields and the badge letter are left for the next answer to settle.
            if (!answersTexts || newerTexts) return;
            if (!result) {
                // When a logo went along, logoSaved has already shown this same error.
                if (!logo) Toast::showError(result.error().localizedDescription(), *view());
                return;
            }
            // The saved texts are the server's now; a field still showing one of them is no
            // unsaved edit, and the letter is the new name's.
            if (teamNameField->text() == info.first) filledName = info.first;
            if (teamDescTextView->text() == info.second) filledDescription = info.second;
            // Set from the saved name at once, without waiting for the read that follows the
            // write.
            logoLabel->setText(nameInitial(info.first));
            Toast::showSuccess("保存成功", *view());
        }));
}

// filledName and filledDescription remember what the screen itself last put into each field. A
// field that still equals its remembered text has no unsaved edit and may be overwritten. If "A"
// was filled in and the user typed "AB", a read bringing "C" leaves "AB" standing and filledName
// at "A". The two fields are judged separately, so an edited name does not hold back a new
// description.
void TeamManageViewController::fillInfo(const std::string& name, const std::string& description) {
    // Before the first fill there is nothing to compare with, so the loaded name goes in whatever
    // the field holds.
    if (!filledName || teamNameField->text() == *filledName) {
        teamNameField->setText(name);
        filledName = name;
    }
    if (!filledDescription || teamDescTextView->text() == *filledDescription) {
        teamDescTextView->setText(description);
        filledDescription = description;
    }
}

// ---- Members -----------------------------------------------------------------------------------

// What was typed for an addition that did not go through is there again the next time.
void TeamManageViewController::addMemberTapped() {
    auto alert = ui::AlertController::make("添加成员", "输入用户ID或昵称");
    // Takes a copy of the text left from an addition that failed; it is empty at first and after a
    // success.
    alert->addTextField([typed = unaddedMember](ui::TextField& field) {
        field.setPlaceholder("用户ID或昵称");
        field.setText(typed);
    });
    alert->addAction(ui::AlertAction::make("取消", ui::AlertActionStyle::Cancel));
    // The action holds the field, not the alert, which is gone by the time the handler runs.
    std::shared_ptr<ui::TextField> field = alert->textFields().front();
    auto onTap = whileAlive(*this, [this, field](ui::AlertAction&) {
        const std::string identifier = field->text();
        if (!identifier.empty()) addMember(identifier);
    });
    alert->addAction(ui::AlertAction::make("添加", ui::AlertActionStyle::Default, std::move(onTap)));
    present(alert, true);
}

void TeamManageViewController::addMember(const std::string& identifier) {
    // Kept before the request goes out and cleared in the success handler alone, so a failure
    // leaves it for the next alert.
    unaddedMember = identifier;
    // One fixed key for all additions: a second one is dropped while the first is out, whoever it
    // names.
    write("add", "/teams/" + std::to_string(teamId) + "/members", "POST", Params{{"user_identifier", identifier}},
          [this] {
              unaddedMember.clear();
              Toast::showSuccess("添加成功", *view());
              // The answer says just yes or no, so the new member's id, name and role have to come
              // from a fresh read.
              loadBinding.readAgain();
          });
}

void TeamManageViewController::removeMember(const TeamManageMember& member) {
    auto alert = ui::AlertController::make("移除成员", "确定要移除 " + member.name + " 吗？");
    alert->addAction(ui::AlertAction::make("取消", ui::AlertActionStyle::Cancel));
    // The alert holds its own copy of the member, so a list reloaded while it is open does not
    // change who is removed.
    auto onTap = whileAlive(*this, [this, member](ui::AlertAction&) {
        // The key carries the user id: "remove:7" and "remove:8" may run side by side, while a
        // second "remove:7" is dropped until the first is answered.
        write("remove:" + std::to_string(member.userId),
              "/teams/" + std::to_string(teamId) + "/members/" + std::to_string(member.userId), "DELETE", std::nullopt,
              [this, userId = member.userId] {
                  // Gone at once, so that no tap removes the member again.
                  std::erase_if(members, [userId](const TeamManageMember& shown) { return shown.userId == userId; });
                  // The list has to shrink together with `members`: its height is computed from
                  // the count, and its rows are read by index.
                  showMembers();
                  Toast::showSuccess("移除成功", *view());
                  loadBinding.readAgain();
              });
    });
    alert->addAction(ui::AlertAction::make("移除", ui::AlertActionStyle::Destructive, std::move(onTap)));
    present(alert, true);
}

void TeamManageViewController::changeRoleOfMember(const TeamManageMember& member) {
    auto sheet =
        ui::AlertController::make("修改角色", "为 " + member.name + " 选择角色", ui::AlertControllerStyle::ActionSheet);
    // These are the texts that roleText turns back into titles: the first two by exact match,
    // "member" through its fallback. A role added here needs a line there, or it will be shown as
    // an ordinary member.
    for (const auto& [title, role] :
         {std::pair{"队长", "captain"}, std::pair{"副队长", "vice_captain"}, std::pair{"队员", "member"}}) {
        auto onTap =
            whileAlive(*this, [this, member, role = std::string(role)](ui::AlertAction&) { changeRole(member, role); });
        sheet->addAction(ui::AlertAction::make(title, ui::AlertActionStyle::Default, std::move(onTap)));
    }
    sheet->addAction(ui::AlertAction::make("取消", ui::AlertActionStyle::Cancel));
    presentSheet(sheet);
}

void TeamManageViewController::changeRole(const TeamManageMember& member, const std::string& role) {
    // The key is separate from that of a removal, so "role:7" and "remove:7" do not hold each
    // other up; two role changes of one member do.
    write("role:" + std::to_string(member.userId),
          "/teams/" + std::to_string(teamId) + "/members/" + std::to_string(member.userId) + "/role", "PUT",
          Params{{"role", role}}, [this, userId = member.userId, role] {
              // The new role shows at once.
              for (TeamManageMember& shown : members)
                  if (shown.userId == userId) shown.role = role;
              showMembers();
              Toast::showSuccess("修改成功", *view());
              // The edit above touches this one member. Whatever else the server changed along
              // with it, such as another member's role, shows after this read.
              loadBinding.readAgain();
          });
}

// ---- Settings ----------------------------------------------------------------------------------

void TeamManageViewController::transferTapped() {
    // The first of two steps. Confirming sends nothing yet: it opens the sheet of members in
    // performTransfer, and the request goes out when a name is tapped there.
    auto alert = ui::AlertController::make("转让队长", "转让后您将成为普通队员，确定要转让吗？");
    alert->addAction(ui::AlertAction::make("取消", ui::AlertActionStyle::Cancel));
    auto onTap = whileAlive(*this, [this](ui::AlertAction&) { performTransfer(); });
    alert->addAction(ui::AlertAction::make("确定转让", ui::AlertActionStyle::Destructive, std::move(onTap)));
    present(alert, true);
}

// Each action carries its member, as listed when the sheet opened: a load that replaces the list
// meanwhile cannot make a choice name someone else.
void TeamManageViewController::performTransfer() {
    auto sheet = ui::AlertController::make("选择受让成员", std::nullopt, ui::AlertControllerStyle::ActionSheet);
    // With an empty list the sheet offers nothing but the cancel action added below.
    for (const TeamManageMember& member : members) {
        auto onTap = whileAlive(*this, [this, member](ui::AlertAction&) { transfer(member); });
        sheet->addAction(ui::AlertAction::make(member.name, ui::AlertActionStyle::Default, std::move(onTap)));
    }
    sheet->addAction(ui::AlertAction::make("取消", ui::AlertActionStyle::Cancel));
    presentSheet(sheet);
}

void TeamManageViewController::transfer(const TeamManageMember& member) {
    // The id goes out as a number, as it was read. The final true marks a write that leaves the
    // screen, so after a success the "transfer" key stays taken while the screen is closing.
    write(
        "transfer", "/teams/" + std::to_string(teamId) + "/transfer", "POST", Params{{"new_captain_id", member.userId}},
        [this] {
            Toast::showSuccess("转让成功", *view());
            // Goes back one screen. Outside a navigation controller there is nothing to pop, and
            // the screen stays with its key still taken.
            if (ui::NavigationController* navigation = navigationController()) navigation->popViewController(true);
        },
        true);
}

void TeamManageViewController::disbandTapped() {
    // A tap on the destructive action leads straight to the request in performDisband, so this
    // alert is the last point at which the user can turn back.
    auto alert = ui::AlertController::make("解散战队", "解散后战队将无法恢复，确定要解散吗？");
    alert->addAction(ui::AlertAction::make("取消", ui::AlertActionStyle::Cancel));
    auto onTap = whileAlive(*this, [this](ui::AlertAction&) { performDisband(); });
    alert->addAction(ui::AlertAction::make("确定解散", ui::AlertActionStyle::Destructive, std::move(onTap)));
    present(alert, true);
}

void TeamManageViewController::performDisband() {
    // The path is the one loadTeamData reads and sendInfo writes; the DELETE method alone makes it
    // a disbanding. On success the navigation returns to its root, not one step back as after a
    // transfer.
    write(
        "disband", "/teams/" + std::to_string(teamId), "DELETE", std::nullopt,
        [this] {
            Toast::showSuccess("战队已解散", *view());
            if (ui::NavigationController* navigation = navigationController())
                navigation->popToRootViewController(true);
        },
        true);
}

// ---- Requests ----------------------------------------------------------------------------------

void TeamManageViewController::presentSheet(const std::shared_ptr<ui::AlertController>& sheet) {
    ui::View& root = *view();
    // Gives the sheet an anchor for when it is shown as a popover: a rectangle of no size in the
    // middle of the view, at (200, 400) for a view of 400 by 800 points.
    sheet->popoverPresentationController()->setSourceView(view());
    sheet->popoverPresentationController()->setSourceRect({root.bounds().midX(), root.bounds().midY(), 0, 0});
    present(sheet, true);
}

// The answer outranks the reads out: a write the server took drops them, so that none brings back
// what the write changed.
void TeamManageViewController::write(const std::string& key, std::string path, std::string method,
                                     std::optional<Params> params, std::function<void()> succeeded, bool leaves) {
    // insert reports false when the key is already there, so a repeated tap ends here without
    // request or message. The key is freed once the answer is in, except after a success with
    // `leaves` set; a failure frees it in either case, and the user can try again.
    if (!writesRunning.insert(key).second) return;
    NetworkService::requestSimple(
        std::move(path), std::move(method), std::move(params),
        loadBinding.write([this, key, leaves, succeeded = std::move(succeeded)](Result<bool> result) {
            // A write that leaves the screen stays running: no tap sends it again on the way out.
            if (!result || !leaves) writesRunning.erase(key);
            // On a failure `succeeded` does not run, so the list and the fields stay as they were
            // and the server's message is shown.
            if (!result) Toast::showError(result.error().localizedDescription(), *view());
            else succeeded();
        }));
}
