/*
 * Builds the requests that concern the user's device: confirming a scanned code, reading and
 * writing notification settings, and registering for push. Settings travel as a name-to-integer
 * map in both directions, so new names need no change here. Registration adds the installed
 * version itself and takes no completion, unlike the other calls.
 */
#include "Services/Endpoints/DeviceEndpoints.h"

#include <utility>

#include "Constants/AppConstants.h"

namespace NetworkService {

void confirmQrCode(std::string qrToken, Completion<QrCodeConfirmResponse> completion) {
    request<QrCodeConfirmResponse>("/cs/qrcode/confirm", "POST", Params{{"qr_token", std::move(qrToken)}},
                                   readQrCodeConfirmResponse, std::move(completion));
}

// No reader is passed, as the reply is a plain map rather than a model record; the result type
// alone selects the decoding.
void getNotificationSettings(Completion<std::map<std::string, int64_t>> completion) {
    request<std::map<std::string, int64_t>>("/notification/settings", "GET", std::nullopt, std::move(completion));
}

void updateNotificationSettings(std::map<std::string, int64_t> settings, Completion<bool> completion) {
    // An empty map still sends an empty parameter list, not std::nullopt. Entries follow the map's
    // key order.
    Params params;
    for (const auto& [name, value] : settings) params.emplace_back(name, value);
    requestSimple("/notification/settings", "PUT", std::move(params), std::move(completion));
}

void pushRegister(std::string token, std::string deviceId, std::string platform, std::string channel) {
    std::string appVersion = AppConstants::installedVersion();
    // The request needs a completion, so an empty one is supplied.
    requestSimple("/push/register", "POST",
                  Params{{"token", std::move(token)},
                         {"device_id", std::move(deviceId)},
                         {"platform", std::move(platform)},
                         {"channel", std::move(channel)},
                         {"app_version", std::move(appVersion)}},
                  [](Result<bool>) {});
}

} // namespace NetworkService
