#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Keychain.h"

namespace core {

// Where keychain items are kept. Arguments are already checked by Keychain: the service is
// never empty; an absent account means every item of the service.
class KeychainBackend {
public:
    virtual ~KeychainBackend() = default;
    virtual KeychainStatus add(const std::string& service, const std::string& account, const std::string& value,
                               KeychainAccessibility accessible) = 0;
    virtual KeychainStatus update(const std::string& service, const std::optional<std::string>& account,
                                  const std::string& value) = 0;
    virtual std::expected<std::string, KeychainStatus> copy(const std::string& service,
                                                            const std::optional<std::string>& account) = 0;
    virtual KeychainStatus remove(const std::string& service, const std::optional<std::string>& account) = 0;
    // One change after the other; a store that can do better overrides it.
    virtual KeychainStatus apply(const std::string& service, const std::vector<KeychainChange>& changes) {
        for (const KeychainChange& change : changes) {
            KeychainStatus status = KeychainStatus::success;
            if (!change.value) {
                status = remove(service, change.account);
                if (status == KeychainStatus::itemNotFound) status = KeychainStatus::success;
            } else {
                status = update(service, change.account, *change.value);
                if (status == KeychainStatus::itemNotFound) status = add(service, change.account, *change.value, change.accessible);
            }
            if (status != KeychainStatus::success) return status;
        }
        return KeychainStatus::success;
    }
};

} // namespace core
