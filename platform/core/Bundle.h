#pragma once

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// The app bundle: a Resources folder holding Info.json (the information dictionary) and the
// resource files.
//
// main() finds the folder, in this order:
//   1. ORV_RESOURCES_DIR, when set;
//   2. "Resources" beside the program (the folder of /proc/self/exe), as the build lays it out;
//   3. $ORV_SOURCE_DIR/app/Resources, when ORV_SOURCE_DIR is set (tests run from the build tree).
// ORV_<KEY>, when set, replaces the dictionary's entry <KEY> for each of overridableKeys
// (ORV_BASE_URL for "BASE_URL"...): scripts/run points the program at the sample back end and its
// stand-ins through them. main() is read once, on first use, and kept.
// A missing or unreadable Info.json gives an empty dictionary and one system-log line.
class Bundle {
public:
    static constexpr const char* overridableKeys[] = {"BASE_URL", "STEAM_OPENID_ENDPOINT", "STEAM_WEB_API_BASE",
                                                      "STEAM_OAUTH_REDIRECT", "STEAM_API_KEY"};

    static const Bundle& main();
    // What main() holds, built from the environment as it is now.
    static Bundle fromEnvironment();
    explicit Bundle(std::filesystem::path resourcesDirectory);
    ~Bundle();
    Bundle(Bundle&&) noexcept;

    const std::filesystem::path& resourcesDirectory() const { return resources_; }
    const nlohmann::json& infoDictionary() const;

    // The entry when it is a text.
    std::optional<std::string> string(std::string_view key) const;
    // The entry as it is, of any JSON kind.
    std::optional<nlohmann::json> object(std::string_view key) const;

    // The path of an existing resource file "<name>.<extension>" (no extension: "<name>"); absent
    // when there is none or the name reaches outside the folder.
    std::optional<std::filesystem::path> pathForResource(std::string_view name, std::string_view extension = {}) const;

    // Where the store keeps this installation's purchase receipt: a file in the app-data folder,
    // which does not exist before the first purchase.
    std::optional<std::filesystem::path> appStoreReceiptURL() const;

private:
    std::filesystem::path resources_;
    std::unique_ptr<nlohmann::json> info_;
};

} // namespace core
