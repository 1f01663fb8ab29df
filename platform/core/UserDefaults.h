#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// The app's small key-value preferences, kept as one JSON object in a file.
//
// standard() keeps its file in FileLocations::appDataDirectory() ("UserDefaults.json") and
// follows that folder: when ORV_HOME changes (tests), the next call reads the new folder's file.
// A UserDefaults made on an explicit path serves tests that restart on the same file.
//
// Every change is written at once, atomically (temporary file + rename), so nothing is lost when
// the process ends. A file that is not a JSON object is renamed to "<file>.corrupt" and the
// defaults start empty. Reads are typed and tell an absent key from a present one; a value of
// another kind reads as absent. Safe to use from any thread.
class UserDefaults {
public:
    static UserDefaults& standard();
    explicit UserDefaults(std::filesystem::path file);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // A flag; a stored number also reads as a flag (non-zero is true), as the platform does.
    std::optional<bool> boolValue(std::string_view key) const;
    // boolValue(), false when absent.
    bool boolean(std::string_view key) const;
    // An integer, a whole-valued number within range, or a flag (0 or 1).
    std::optional<int64_t> integer(std::string_view key) const;
    // Any number, or a flag (0 or 1).
    std::optional<double> doubleValue(std::string_view key) const;
    std::optional<std::string> string(std::string_view key) const;
    // A list whose items are all texts.
    std::optional<std::vector<std::string>> stringArray(std::string_view key) const;
    // The stored value as it is; its JSON kind tells a flag from a number from a text.
    std::optional<nlohmann::json> object(std::string_view key) const;

    void setBool(std::string_view key, bool value);
    void setInteger(std::string_view key, int64_t value);
    void setDouble(std::string_view key, double value);
    void setString(std::string_view key, std::string_view value);
    void setStringArray(std::string_view key, const std::vector<std::string>& value);
    // Any JSON value: a dictionary, a list, a number... A null value removes the key.
    void setObject(std::string_view key, const nlohmann::json& value);
    void removeObject(std::string_view key);
    // Drops every key (tests start from a clean slate with it).
    void removeAll();

    // Writes are already immediate; this re-reads the file, picking up changes made by another
    // instance on the same file. Returns false when the file could not be read or written.
    bool synchronize();

    std::filesystem::path filePath() const;

private:
    struct Store;
    UserDefaults();
    // Holding the lock: points a following instance at the current folder's file.
    void followLocation() const;
    void load() const;
    void persist();
    void change(std::string_view key, const nlohmann::json* value);

    bool followsLocation_ = false;
    mutable std::mutex mutex_;
    mutable std::filesystem::path file_;
    mutable std::unique_ptr<Store> store_;
};

} // namespace core
