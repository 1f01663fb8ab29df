#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "Models/QRLoginModels.h"
#include "Services/NetworkService.h"

// Confirming a desktop-client sign-in from a scanned QR code, the user's notification settings
// and the registration of this device's push token.
namespace NetworkService {

void confirmQrCode(std::string qrToken, Completion<QrCodeConfirmResponse> completion);
// Setting names are the server's; values are integers both ways.
void getNotificationSettings(Completion<std::map<std::string, int64_t>> completion);
// The settings map is the whole body, keys as given.
void updateNotificationSettings(std::map<std::string, int64_t> settings, Completion<bool> completion);
// Sends the token, device id, platform, channel and the installed version.
// The outcome is dropped: a failed registration shows and stores nothing.
void pushRegister(std::string token, std::string deviceId, std::string platform = "ios", std::string channel = "apns");

} // namespace NetworkService
