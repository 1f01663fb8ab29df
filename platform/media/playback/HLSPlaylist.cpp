#include "platform/media/playback/HLSPlaylist.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

namespace media::detail {

namespace {

constexpr std::string_view mark = "#EXTM3U";
// The largest media sequence number taken as written (2^53): numbers, their sums and their
// differences stay far from the ends of a 64-bit integer.
constexpr std::int64_t largestSequence = std::int64_t{1} << 53;

// Tags of the playlist as a whole (the rest belong to the segment that follows them).
bool isPlaylistTag(std::string_view name) {
    static constexpr std::string_view names[] = {"#EXTM3U",
                                                 "#EXT-X-VERSION",
                                                 "#EXT-X-TARGETDURATION",
                                                 "#EXT-X-MEDIA-SEQUENCE",
                                                 "#EXT-X-ENDLIST",
                                                 "#EXT-X-PLAYLIST-TYPE",
                                                 "#EXT-X-I-FRAMES-ONLY",
                                                 "#EXT-X-INDEPENDENT-SEGMENTS",
                                                 "#EXT-X-START",
                                                 "#EXT-X-ALLOW-CACHE",
                                                 "#EXT-X-SERVER-CONTROL",
                                                 "#EXT-X-PART-INF",
                                                 "#EXT-X-DISCONTINUITY-SEQUENCE"};
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// Tags that only a master playlist holds.
bool isMasterTag(std::string_view name) {
    return name == "#EXT-X-STREAM-INF" || name == "#EXT-X-MEDIA" || name == "#EXT-X-I-FRAME-STREAM-INF" ||
           name == "#EXT-X-SESSION-DATA" || name == "#EXT-X-SESSION-KEY";
}

std::string_view tagName(std::string_view line) { return line.substr(0, line.find(':')); }

std::string_view tagValue(std::string_view line) {
    const auto colon = line.find(':');
    return colon == std::string_view::npos ? std::string_view() : line.substr(colon + 1);
}

template <typename Number>
std::optional<Number> number(std::string_view text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data()) return std::nullopt;
    return value;
}

} // namespace

std::optional<HLSPlaylist> HLSPlaylist::parse(std::string_view text) {
    if (!text.starts_with(mark)) return std::nullopt;
    HLSPlaylist playlist;
    std::int64_t firstSequence = 0;
    double start = 0;
    Entry pending;
    Segment next;
    std::optional<std::string> key, map;
    // Where the last byte range of each address ended, for a range written without its offset.
    std::map<std::string, std::int64_t, std::less<>> rangeEnds;
    std::optional<std::pair<std::int64_t, std::optional<std::int64_t>>> range;

    while (!text.empty()) {
        const auto newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        if (line.empty()) continue;
        if (line.front() == '#') {
            const std::string_view name = tagName(line);
            if (isMasterTag(name)) return std::nullopt;
            if (name == "#EXT-X-ENDLIST") {
                playlist.complete_ = true;
            } else if (name == "#EXT-X-MEDIA-SEQUENCE") {
                // Within a bound that keeps every sum of numbers in range, whatever a playlist says.
                firstSequence =
                    std::clamp(number<std::int64_t>(tagValue(line)).value_or(0), std::int64_t{0}, largestSequence);
            } else if (isPlaylistTag(name)) {
                if (name == "#EXT-X-TARGETDURATION")
                    playlist.targetDuration_ = number<double>(tagValue(line)).value_or(0);
                if (name != "#EXTM3U") playlist.header_.emplace_back(line);
            } else if (name == "#EXT-X-BYTERANGE") {
                // Kept aside: written again in full once the address is known.
                const std::string_view value = tagValue(line);
                const auto at = value.find('@');
                const auto length = number<std::int64_t>(value.substr(0, at));
                if (length) {
                    range = {*length,
                             at == std::string_view::npos ? std::nullopt : number<std::int64_t>(value.substr(at + 1))};
                }
            } else {
                if (name == "#EXTINF") {
                    const std::string_view value = tagValue(line);
                    next.duration = std::max(0.0, number<double>(value.substr(0, value.find(','))).value_or(0));
                } else if (name == "#EXT-X-DISCONTINUITY") {
                    next.discontinuity = true;
                } else if (name == "#EXT-X-KEY") {
                    key = std::string(line);
                } else if (name == "#EXT-X-MAP") {
                    map = std::string(line);
                }
                pending.lines.emplace_back(line);
            }
            continue;
        }
        // The segment's address ends its entry.
        next.uri = std::string(line);
        if (range) {
            const auto found = rangeEnds.find(next.uri);
            const std::int64_t offset = range->second.value_or(found != rangeEnds.end() ? found->second : 0);
            rangeEnds[next.uri] = offset + range->first;
            pending.lines.push_back("#EXT-X-BYTERANGE:" + std::to_string(range->first) + "@" + std::to_string(offset));
            range.reset();
        }
        pending.lines.push_back(next.uri);
        pending.key = key;
        pending.map = map;
        next.sequence = firstSequence + static_cast<std::int64_t>(playlist.segments_.size());
        next.start = start;
        start += next.duration;
        playlist.segments_.push_back(std::move(next));
        playlist.entries_.push_back(std::move(pending));
        next = {};
        pending = {};
    }
    playlist.trailer_ = std::move(pending.lines);
    return playlist;
}

double HLSPlaylist::duration() const {
    return segments_.empty() ? 0 : segments_.back().start + segments_.back().duration;
}

std::vector<HLSPlaylist::Run> HLSPlaylist::runs() const {
    std::vector<Run> runs;
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        if (runs.empty() || segments_[i].discontinuity) {
            if (!runs.empty()) runs.back().end = i;
            runs.push_back({i, segments_.size(), segments_[i].start});
        }
    }
    return runs;
}

std::string HLSPlaylist::excerpt(std::size_t first, std::size_t end, bool complete, std::int64_t renumbering) const {
    end = std::min(end, segments_.size());
    first = std::min(first, end);
    std::string text(mark);
    text += '\n';
    for (const auto& line : header_) text += line + '\n';
    const std::int64_t sequence = first < segments_.size() ? segments_[first].sequence
                                  : segments_.empty()      ? 0
                                                           : segments_.back().sequence + 1;
    text += "#EXT-X-MEDIA-SEQUENCE:" + std::to_string(sequence + renumbering) + '\n';
    for (std::size_t i = first; i < end; ++i) {
        const Entry& entry = entries_[i];
        if (i == first) {
            // What an earlier segment set and this one goes on using.
            const auto holds = [&](std::string_view name) {
                return std::any_of(entry.lines.begin(), entry.lines.end(),
                                   [&](const std::string& line) { return tagName(line) == name; });
            };
            if (entry.key && !holds("#EXT-X-KEY")) text += *entry.key + '\n';
            if (entry.map && !holds("#EXT-X-MAP")) text += *entry.map + '\n';
        }
        for (const auto& line : entry.lines) text += line + '\n';
    }
    if (complete) {
        text += "#EXT-X-ENDLIST\n";
    } else if (end == segments_.size()) {
        for (const auto& line : trailer_) text += line + '\n';
    }
    return text;
}

} // namespace media::detail
