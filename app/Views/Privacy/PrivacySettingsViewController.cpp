/*
 * Runs the privacy settings screen from an in-memory table of sections and rows that is loaded
 * once and written through on each switch change. The constructor overlays the stored values on
 * the built-in defaults, and the table view methods then read only that copy. When a cell reports
 * a flipped switch, the copy is updated first and saveSettings then writes that one value to user
 * defaults. Section and row numbers link the items, their storage keys and the device-management
 * row, so these must keep the same order.
 */
#include "Views/Privacy/PrivacySettingsViewController.h"

#include "Constants/AppColors.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Privacy/PrivacySettingCell.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/layout/ConstraintMaker.h"

using PrivacySettings::PrivacySettingCell;
using PrivacySettings::SettingItem;

namespace PrivacySettings {

// Takes a plain int because the table asks by number; a number that matches no section gets no
// title.
std::optional<std::string> sectionTitle(int section) {
    switch (section) {
    case static_cast<int>(Section::profile): return "个人资料可见性";
    case static_cast<int>(Section::interaction): return "互动设置";
    case static_cast<int>(Section::security): return "安全与隐私";
    default: return std::nullopt;
    }
}

} // namespace PrivacySettings

namespace {

// Row 2 is the third entry of the security section in initialSettings. Inserting a row above it
// means changing this number as well.
constexpr ui::IndexPath deviceManagementRow{static_cast<int>(PrivacySettings::Section::security), 2};

// The user-defaults key each switch is kept under, by section and row; the device-management row
// has no switch and no key.
const std::vector<std::vector<const char*>>& storageKeys() {
    // Each position here must match the same position in initialSettings: section 0, row 1 is
    // "privacy_phone_visible" and belongs to "手机号可见". Reordering one list alone would attach saved
    // values to the wrong switches.
    static const std::vector<std::vector<const char*>> keys = {
        {"privacy_profile_visible", "privacy_phone_visible", "privacy_email_visible", "privacy_location_visible"},
        {"privacy_allow_messages", "privacy_allow_comments", "privacy_allow_mentions", "privacy_allow_follows"},
        {"privacy_login_protection", "privacy_remote_login_alert", nullptr},
    };
    return keys;
}

// Returns null both for a position outside the table and for a row that has no key, so callers
// need a single check. Negative values are tested before the cast to std::size_t, which would turn
// them into huge indices.
const char* storageKey(ui::IndexPath indexPath) {
    const auto& keys = storageKeys();
    if (indexPath.section < 0 || static_cast<std::size_t>(indexPath.section) >= keys.size()) return nullptr;
    const auto& rows = keys[static_cast<std::size_t>(indexPath.section)];
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= rows.size()) return nullptr;
    return rows[static_cast<std::size_t>(indexPath.row)];
}

// The defaults, with every switch the user has turned kept as it was turned.
std::vector<std::vector<SettingItem>> storedSettings(std::vector<std::vector<SettingItem>> settings) {
    // A stored value wins even when it is false; the default stays only where nothing is stored.
    // With no entry for "privacy_allow_messages", for example, that switch starts on.
    const core::UserDefaults& defaults = core::UserDefaults::standard();
    for (std::size_t section = 0; section < settings.size(); ++section)
        for (std::size_t row = 0; row < settings[section].size(); ++row)
            if (const char* key = storageKey({static_cast<int>(section), static_cast<int>(row)}))
                settings[section][row].isOn = defaults.boolValue(key).value_or(settings[section][row].isOn);
    return settings;
}

// The state given here is what a user sees before changing a switch. A fourth value is the detail
// text, which makes the cell show that text in place of a switch, so the false in the
// device-management row is never displayed.
std::vector<std::vector<SettingItem>> initialSettings() {
    return {
        {
            {"个人资料可见", "person.fill", true},
            {"手机号可见", "phone.fill", false},
            {"邮箱可见", "envelope.fill", false},
            {"位置可见", "location.fill", false},
        },
        {
            {"允许私信", "message.fill", true},
            {"允许评论", "bubble.left.fill", true},
            {"允许@提及", "at", true},
            {"允许关注", "person.badge.plus", true},
        },
        {
            {"登录保护", "shield.fill", true},
            {"异地登录提醒", "exclamationmark.shield.fill", true},
            {"设备管理", "desktopcomputer", false, "查看 >"},
        },
    };
}

} // namespace

