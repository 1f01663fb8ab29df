#pragma once

#include <nlohmann/json_fwd.hpp>

#include <filesystem>

#include "platform/core/KeychainBackend.h"

namespace core {

// Keychain items in one JSON file readable by its owner alone (mode 0600). Every operation reads
// the file afresh, so several instances on one file agree; changes are written atomically. A file
// found with wider permissions is narrowed to 0600 before it is read; a damaged file is moved
// aside as "<file>.corrupt" (keeping its mode) and the store starts empty.
class FileKeychainBackend final : public KeychainBackend {
public:
    explicit FileKeychainBackend(std::filesystem::path file);

    KeychainStatus add(const std::string& service, const std::string& account, const std::string& value,
                       KeychainAccessibility accessible) override;
    KeychainStatus update(const std::string& service, const std::optional<std::string>& account,
                          const std::string& value) override;
    std::expected<std::string, KeychainStatus> copy(const std::string& service,
                                                    const std::optional<std::string>& account) override;
    KeychainStatus remove(const std::string& service, const std::optional<std::string>& account) override;
    // Every change in one atomic rewrite of the file.
    KeychainStatus apply(const std::string& service, const std::vector<KeychainChange>& changes) override;

private:
    std::expected<nlohmann::json, KeychainStatus> readItems() const;
    KeychainStatus writeItems(const nlohmann::json& items) const;

    std::filesystem::path file_;
};

} // namespace core
