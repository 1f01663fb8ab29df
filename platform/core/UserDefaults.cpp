/*
 * Mirrors one JSON object file in memory and rewrites the whole file when a value is set or
 * removed. Setters go through change(), and typed getters go through object(), which copies the
 * value out so that conversion runs without the lock. Callers take mutex_ and then run
 * followLocation(), which may swap in another file's values, before they touch the store. load()
 * and persist() take no lock themselves and rely on the caller holding it.
 */
#include "platform/core/UserDefaults.h"

#include <nlohmann/json.hpp>

#include <cmath>

#include "platform/core/AtomicFile.h"
#include "platform/core/FileLocations.h"
#include "platform/core/JsonValue.h"
#include "platform/core/Log.h"

namespace core {
namespace fs = std::filesystem;
using nlohmann::json;

struct UserDefaults::Store {
    json values = json::object();
};

namespace {
constexpr const char* fileName = "UserDefaults.json";
}

UserDefaults& UserDefaults::standard() {
    static UserDefaults instance;
    return instance;
}

// Nothing is read yet: file_ is empty, so the first call finds a differing path in
// followLocation() and loads then.
UserDefaults::UserDefaults() : followsLocation_(true), store_(std::make_unique<Store>()) {}

// followsLocation_ stays false, so this instance keeps its path for life.
UserDefaults::UserDefaults(fs::path file) : file_(std::move(file)), store_(std::make_unique<Store>()) {
    std::lock_guard lock(mutex_);
    load();
}

UserDefaults::~UserDefaults() = default;

void UserDefaults::followLocation() const {
    if (!followsLocation_) return;
    fs::path current = FileLocations::appDataDirectory() / fileName;
    if (current == file_) return;
    file_ = std::move(current);
    // The values of the previous folder's file are replaced, not merged into the new one.
    load();
}

void UserDefaults::load() const {
    // Cleared first, so that a missing or unreadable file leaves an empty store instead of the
    // former values.
    store_->values = json::object();
    // It holds the device identifier: the user's alone, like every file of the app.
    AtomicFile::keepPrivate(file_);
    const std::optional<std::string> contents = AtomicFile::read(file_);
    if (!contents) return;
    // With exceptions off, malformed text gives a discarded value, which is not an object. Broken
    // syntax and a valid list such as [1,2] therefore both end in the move aside below.
    json parsed = json::parse(*contents, nullptr, false);
    if (parsed.is_object()) {
        store_->values = std::move(parsed);
        return;
    }
    systemLog("[UserDefaults] unreadable file moved aside: " + file_.string());
    AtomicFile::moveAside(file_);
}

void UserDefaults::persist() {
    // The error code keeps create_directories from throwing; its content is not looked at, since
    // the write below reports its own failure.
    std::error_code folderError;
    fs::create_directories(file_.parent_path(), folderError);
    // Invalid UTF-8 in a text is written as U+FFFD rather than failing the whole file.
    const std::string contents = store_->values.dump(-1, ' ', false, json::error_handler_t::replace);
    // On failure the change stays in memory, and the next persist() tries again with the whole
    // object.
    if (const std::error_code ec = AtomicFile::write(file_, contents)) {
        systemLog("[UserDefaults] could not write " + file_.string() + ": " + ec.message());
    }
}

void UserDefaults::change(std::string_view key, const json* value) {
    std::lock_guard lock(mutex_);
    followLocation();
    const std::string name(key);
    // A null pointer and a JSON null both mean removal. Removing a key that is not there returns
    // early, without rewriting the file.
    if (value && !value->is_null()) {
        store_->values[name] = *value;
    } else if (!store_->values.erase(name)) {
        return;
    }
    persist();
}

std::optional<json> UserDefaults::object(std::string_view key) const {
    std::lock_guard lock(mutex_);
    followLocation();
    const auto it = store_->values.find(key);
    if (it == store_->values.end()) return std::nullopt;
    // This has to be a copy: once the lock is released, another thread may change or erase the
    // entry.
    return *it;
}

std::optional<bool> UserDefaults::boolValue(std::string_view key) const {
    const std::optional<json> value = object(key);
    if (!value) return std::nullopt;
    const JsonValue reader(*value);
    if (auto flag = reader.boolean()) return flag;
    // A stored 2 reads as true and a stored 0 as false.
    if (auto number = reader.number()) return *number != 0;
    return std::nullopt;
}

bool UserDefaults::boolean(std::string_view key) const { return boolValue(key).value_or(false); }

std::optional<int64_t> UserDefaults::integer(std::string_view key) const {
    const std::optional<json> value = object(key);
    if (!value) return std::nullopt;
    const JsonValue reader(*value);
    if (auto whole = reader.wholeNumber()) return whole;
    if (auto flag = reader.boolean()) return *flag ? 1 : 0;
    return std::nullopt;
}

std::optional<double> UserDefaults::doubleValue(std::string_view key) const {
    const std::optional<json> value = object(key);
    if (!value) return std::nullopt;
    const JsonValue reader(*value);
    if (auto number = reader.number()) return number;
    if (auto flag = reader.boolean()) return *flag ? 1.0 : 0.0;
    return std::nullopt;
}

std::optional<std::string> UserDefaults::string(std::string_view key) const {
    const std::optional<json> value = object(key);
    if (!value) return std::nullopt;
    return JsonValue(*value).string();
}

std::optional<std::vector<std::string>> UserDefaults::stringArray(std::string_view key) const {
    const std::optional<json> value = object(key);
    if (!value || !value->is_array()) return std::nullopt;
    std::vector<std::string> items;
    for (const json& item : *value) {
        // One item of another kind rejects the whole list: ["a", 1] gives nullopt, not ["a"]. An
        // empty list gives an empty vector, which differs from an absent key.
        if (!item.is_string()) return std::nullopt;
        items.push_back(item.get<std::string>());
    }
    return items;
}

void UserDefaults::setBool(std::string_view key, bool value) {
    const json v = value;
    change(key, &v);
}

void UserDefaults::setInteger(std::string_view key, int64_t value) {
    const json v = value;
    change(key, &v);
}

void UserDefaults::setDouble(std::string_view key, double value) {
    // JSON has no place for NaN or infinities; storing them would write a null.
    if (!std::isfinite(value)) {
        systemLog("[UserDefaults] refused a non-finite number for " + std::string(key));
        return;
    }
    const json v = value;
    change(key, &v);
}

void UserDefaults::setString(std::string_view key, std::string_view value) {
    const json v = std::string(value);
    change(key, &v);
}

void UserDefaults::setStringArray(std::string_view key, const std::vector<std::string>& value) {
    const json v = value;
    change(key, &v);
}

void UserDefaults::setObject(std::string_view key, const json& value) { change(key, &value); }

void UserDefaults::removeObject(std::string_view key) { change(key, nullptr); }

// The file is not deleted but rewritten as an empty object, even when there were no keys.
void UserDefaults::removeAll() {
    std::lock_guard lock(mutex_);
    followLocation();
    store_->values = json::object();
    persist();
}

bool UserDefaults::synchronize() {
    std::lock_guard lock(mutex_);
    followLocation();
    std::error_code ec;
    // A file that does not exist counts as success and leaves the values in memory alone, whereas
    // load() would empty them. Only a failed existence check returns false here.
    if (!fs::exists(file_, ec)) return !ec;
    load();
    return true;
}

fs::path UserDefaults::filePath() const {
    std::lock_guard lock(mutex_);
    // Even this query can switch files and load, so the path returned is the one the next call
    // would use.
    followLocation();
    return file_;
}

} // namespace core