PrivacySettingsViewController::PrivacySettingsViewController()
    : tableView(std::make_shared<ui::TableView>(ui::TableViewStyle::InsetGrouped)),
      settings(storedSettings(initialSettings())) {}

PrivacySettingsViewController::~PrivacySettingsViewController() = default;

void PrivacySettingsViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
}

void PrivacySettingsViewController::setupUI() {
    view()->setBackgroundColor(AppColors::background());
    setTitle("隐私设置");
    setupTableView();
}

// Called from viewDidLoad and not from the constructor, because shared_from_this needs a
// shared_ptr that already owns the controller.
void PrivacySettingsViewController::setupTableView() {
    tableView->setBackgroundColor(AppColors::background());
    auto self = std::static_pointer_cast<PrivacySettingsViewController>(shared_from_this());
    // The controller owns the table, so the table gets weak references back; shared ones handed
    // over here could form a cycle that keeps both alive.
    tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    // The class must be registered before the first dequeue, and it is what makes the static cast
    // in cellForRowAt valid.
    tableView->registerClass<PrivacySettingCell>(PrivacySettingCell::reuseIdentifier);
    view()->addSubview(tableView);
    tableView->snp().makeConstraints([](ui::ConstraintMaker& make) { make.edges.equalToSuperview(); });
}

// The states are kept on this device, as the language choice is; nothing is sent.
void PrivacySettingsViewController::saveSettings(ui::IndexPath indexPath) {
    // Reads the new state from the in-memory settings, so the caller has to update them before
    // calling. A position without an item or a key writes nothing.
    const SettingItem* changed = item(indexPath);
    if (const char* key = storageKey(indexPath); changed && key)
        core::UserDefaults::standard().setBool(key, changed->isOn);
    Toast::showSuccess("设置已保存", *view());
}

// Looks a row up with bounds checks and returns null when there is none. The pointer refers into
// settings, so it must not be kept across a change to the number of sections or rows.
const SettingItem* PrivacySettingsViewController::item(ui::IndexPath indexPath) const {
    if (indexPath.section < 0 || static_cast<std::size_t>(indexPath.section) >= settings.size()) return nullptr;
    const auto& rows = settings[static_cast<std::size_t>(indexPath.section)];
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= rows.size()) return nullptr;
    return &rows[static_cast<std::size_t>(indexPath.row)];
}

// ---- Table -------------------------------------------------------------------------------------

int PrivacySettingsViewController::numberOfSections(ui::TableView&) { return PrivacySettings::sectionCount; }

// A section number beyond the loaded settings counts as having no rows.
int PrivacySettingsViewController::numberOfRowsInSection(ui::TableView&, int section) {
    if (section < 0 || static_cast<std::size_t>(section) >= settings.size()) return 0;
    return static_cast<int>(settings[static_cast<std::size_t>(section)].size());
}

std::optional<std::string> PrivacySettingsViewController::titleForHeaderInSection(ui::TableView&, int section) {
    return PrivacySettings::sectionTitle(section);
}

std::shared_ptr<ui::TableViewCell> PrivacySettingsViewController::cellForRowAt(ui::TableView& table,
                                                                               ui::IndexPath indexPath) {
    auto cell = std::static_pointer_cast<PrivacySettingCell>(
        table.dequeueReusableCell(PrivacySettingCell::reuseIdentifier, indexPath));
    // With no item at this position, the cell is returned as it was dequeued.
    const SettingItem* shown = item(indexPath);
    if (!shown) return cell;
    cell->configure(*shown);
    // A reused cell takes the callback of the row it now shows.
    cell->onSwitchChanged = whileAlive(*this, [this, indexPath](bool isOn) {
        // The lookup is repeated when the switch is flipped, since the direct indexing that
        // follows has no bounds checks of its own.
        if (!item(indexPath)) return;
        settings[static_cast<std::size_t>(indexPath.section)][static_cast<std::size_t>(indexPath.row)].isOn = isOn;
        saveSettings(indexPath);
    });
    return cell;
}

void PrivacySettingsViewController::didSelectRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    // Clears the selection for every tapped row. Only the device-management row goes on to
    // respond, with an info toast; the others are changed through their switches.
    table.deselectRow(indexPath, true);
    if (indexPath == deviceManagementRow) Toast::showInfo("设备管理", *view());
}
