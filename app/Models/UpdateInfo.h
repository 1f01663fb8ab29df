#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Models/Coding/Coding.h"

// The back end's latest release of the app, as the version check reads it.
struct UpdateInfo {
    std::string version;
    std::optional<int64_t> versionCode;
    // Absolute (http or https) or relative to the API host.
    std::optional<std::string> downloadUrl;
    std::optional<bool> forceUpdate;
    std::optional<std::string> releaseNotes;
    std::optional<std::string> createdAt;

    // True when `version` is a later release than `installedVersion`. Both are dot-separated
    // numbers, optionally written with a leading "v"; a missing component counts as 0, so "1.2"
    // equals "1.2.0".
    bool isNewerThan(std::string_view installedVersion) const;

    // The numeric components of a version text: "v2.0.0-beta" gives {2, 0, 0}. A component is
    // read by its leading (optionally signed) digits; one without any counts as 0 and keeps its
    // place, so the components after it are never shifted. Empty components are left out.
    static std::vector<int64_t> components(std::string_view version);
};

Decoded<UpdateInfo> readUpdateInfo(JsonObjectReader& r);
void writeUpdateInfo(JsonObjectWriter& w, const UpdateInfo& info);
