/*
 * Reads and writes the description of an app release and decides whether it is newer than the
 * installed one. isNewerThan() splits both versions with components(), which turns each segment
 * into a number through leadingInteger(), and compares the lists from the left.
 */
#include "Models/UpdateInfo.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <utility>

namespace {

// Reads an optional sign and the digits after it, ignoring the rest: "12beta" gives 12, "beta"
// gives 0.
int64_t leadingInteger(std::string_view segment) {
    std::size_t signLength = !segment.empty() && (segment.front() == '+' || segment.front() == '-') ? 1 : 0;
    const char* first = segment.data() + signLength;
    const char* last = segment.data() + segment.size();
    uint64_t magnitude = 0;
    auto [end, error] = std::from_chars(first, last, magnitude);
    if (end == first) return 0;
    const bool negative = signLength == 1 && segment.front() == '-';
    constexpr uint64_t largest = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    // On overflow from_chars leaves the magnitude at 0, so the error has to be tested too.
    // Clamping to plus or minus the maximum keeps the negation below in range.
    if (error == std::errc::result_out_of_range || magnitude > largest)
        return negative ? -std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::max();
    return negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
}

} // namespace

std::vector<int64_t> UpdateInfo::components(std::string_view version) {
    if (!version.empty() && (version.front() == 'v' || version.front() == 'V')) version.remove_prefix(1);
    std::vector<int64_t> numbers;
    while (!version.empty()) {
        const std::size_t dot = version.find('.');
        const std::string_view segment = version.substr(0, dot);
        // Empty segments are dropped, not counted as 0: "v1..2" gives 1 and 2.
        if (!segment.empty()) numbers.push_back(leadingInteger(segment));
        if (dot == std::string_view::npos) break;
        version.remove_prefix(dot + 1);
    }
    return numbers;
}

bool UpdateInfo::isNewerThan(std::string_view installedVersion) const {
    const std::vector<int64_t> remote = components(version);
    const std::vector<int64_t> local = components(installedVersion);
    const std::size_t count = std::max(remote.size(), local.size());
    for (std::size_t i = 0; i < count; ++i) {
        // Missing segments count as 0, so "1.2" equals "1.2.0". Comparing numbers makes 1.10 newer
        // than 1.9, which text order would not.
        const int64_t r = i < remote.size() ? remote[i] : 0;
        const int64_t l = i < local.size() ? local[i] : 0;
        if (r != l) return r > l;
    }
    return false;
}

Decoded<UpdateInfo> readUpdateInfo(JsonObjectReader& r) {
    UpdateInfo info;
    // The one required member, and the only one isNewerThan() uses.
    r.required("version", info.version);
    r.optional("version_code", info.versionCode);
    r.optional("download_url", info.downloadUrl);
    r.strictFlag("force_update", info.forceUpdate);
    r.optional("release_notes", info.releaseNotes);
    r.optional("created_at", info.createdAt);
    return r.finish(std::move(info));
}

void writeUpdateInfo(JsonObjectWriter& w, const UpdateInfo& info) {
    w.always("version", info.version);
    w.whenPresent("version_code", info.versionCode);
    w.whenPresent("download_url", info.downloadUrl);
    w.whenPresent("force_update", info.forceUpdate);
    w.whenPresent("release_notes", info.releaseNotes);
    w.whenPresent("created_at", info.createdAt);
}
