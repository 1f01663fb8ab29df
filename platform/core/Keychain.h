#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {

// Status codes of keychain operations, with the platform's values.
enum class KeychainStatus : int32_t {
    success = 0,
    unimplemented = -4,
    param = -50,
    allocate = -108,
    notAvailable = -25291,
    duplicateItem = -25299,
    itemNotFound = -25300,
    interactionNotAllowed = -25308,
    decode = -26275,
    io = -36,
};

// The signed number of a status, as logs show it ("-25299").
constexpr int32_t statusCode(KeychainStatus status) { return static_cast<int32_t>(status); }

// When an item may be read. Kept with the item for callers that set it; this platform has no
// lock screen, so every class reads the same.
enum class KeychainAccessibility { unspecified, afterFirstUnlockThisDeviceOnly, afterFirstUnlock, whenUnlocked };

// A generic-password query or item. An item is identified by service and account; a query
// without an account matches every item of the service. `value` and `accessible` in a query are
// carried along but never narrow a match, so a delete given the full item removes the stored
// item of that account whatever its value.
struct KeychainQuery {
    std::string service;
    std::optional<std::string> account;
    std::optional<std::string> value; // bytes
    KeychainAccessibility accessible = KeychainAccessibility::unspecified;
};

// One item's new state in a batch of changes: the value to store under the account (updating the
// item or adding it), or nullopt to delete the item.
struct KeychainChange {
    std::string account;
    std::optional<std::string> value; // bytes
    KeychainAccessibility accessible = KeychainAccessibility::unspecified;
};

class KeychainBackend;

// Generic-password items in the manner of the platform keychain: add, update, copyMatching and
// deleteItems with the platform's statuses. Safe to use from any thread.
//
// shared() picks its store at every call:
//   - ORV_HOME set (tests, sandboxes): the file store in FileLocations::appDataDirectory();
//   - otherwise the Secret Service over D-Bus when DBUS_SESSION_BUS_ADDRESS is set and a service
//     answers (probed once per process);
//   - otherwise the file store.
// The file store ("keychain.json") is created with mode 0600 and rewritten atomically through a
// temporary file that is 0600 from its creation, so no other user can read it at any moment.
class Keychain {
public:
    static Keychain& shared();
    // A keychain on the file store at `file` (tests).
    static std::unique_ptr<Keychain> withFile(std::filesystem::path file);

    explicit Keychain(std::shared_ptr<KeychainBackend> backend);
    ~Keychain();

    // duplicateItem when the service and account already hold an item; param when the service
    // or the value is missing.
    KeychainStatus add(const KeychainQuery& item);
    // Sets the value of every matching item; itemNotFound when none matches.
    KeychainStatus update(const KeychainQuery& query, const std::string& newValue);
    // The value of the first matching item; itemNotFound when none matches.
    std::expected<std::string, KeychainStatus> copyMatching(const KeychainQuery& query);
    // Deletes every matching item; itemNotFound when none matched.
    KeychainStatus deleteItems(const KeychainQuery& query);
    // Applies the changes to items of `service` together: the file store makes them in one atomic
    // rewrite, so a crash leaves all of them or none; the Secret Service, which has no
    // transactions, makes them one by one in the order given. Deleting a missing item is no error.
    KeychainStatus apply(const std::string& service, const std::vector<KeychainChange>& changes);

private:
    std::shared_ptr<KeychainBackend> backend() const;

    std::shared_ptr<KeychainBackend> backend_; // null for shared(), which picks per call
};

} // namespace core
