/*
 * Runs one version request at a time and passes its reply on only when that release is newer than
 * the installed one.
 */
#include "ViewModels/UpdateCheckViewModel.h"

#include <utility>

#include "Constants/AppConstants.h"
#include "Services/Endpoints/AppUpdateEndpoints.h"

UpdateCheckViewModel::UpdateCheckViewModel(std::string installedVersion)
    : installedVersion_(std::move(installedVersion)) {}

UpdateCheckViewModel::UpdateCheckViewModel() : UpdateCheckViewModel(AppConstants::installedVersion()) {}

void UpdateCheckViewModel::check() {
    if (checking_) return;
    checking_ = true;
    NetworkService::getLatestVersion([self = shared_from_this()](Result<UpdateInfo> result) {
        // Cleared before the callback runs, so that onUpdateAvailable can itself start another
        // check.
        self->checking_ = false;
        if (!result || !result->isNewerThan(self->installedVersion_) || !self->onUpdateAvailable) return;
        self->onUpdateAvailable(*result);
    });
}
