#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

namespace PrivacySettings {

// One option: a switch, or, with a detail text, a row leading on instead of a switch.
struct SettingItem {
    SettingItem(std::string title, std::string icon, bool isOn, std::optional<std::string> detail = std::nullopt)
        : title(std::move(title)),
          icon(std::move(icon)),
          isOn(isOn),
          detail(std::move(detail)) {}

    std::string title;
    std::string icon;
    bool isOn = false;
    std::optional<std::string> detail;
};

enum class Section { profile = 0, interaction = 1, security = 2 };
inline constexpr int sectionCount = 3;

// "个人资料可见性", "互动设置", "安全与隐私"; nothing for a number outside the three.
std::optional<std::string> sectionTitle(int section);

} // namespace PrivacySettings

// "隐私设置": eleven options in three sections. The switches are kept on the device (the user
// defaults), never sent; each change is confirmed with a toast, and every opening shows what the
// user chose.
class PrivacySettingsViewController : public ui::ViewController,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate {
public:
    PrivacySettingsViewController();
    ~PrivacySettingsViewController() override;

    void viewDidLoad() override;

    int numberOfSections(ui::TableView& tableView) override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::optional<std::string> titleForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void didSelectRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    void setupUI();
    void setupTableView();
    void saveSettings(ui::IndexPath indexPath);
    const PrivacySettings::SettingItem* item(ui::IndexPath indexPath) const;

    std::shared_ptr<ui::TableView> tableView;
    std::vector<std::vector<PrivacySettings::SettingItem>> settings;
};
