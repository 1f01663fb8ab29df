#pragma once

#include "platform/core/KeychainBackend.h"

namespace core {

// Keychain items in the desktop's Secret Service (through libsecret), in the default collection,
// with the attributes "service" and "account". Values are stored as bytes.
class SecretServiceKeychainBackend final : public KeychainBackend {
public:
    // Whether a session bus is configured and a Secret Service answers on it.
    static bool isAvailable();

    KeychainStatus add(const std::string& service, const std::string& account, const std::string& value,
                       KeychainAccessibility accessible) override;
    KeychainStatus update(const std::string& service, const std::optional<std::string>& account,
                          const std::string& value) override;
    std::expected<std::string, KeychainStatus> copy(const std::string& service,
                                                    const std::optional<std::string>& account) override;
    KeychainStatus remove(const std::string& service, const std::optional<std::string>& account) override;
};

} // namespace core
