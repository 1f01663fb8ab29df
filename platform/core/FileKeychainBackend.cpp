/*
 * Stores keychain items as a JSON array inside one private file. Each public operation takes the
 * process-wide lock, reads the whole array, works on it in memory and, if it changes anything,
 * writes the whole file back. Values are kept as Base64 text, and failures come back as a
 * KeychainStatus.
 */
#include "platform/core/FileKeychainBackend.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <mutex>

#include "platform/core/AtomicFile.h"
#include "platform/core/Base64.h"
#include "platform/core/Log.h"

namespace core {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// One lock for every file store in the process: read-modify-write cycles on the same file from
// several threads (or several instances) must not interleave.
std::mutex& storeMutex() {
    static std::mutex mutex;
    return mutex;
}

// A null result tells the callers to leave the "accessible" field out of the item.
const char* accessibilityName(KeychainAccessibility accessible) {
    switch (accessible) {
    case KeychainAccessibility::afterFirstUnlockThisDeviceOnly: return "afterFirstUnlockThisDeviceOnly";
    case KeychainAccessibility::afterFirstUnlock: return "afterFirstUnlock";
    case KeychainAccessibility::whenUnlocked: return "whenUnlocked";
    case KeychainAccessibility::unspecified: break;
    }
    return nullptr;
}

// Without an account, every item of the service matches. Items whose service is missing or not a
// string never match, so malformed entries are passed over and kept.
bool matches(const json& item, const std::string& service, const std::optional<std::string>& account) {
    const auto s = item.find("service");
    const auto a = item.find("account");
    if (s == item.end() || !s->is_string() || *s != service) return false;
    return !account || (a != item.end() && a->is_string() && *a == *account);
}

// Reads the file through a descriptor so that the mode check and the read see the same file.
std::expected<std::optional<std::string>, KeychainStatus> readPrivateFile(const fs::path& file) {
    // O_NOFOLLOW makes the open fail when the last path component is a symbolic link, which is
    // then reported as io.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        // A file that does not exist is a normal, empty store: the result is a success holding no
        // string, unlike an existing file of zero length, which gives an empty string.
        if (errno == ENOENT) return std::optional<std::string>{};
        return std::unexpected(KeychainStatus::io);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::unexpected(KeychainStatus::io);
    }
    // Any group or other permission bit triggers the tightening: for mode 0644, the mask 077
    // leaves 044, so the file is set to 0600.
    if ((info.st_mode & 077) != 0) ::fchmod(fd, 0600);
    std::string contents;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal has delivered nothing and is simply repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::unexpected(KeychainStatus::io);
        }
        if (n == 0) break;
        contents.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return std::optional<std::string>(std::move(contents));
}

} // namespace

FileKeychainBackend::FileKeychainBackend(fs::path file) : file_(std::move(file)) {}

// The caller must hold storeMutex(), since neither this nor writeItems() locks. An io error is
// passed on rather than treated as an empty store, because the next write would then replace items
// that could not be read.
std::expected<json, KeychainStatus> FileKeychainBackend::readItems() const {
    const auto contents = readPrivateFile(file_);
    if (!contents) return std::unexpected(contents.error());
    if (!*contents) return json::array();
    // With exceptions turned off, bad JSON gives a discarded value, which is not an object and so
    // falls through to the move aside below. An empty file takes the same path.
    json parsed = json::parse(**contents, nullptr, false);
    if (parsed.is_object() && parsed.contains("items") && parsed["items"].is_array()) return parsed["items"];
    systemLog("[Keychain] unreadable store moved aside: " + file_.string());
    AtomicFile::moveAside(file_);
    return json::array();
}

KeychainStatus FileKeychainBackend::writeItems(const json& items) const {
    std::error_code ec;
    fs::create_directories(file_.parent_path(), ec);
    const json document = {{"version", 1}, {"items", items}};
    // A true result from the write means failure. The replace handler substitutes invalid UTF-8 in
    // the strings, where the default handler would throw.
    if (AtomicFile::write(file_, document.dump(1, '\t', false, json::error_handler_t::replace), 0600)) {
        return KeychainStatus::io;
    }
    return KeychainStatus::success;
}

