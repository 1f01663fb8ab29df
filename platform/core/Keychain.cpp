/*
 * Checks the arguments of each keychain operation, then hands it to a backend that does the
 * storing. A keychain built with a backend keeps to it; the shared one holds none and chooses
 * again at each call, between a file store and the Secret Service.
 */
#include "platform/core/Keychain.h"

#include <cstdlib>

#include "platform/core/FileKeychainBackend.h"
#include "platform/core/FileLocations.h"
#include "platform/core/SecretServiceKeychainBackend.h"

namespace core {

namespace {

constexpr const char* storeFileName = "keychain.json";

// Only an absolute path counts: an empty or relative ORV_HOME is treated as if it were not set.
bool sandboxed() {
    const char* home = std::getenv("ORV_HOME");
    return home && home[0] == '/';
}

std::shared_ptr<KeychainBackend> secretServiceIfAvailable() {
    // The static keeps the first answer, even a null one, so a service that starts later is not
    // noticed until the process restarts.
    static const std::shared_ptr<KeychainBackend> backend =
        SecretServiceKeychainBackend::isAvailable() ? std::make_shared<SecretServiceKeychainBackend>() : nullptr;
    return backend;
}

} // namespace

Keychain& Keychain::shared() {
    static Keychain instance(nullptr);
    return instance;
}

std::unique_ptr<Keychain> Keychain::withFile(std::filesystem::path file) {
    return std::make_unique<Keychain>(std::make_shared<FileKeychainBackend>(std::move(file)));
}

Keychain::Keychain(std::shared_ptr<KeychainBackend> backend) : backend_(std::move(backend)) {}

Keychain::~Keychain() = default;

std::shared_ptr<KeychainBackend> Keychain::backend() const {
    if (backend_) return backend_;
    if (!sandboxed()) {
        if (auto secretService = secretServiceIfAvailable()) return secretService;
    }
    // A new backend object is made for each such call, so nothing held in the object itself
    // carries over to the next one.
    return std::make_shared<FileKeychainBackend>(FileLocations::appDataDirectory() / storeFileName);
}

KeychainStatus Keychain::add(const KeychainQuery& item) {
    // Only a missing value is refused; an empty string passes. A missing account is stored under
    // the empty name, whereas in a query it matches every account.
    if (item.service.empty() || !item.value) return KeychainStatus::param;
    return backend()->add(item.service, item.account.value_or(std::string()), *item.value, item.accessible);
}

KeychainStatus Keychain::update(const KeychainQuery& query, const std::string& newValue) {
    if (query.service.empty()) return KeychainStatus::param;
    return backend()->update(query.service, query.account, newValue);
}

std::expected<std::string, KeychainStatus> Keychain::copyMatching(const KeychainQuery& query) {
    if (query.service.empty()) return std::unexpected(KeychainStatus::param);
    return backend()->copy(query.service, query.account);
}

KeychainStatus Keychain::deleteItems(const KeychainQuery& query) {
    if (query.service.empty()) return KeychainStatus::param;
    return backend()->remove(query.service, query.account);
}

KeychainStatus Keychain::apply(const std::string& service, const std::vector<KeychainChange>& changes) {
    if (service.empty()) return KeychainStatus::param;
    return backend()->apply(service, changes);
}

} // namespace core
