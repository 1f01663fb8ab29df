#include "Views/Notification/NotificationSettingsViewController.h"

#include <map>
#include <utility>

#include "Constants/AppColors.h"
#include "Services/Endpoints/DeviceEndpoints.h"
#include "Services/Network/FailureWords.h"
#include "Services/Network/NetworkError.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/LoadBinding.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Notification/NotificationSettingCell.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/layout/ConstraintMaker.h"

using NotificationSettings::NotificationSettingCell;
using NotificationSettings::SettingItem;

namespace NotificationSettings {

std::optional<std::string> sectionTitle(int section) {
    switch (section) {
    case static_cast<int>(Section::system): return "系统通知";
    case static_cast<int>(Section::activity): return "活动通知";
    case static_cast<int>(Section::social): return "社交通知";
    default: return std::nullopt;
    }
}

} // namespace NotificationSettings

namespace {

std::vector<std::vector<SettingItem>> initialSettings() {
    return {
        {
            {"系统公告", "megaphone.fill", true, "产品更新、维护通知", "system_notification"},
            {"账户安全", "shield.fill", true, "登录异常、密码修改", "auth_notification"},
            {"订单物流", "shippingbox.fill", true, "订单状态、配送进度", "reward_notification"},
        },
        {
            {"活动提醒", "gift.fill", true, "限时活动、福利发放", "reward_notification"},
            {"赛事直播", "video.fill", true, "关注的赛事开始", "live_notification"},
            {"礼包领取", "bag.fill", true, "游戏礼包可以领取", "reward_notification"},
        },
        {
            {"新粉丝", "person.badge.plus", true, "有人关注了你", "follow_notification"},
            {"点赞评论", "heart.fill", true, "收到赞和评论", "like_notification"},
            {"私信消息", "envelope.fill", true, "收到新的私信", "private_message_notification"},
            {"@提及", "at", true, "有人@了你", "mention_notification"},
        },
    };
}

} // namespace

NotificationSettingsViewController::NotificationSettingsViewController()
    : tableView(std::make_shared<ui::TableView>(ui::TableViewStyle::InsetGrouped)),
      settings(initialSettings()),
      savedSettings(settings) {}

NotificationSettingsViewController::~NotificationSettingsViewController() = default;

std::string NotificationSettingsViewController::localKey(int section, int row) {
    return "notification_setting_" + std::to_string(section) + "_" + std::to_string(row);
}

void NotificationSettingsViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
    // The overlay covers the load. Until the back end's switches were read once, a failed load is
    // the failure page in the table's place, with its words and a retry: the switches are not
    // known, and none is shown as on or off. Shown again, the switches are read again quietly.
    errorView = std::make_shared<ErrorView>();
    PlaceholderStack::centreOver(*view(), *tableView, {errorView});
    load.attach(*this,
                {.reload = [this] { loadSettingsFromServer(); }, .hasContent = [this] { return serverStateKnown; }},
                {.errorView = errorView,
                 .content = {tableView},
                 .failureToast = false,
                 .errorSaysWhy = true,
                 .readAgainWhenShown = true});
    loadSettingsFromServer();
}

// ---- Layout ------------------------------------------------------------------------------------

void NotificationSettingsViewController::setupUI() {
    view()->setBackgroundColor(AppColors::background());
    setTitle("消息通知");
    setupTableView();
    setupNavigationBar();
}

void NotificationSettingsViewController::setupNavigationBar() {
    auto button = std::make_shared<ui::BarButtonItem>("全部开启", ui::BarButtonItem::Style::Plain,
                                                      whileAlive(*this, [this] { enableAll(); }));
    button->setTintColor(AppColors::primary());
    navigationItem().setRightBarButtonItem(button);
}

// The notice that all is on waits for the back end to have taken it.
void NotificationSettingsViewController::enableAll() {
    for (auto& section : settings)
        for (SettingItem& item : section) {
            item.isOn = true;
            changedKeys.insert(item.serverKey);
        }
    tableView->reloadData();
    allOnAsked = true;
    saveSettings();
}

void NotificationSettingsViewController::setupTableView() {
    tableView->setBackgroundColor(AppColors::background());
    auto self = std::static_pointer_cast<NotificationSettingsViewController>(shared_from_this());
    tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    tableView->registerClass<NotificationSettingCell>(NotificationSettingCell::reuseIdentifier);
    tableView->setRowHeight(ui::TableView::automaticDimension);
    view()->addSubview(tableView);
    tableView->snp().makeConstraints([](ui::ConstraintMaker& make) { make.edges.equalToSuperview(); });
}

// ---- Back end and device copy ------------------------------------------------------------------

