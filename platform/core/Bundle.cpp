/*
 * Finds the resources folder, loads its information dictionary and answers lookups of entries and
 * files. The folder is chosen first, then Info.json is read, and only then do environment
 * variables replace entries, so they win over the file. The shared instance goes through the same
 * steps once.
 */
#include "platform/core/Bundle.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <system_error>

#include "platform/core/AtomicFile.h"
#include "platform/core/FileLocations.h"
#include "platform/core/Log.h"

namespace core {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

fs::path locateResources() {
    // A variable that is set but empty counts as unset.
    if (const char* dir = std::getenv("ORV_RESOURCES_DIR"); dir && *dir) return dir;
    std::error_code ec;
    const fs::path beside = fs::read_symlink("/proc/self/exe", ec).parent_path() / "Resources";
    // ec still holds a failure of read_symlink, in which case the path is just a relative
    // "Resources" and is not tried here.
    if (!ec && fs::is_directory(beside, ec)) return beside;
    if (const char* source = std::getenv("ORV_SOURCE_DIR"); source && *source) {
        return fs::path(source) / "app" / "Resources";
    }
    // Nothing was found, so this path may not exist; readInfo then logs and falls back to an empty
    // dictionary.
    return beside;
}

json readInfo(const fs::path& resources) {
    const fs::path file = resources / "Info.json";
    const std::optional<std::string> contents = AtomicFile::read(file);
    // With exceptions turned off, malformed text yields a discarded value, which fails the
    // is_object test below just as a missing file's null does.
    json info = contents ? json::parse(*contents, nullptr, false) : json();
    if (!info.is_object()) {
        systemLog("[Bundle] no readable information dictionary at " + file.string());
        info = json::object();
    }
    return info;
}

} // namespace

const Bundle& Bundle::main() {
    static const Bundle bundle = fromEnvironment();
    return bundle;
}

Bundle Bundle::fromEnvironment() {
    Bundle bundle(locateResources());
    for (const char* key : overridableKeys) {
        const std::string variable = std::string("ORV_") + key;
        // The replacement is stored as a JSON string, whatever kind the entry had in the file.
        if (const char* value = std::getenv(variable.c_str()); value && *value) (*bundle.info_)[key] = value;
    }
    return bundle;
}

Bundle::Bundle(fs::path resourcesDirectory)
    : resources_(std::move(resourcesDirectory)), info_(std::make_unique<json>(readInfo(resources_))) {}

// Defined here, where json is a complete type, because the header only forward-declares it and
// unique_ptr must be able to delete it.
Bundle::~Bundle() = default;
// Moving leaves the source with a null info_, so its dictionary must not be queried afterwards.
Bundle::Bundle(Bundle&&) noexcept = default;

const json& Bundle::infoDictionary() const { return *info_; }

std::optional<std::string> Bundle::string(std::string_view key) const {
    const auto it = info_->find(key);
    if (it == info_->end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::optional<json> Bundle::object(std::string_view key) const {
    const auto it = info_->find(key);
    if (it == info_->end()) return std::nullopt;
    return *it;
}

std::optional<fs::path> Bundle::pathForResource(std::string_view name, std::string_view extension) const {
    std::string fileName(name);
    if (!extension.empty()) fileName += "." + std::string(extension);
    const fs::path relative(fileName);
    if (fileName.empty() || relative.is_absolute()) return std::nullopt;
    // Compares whole path components, so "a..b" is accepted while "x/../y" is refused even though
    // it would stay inside the folder.
    for (const fs::path& part : relative) {
        if (part == "..") return std::nullopt;
    }
    const fs::path path = resources_ / relative;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    return path;
}

std::optional<fs::path> Bundle::appStoreReceiptURL() const {
    return FileLocations::appDataDirectory() / "StoreReceipt";
}

} // namespace core