KeychainStatus FileKeychainBackend::add(const std::string& service, const std::string& account,
                                        const std::string& value, KeychainAccessibility accessible) {
    std::lock_guard lock(storeMutex());
    auto items = readItems();
    if (!items) return items.error();
    for (const json& item : *items) {
        // An existing item is never overwritten here; the file stays untouched and the caller has
        // to use update() or apply().
        if (matches(item, service, account)) return KeychainStatus::duplicateItem;
    }
    json item = {{"service", service}, {"account", account}, {"value", Base64::encode(value)}};
    if (const char* name = accessibilityName(accessible)) item["accessible"] = name;
    items->push_back(std::move(item));
    return writeItems(*items);
}

KeychainStatus FileKeychainBackend::update(const std::string& service, const std::optional<std::string>& account,
                                           const std::string& value) {
    std::lock_guard lock(storeMutex());
    auto items = readItems();
    if (!items) return items.error();
    bool found = false;
    for (json& item : *items) {
        if (!matches(item, service, account)) continue;
        // The loop goes on after a match, so an update without an account gives every item of the
        // service the same value. The other fields, "accessible" included, stay as they were.
        item["value"] = Base64::encode(value);
        found = true;
    }
    if (!found) return KeychainStatus::itemNotFound;
    return writeItems(*items);
}

std::expected<std::string, KeychainStatus> FileKeychainBackend::copy(const std::string& service,
                                                                     const std::optional<std::string>& account) {
    std::lock_guard lock(storeMutex());
    auto items = readItems();
    if (!items) return std::unexpected(items.error());
    for (const json& item : *items) {
        if (!matches(item, service, account)) continue;
        const auto value = item.find("value");
        // The first matching item decides the result: if its value is missing or malformed, the
        // search ends with decode instead of trying a later match.
        if (value == item.end() || !value->is_string()) return std::unexpected(KeychainStatus::decode);
        auto bytes = Base64::decode(value->get<std::string>());
        if (!bytes) return std::unexpected(KeychainStatus::decode);
        return std::move(*bytes);
    }
    return std::unexpected(KeychainStatus::itemNotFound);
}

KeychainStatus FileKeychainBackend::remove(const std::string& service, const std::optional<std::string>& account) {
    std::lock_guard lock(storeMutex());
    auto items = readItems();
    if (!items) return items.error();
    json kept = json::array();
    for (json& item : *items) {
        if (!matches(item, service, account)) kept.push_back(std::move(item));
    }
    // Moving an item out leaves a null element behind, so the old array keeps its size and equal
    // sizes mean that nothing matched.
    if (kept.size() == items->size()) return KeychainStatus::itemNotFound;
    return writeItems(kept);
}

// Applies the changes in order to one in-memory array and writes once at the end, so a later
// change sees the result of an earlier one. A change with a value updates or adds; one without a
// value removes, and removing an absent item is not an error.
KeychainStatus FileKeychainBackend::apply(const std::string& service, const std::vector<KeychainChange>& changes) {
    std::lock_guard lock(storeMutex());
    auto items = readItems();
    if (!items) return items.error();
    for (const KeychainChange& change : changes) {
        json kept = json::array();
        bool updated = false;
        for (json& item : *items) {
            if (!matches(item, service, change.account)) {
                kept.push_back(std::move(item));
            } else if (change.value) {
                item["value"] = Base64::encode(*change.value);
                kept.push_back(std::move(item));
                updated = true;
            }
        }
        // Nothing matched, so the value becomes a new item. The change's accessibility is used
        // only here; an updated item keeps the one it has.
        if (change.value && !updated) {
            json item = {{"service", service}, {"account", change.account}, {"value", Base64::encode(*change.value)}};
            if (const char* name = accessibilityName(change.accessible)) item["accessible"] = name;
            kept.push_back(std::move(item));
        }
        *items = std::move(kept);
    }
    return writeItems(*items);
}

} // namespace core
