/*
 * Asks the back end for the latest release, with the platform fixed to "ios", and delivers what
 * readUpdateInfo makes of the reply.
 */
#include "Services/Endpoints/AppUpdateEndpoints.h"

#include <utility>

namespace NetworkService {

void getLatestVersion(Completion<UpdateInfo> completion) {
    request<UpdateInfo>("/app/versions/latest", "GET", Params{{"platform", "ios"}}, readUpdateInfo,
                        std::move(completion));
}

} // namespace NetworkService
