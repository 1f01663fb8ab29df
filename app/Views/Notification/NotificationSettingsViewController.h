#pragma once

#include <array>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Views/Common/LoadBinding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

namespace NotificationSettings {

// One switch, bound to a member of the back end's settings object ("serverKey": 1 on, 0 off).
struct SettingItem {
    std::string title;
    std::string icon;
    bool isOn = true;
    std::optional<std::string> subtitle;
    std::string serverKey;
};

enum class Section { system = 0, activity = 1, social = 2 };

// "系统通知", "活动通知", "社交通知"; nothing for a number outside the three.
std::optional<std::string> sectionTitle(int section);

} // namespace NotificationSettings

// Ten notification switches in three sections, loaded from the back end when the screen opens and
// sent back after every change, one save at a time: changes made while a save is out are sent
// together after it. Once the back end's switches are read, the whole state goes; after a failed
// load, only the switches the user changed. A save's success is said once the back end took it; a
// failed save is shown and the switches go back to what the back end holds. The device keeps its
// own copy of that, written when a save fails and read when a load fails. Rows that share a server
// key move together, so what shows is what is sent. Shown again, the switches are read again
// quietly; a read older than the user's change never turns a switch back.
class NotificationSettingsViewController : public ui::ViewController,
                                           public ui::TableViewDataSource,
                                           public ui::TableViewDelegate {
public:
    NotificationSettingsViewController();
    ~NotificationSettingsViewController() override;

    void viewDidLoad() override;

    int numberOfSections(ui::TableView& tableView) override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::optional<std::string> titleForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void didSelectRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

    // The device copy's key of one row: "notification_setting_<section>_<row>".
    static std::string localKey(int section, int row);

private:
    void setupUI();
    void setupNavigationBar();
    void enableAll();
    void setupTableView();
    void loadSettingsFromServer();
    void saveSettings();
    void switchChanged(ui::IndexPath indexPath, bool isOn);
    void writeLocalCopy() const;
    void readLocalCopy();

    std::shared_ptr<ui::TableView> tableView;
    LoadBinding load;
    std::vector<std::vector<NotificationSettings::SettingItem>> settings;
    // The switches as the back end holds them, as far as this screen knows: the load's (or the
    // device copy's after a failed load), then each state a save stored.
    std::vector<std::vector<NotificationSettings::SettingItem>> savedSettings;
    bool saving = false;
    // A change came while a save was out.
    bool saveQueued = false;
    // The load read the back end's switches (a failed one leaves them not known).
    bool serverStateKnown = false;
    // The server keys the user changed since the last save went out.
    std::set<std::string> changedKeys;
    // "全部开启" was tapped since the last save went out: that save's success says so.
    bool allOnAsked = false;
};
