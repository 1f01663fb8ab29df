#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/drawing/Color.h"
#include "platform/ui/lists/TableView.h"

class SettingsViewController;

namespace Settings {

// One row of the settings list: its symbol, title and icon tint, and the screen's own method a
// tap runs, for the rows that run one.
struct SettingsItem {
    using Action = void (SettingsViewController::*)();

    SettingsItem(std::string icon, std::string title, ui::Color color, Action action = nullptr)
        : icon(std::move(icon)),
          title(std::move(title)),
          color(std::move(color)),
          action(action) {}

    std::string icon;
    std::string title;
    ui::Color color;
    Action action = nullptr;
};

} // namespace Settings

// "设置": seven rows. The first five open account security, privacy, About, theme and language and
// the feedback form; the last two ask before applying for account deletion or signing out. Both
// account actions end the session on this device only and make the sign-in stack the window's
// root; neither sends a request.
class SettingsViewController : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    // Between the deletion's toast and the sign-in screen.
    static constexpr double accountDeletionDelay = 1.5;

    SettingsViewController();
    ~SettingsViewController() override;

    void viewDidLoad() override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void didSelectRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    void setupUI();
    void handleLogout();
    void handleDeleteAccount();
    void submitAccountDeletion();
    void push(std::shared_ptr<ui::ViewController> screen);
    // The first window's root becomes a new sign-in stack, without a transition.
    static void showSignIn();

    std::shared_ptr<ui::TableView> tableView;
    const std::vector<Settings::SettingsItem> settingsItems;
};
