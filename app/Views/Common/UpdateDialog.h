#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Models/UpdateInfo.h"
#include "platform/ui/controllers/ViewController.h"

namespace ui {
class Button;
class Label;
} // namespace ui

// The new-version dialog and the check that puts it up: a dimmed backdrop with a card showing the
// new version and its release notes, a button that opens the download link and, unless the update
// is forced, one that postpones it. Nothing is stored: every start of the app checks again.
class UpdateDialog : public ui::ViewController {
public:
    using UpdateInfo = ::UpdateInfo;

    // Asks the back end for the latest release and, when it is newer than the installed version,
    // presents the dialog over `presenter` (held until the reply has been handled). Failures and
    // versions that are not newer end silently.
    static void presentIfNeeded(std::shared_ptr<ui::ViewController> presenter);

    // The download link as an absolute address: links starting with an http or https scheme
    // (in any letter case) stay as they are; others are taken relative to the API host, the base
    // server's root (Utils/ServerRoot.h).
    static std::string absoluteURL(const std::string& link);

    UpdateDialog();
    ~UpdateDialog() override;

    void viewDidLoad() override;

private:
    void setupViews();
    void configure(const UpdateInfo& info);
    void updateTapped();
    void laterTapped();

    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> versionLabel;
    std::shared_ptr<ui::Label> descriptionLabel;
    std::shared_ptr<ui::Button> updateButton;
    std::shared_ptr<ui::Button> laterButton;
    std::optional<UpdateInfo> updateInfo;
};
