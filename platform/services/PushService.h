#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace ui {
class Application;
}

namespace services {

// The stand-in for the push-notification service and the notification permission prompt.
//
// The prompt has no screen here: the answer comes from the user-defaults key
// notificationsAllowedKey (absent means allowed), so a user or a test can deny it. The device
// token is 32 random bytes made once and kept in the app-data folder (mode 0600), so the back end
// sees the same token on every start.
class PushService {
public:
    // User-defaults key of the permission answer (a flag).
    static constexpr const char* notificationsAllowedKey = "PushNotificationsAllowed";
    // The token file's name in the app-data folder.
    static constexpr const char* tokenFileName = "push-device-token";
    static constexpr std::size_t tokenSize = 32;

    // Authorisation options (bit flags).
    enum Options : unsigned { Badge = 1u << 0, Sound = 1u << 1, Alert = 1u << 2 };

    static PushService& shared();

    // Answers on the main queue: granted, and an error text (empty when none).
    using AuthorizationCompletion = std::function<void(bool granted, const std::string& error)>;
    void requestAuthorization(unsigned options, AuthorizationCompletion completion);

    // The device token, made and stored on first use; an error text when it cannot be kept.
    std::expected<std::vector<std::uint8_t>, std::string> deviceToken() const;
    // Delivers the token (or the error) on the main queue.
    using RegistrationCompletion = std::function<void(std::expected<std::vector<std::uint8_t>, std::string>)>;
    void registerDevice(RegistrationCompletion completion);

    // Makes the shared application register through this service.
    static void install(ui::Application& application);

    static std::filesystem::path tokenFile();

private:
    PushService() = default;
};

} // namespace services
