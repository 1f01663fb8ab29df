#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Models/UpdateInfo.h"

// The check for a newer release of the app: asks the back end once per check() and reports a
// release newer than the installed version through onUpdateAvailable, on the main queue in the
// turn the reply arrives. Failures and releases that are not newer end silently. A running check
// keeps its view model until the reply has been handled.
class UpdateCheckViewModel : public std::enable_shared_from_this<UpdateCheckViewModel> {
public:
    explicit UpdateCheckViewModel(std::string installedVersion);
    UpdateCheckViewModel();

    std::function<void(const UpdateInfo& release)> onUpdateAvailable;

    // A second call while a check runs does nothing.
    void check();
    bool isChecking() const { return checking_; }

private:
    std::string installedVersion_;
    bool checking_ = false;
};