// A read that answers while the user's changes are on their way (or waiting to go) is older than
// them: the switches keep the user's state. A failed read shows the failure page until the back
// end's switches were read once; the device's copy is no word of the back end's, and none of the
// switches takes it.
void NotificationSettingsViewController::loadSettingsFromServer() {
    NetworkService::getNotificationSettings(
        load.read(ScreenReads::pageChannel, [this](std::map<std::string, int64_t> values) {
            serverStateKnown = true;
            if (saving || saveQueued || !changedKeys.empty()) return;
            for (auto& section : settings)
                for (SettingItem& item : section)
                    if (auto found = values.find(item.serverKey); found != values.end()) item.isOn = found->second == 1;
            savedSettings = settings;
            tableView->reloadData();
        }));
}

void NotificationSettingsViewController::saveSettings() {
    // One save at a time: a change while one is out is sent after it, with the state as it is then,
    // so that the last change is what the back end keeps.
    if (saving) {
        saveQueued = true;
        return;
    }
    saving = true;
    // With the back end's switches read, the whole state goes; without them, only the switches the
    // user changed, so that the device's guesses never overwrite what the back end holds.
    std::map<std::string, int64_t> values;
    for (const auto& section : settings)
        for (const SettingItem& item : section)
            if (serverStateKnown || changedKeys.contains(item.serverKey)) values[item.serverKey] = item.isOn ? 1 : 0;
    changedKeys.clear();
    const char* savedMessage = std::exchange(allOnAsked, false) ? "已开启全部通知" : "设置已保存";
    // The save's answer outranks a read still out, which was made before it.
    NetworkService::updateNotificationSettings(
        std::move(values), load.write([this, sent = settings, savedMessage](Result<bool> result) {
            saving = false;
            if (result) savedSettings = sent;
            if (saveQueued) {
                saveQueued = false;
                saveSettings();
                return;
            }
            if (result) {
                Toast::showSuccess(savedMessage, *view());
                return;
            }
            // The switches show what the back end holds, and so does the device copy.
            settings = savedSettings;
            tableView->reloadData();
            writeLocalCopy();
            Toast::showError(messageAfter("设置保存失败: ", result.error()), *view());
        }));
}

void NotificationSettingsViewController::writeLocalCopy() const {
    core::UserDefaults& defaults = core::UserDefaults::standard();
    for (std::size_t section = 0; section < settings.size(); ++section)
        for (std::size_t row = 0; row < settings[section].size(); ++row)
            defaults.setBool(localKey(static_cast<int>(section), static_cast<int>(row)), settings[section][row].isOn);
    defaults.synchronize();
}

void NotificationSettingsViewController::switchChanged(ui::IndexPath indexPath, bool isOn) {
    const auto section = static_cast<std::size_t>(indexPath.section);
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (section >= settings.size() || row >= settings[section].size()) return;
    // Rows bound to one server key are one switch to the back end: they move together.
    const std::string key = settings[section][row].serverKey;
    int rowsWithKey = 0;
    for (auto& rows : settings)
        for (SettingItem& item : rows)
            if (item.serverKey == key) {
                item.isOn = isOn;
                ++rowsWithKey;
            }
    if (rowsWithKey > 1) tableView->reloadData();
    changedKeys.insert(key);
    saveSettings();
}

// ---- Table -------------------------------------------------------------------------------------

int NotificationSettingsViewController::numberOfSections(ui::TableView&) { return static_cast<int>(settings.size()); }

int NotificationSettingsViewController::numberOfRowsInSection(ui::TableView&, int section) {
    if (section < 0 || static_cast<std::size_t>(section) >= settings.size()) return 0;
    return static_cast<int>(settings[static_cast<std::size_t>(section)].size());
}

std::optional<std::string> NotificationSettingsViewController::titleForHeaderInSection(ui::TableView&, int section) {
    return NotificationSettings::sectionTitle(section);
}

std::shared_ptr<ui::TableViewCell> NotificationSettingsViewController::cellForRowAt(ui::TableView& table,
                                                                                    ui::IndexPath indexPath) {
    auto cell = std::static_pointer_cast<NotificationSettingCell>(
        table.dequeueReusableCell(NotificationSettingCell::reuseIdentifier, indexPath));
    if (indexPath.row < 0 || indexPath.row >= numberOfRowsInSection(table, indexPath.section)) return cell;
    cell->configure(settings[static_cast<std::size_t>(indexPath.section)][static_cast<std::size_t>(indexPath.row)]);
    cell->onSwitchChanged = whileAlive(*this, [this, indexPath](bool isOn) { switchChanged(indexPath, isOn); });
    return cell;
}

void NotificationSettingsViewController::didSelectRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    table.deselectRow(indexPath, true);
}
