#pragma once

#include "Models/UpdateInfo.h"
#include "Services/NetworkService.h"

// The app's own releases.
namespace NetworkService {

// The latest release of the app for this platform.
void getLatestVersion(Completion<UpdateInfo> completion);

} // namespace NetworkService
