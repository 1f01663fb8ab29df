#include "platform/media/playback/PlaylistTracker.h"

#include <algorithm>
#include <sstream>

#include "platform/core/URL.h"
#include "platform/media/playback/PlaybackTime.h"

namespace media::detail {

namespace {

// A live stream opened again starts this many segments before the newest, as FFmpeg starts one
// opened afresh.
constexpr std::size_t liveStartSegments = 3;
// A live stream that ran dry plays on once it holds as much as its newest segments above, or its
// longest segment and this many seconds more where that is less (segments of more than 3 s): the
// next segment then comes before playback runs dry again, and a stream of long segments plays
// again once two new ones are out.
constexpr double liveCushionBeyondSegment = 3;

} // namespace

std::string PlaylistTracker::identityOf(const std::string& address, SegmentIdentity identity) {
    if (identity == SegmentIdentity::address) return address;
    const std::string path = address.substr(0, address.find_first_of("?#"));
    if (identity == SegmentIdentity::path) return path;
    return path.substr(path.rfind('/') + 1);
}

std::string PlaylistTracker::playlistKey(const std::string& address, const std::string& url) {
    const auto found = playlistKeys_.find(address);
    std::string key = found != playlistKeys_.end() ? found->second : address;
    if (url != address) playlistKeys_[url] = key;
    return key;
}

void PlaylistTracker::noteMaster(const std::string& key, const std::string& url, const std::string& text) {
    // Its media playlists (variants and renditions), each known by the master's key and its address
    // as the master writes it (less a signature in its query, where that still tells them apart):
    // the master opened again may be found elsewhere, and list them elsewhere.
    std::vector<std::string> listed;
    std::istringstream lines(text);
    bool variantNext = false;
    for (std::string line; std::getline(lines, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty()) continue;
        if (line.starts_with("#EXT-X-STREAM-INF")) {
            variantNext = true;
        } else if (line.starts_with("#EXT-X-MEDIA:")) {
            const auto start = line.find("URI=\"");
            const auto end = start == std::string::npos ? start : line.find('"', start + 5);
            if (end != std::string::npos) listed.push_back(line.substr(start + 5, end - start - 5));
        } else if (line[0] != '#' && variantNext) {
            listed.push_back(line);
            variantNext = false;
        }
    }
    std::set<std::string> paths;
    for (const auto& uri : listed) paths.insert(identityOf(uri, SegmentIdentity::path));
    const auto identity = paths.size() == listed.size() ? SegmentIdentity::path : SegmentIdentity::address;
    const auto base = core::URL::parse(url);
    for (const auto& uri : listed) {
        const auto resolved = base ? base->resolve(uri) : std::nullopt;
        playlistKeys_[resolved ? resolved->absoluteString() : uri] = key + "\n" + identityOf(uri, identity);
    }
}

PlaylistTracker::Taken PlaylistTracker::take(const std::string& address, const std::string& url,
                                             const std::string& text) {
    const std::string key = playlistKey(address, url);
    auto parsed = HLSPlaylist::parse(text);
    if (!parsed) {
        // A master playlist: FFmpeg reads it as it is.
        noteMaster(key, url, text);
        return {};
    }
    KnownPlaylist& known = playlists_[key];
    if (known.base.empty()) known.base = address;
    // Its segments' full addresses, resolved as FFmpeg resolves them (against where the playlist
    // was found): a live stream's, to know which of them was read last; a recorded video's, to
    // know a segment of it that cannot be found. What they are known by is resolved against where
    // the playlist was first asked for.
    KnownPlaylist now;
    now.playlist = std::move(*parsed);
    const auto found = core::URL::parse(url);
    const auto first = core::URL::parse(known.base);
    for (const auto& segment : now.playlist.segments()) {
        const auto resolved = found ? found->resolve(segment.uri) : std::nullopt;
        now.addresses.push_back(resolved ? resolved->absoluteString() : segment.uri);
        const auto knownAs = first ? first->resolve(segment.uri) : std::nullopt;
        now.known.push_back(knownAs ? knownAs->absoluteString() : segment.uri);
    }
    // Segments are known by their names where those tell them apart, else by their paths, else by
    // their whole addresses.
    for (const auto identity : {SegmentIdentity::name, SegmentIdentity::path, SegmentIdentity::address}) {
        now.identity = identity;
        now.byIdentity.clear();
        for (std::size_t i = 0; i < now.known.size(); ++i) now.byIdentity.emplace(now.identityOf(now.known[i]), i);
        if (now.byIdentity.size() == now.known.size()) break;
    }
    for (std::size_t i = 0; i < now.addresses.size(); ++i)
        now.byAddress.emplace(now.identityOf(now.addresses[i]), i);
    const bool live = !now.playlist.isComplete() || live_;
    // A key whose IV is its segment's number would no longer decrypt a segment numbered again.
    if (live && text.find("#EXT-X-KEY") == std::string::npos) {
        const auto followed = renumberingFor(known, now);
        known.renumbering = followed.renumbering;
        known.pathsSigned = followed.pathsSigned;
    }
    known.playlist = std::move(now.playlist);
    known.addresses = std::move(now.addresses);
    known.known = std::move(now.known);
    known.identity = now.identity;
    known.byIdentity = std::move(now.byIdentity);
    known.byAddress = std::move(now.byAddress);
    const HLSPlaylist& playlist = known.playlist;
    if (!live) {
        recordedSegments_.insert(known.addresses.begin(), known.addresses.end());
        known.addresses.clear();
        known.known.clear();
        known.byIdentity.clear();
        known.byAddress.clear();
        // FFmpeg's reader finds nothing after a seek in fragmented MPEG-4 segments (those after a
        // map): the worker opens the segment that holds the target itself.
        if (text.find("#EXT-X-MAP") != std::string::npos) fragmented_ = true;
    }
    Taken taken;
    taken.targetDuration = playlist.targetDuration();
    if (!playlist.isComplete()) {
        // The cushion of a live start: its newest segments (a playlist that has fewer yet counts
        // the rest at its target duration), or its longest segment and a few seconds more.
        const auto& segments = playlist.segments();
        double cushion = 0, longest = playlist.targetDuration();
        std::size_t counted = 0;
        for (auto segment = segments.rbegin(); segment != segments.rend() && counted < liveStartSegments;
             ++segment, ++counted) {
            cushion += segment->duration;
            longest = std::max(longest, segment->duration);
        }
        cushion += static_cast<double>(liveStartSegments - counted) * playlist.targetDuration();
        taken.liveCushion = std::min(cushion, longest + liveCushionBeyondSegment);
    }
    taken.replacement = replacementFor(key, known, live);
    return taken;
}

std::optional<std::string> PlaylistTracker::replacementFor(const std::string& key, KnownPlaylist& known,
                                                           bool live) {
    const HLSPlaylist& playlist = known.playlist;
    const auto& segments = playlist.segments();
    // Only its first reading while the stream is opened again: later ones are FFmpeg's reloads.
    if (reopeningLive_ && reopenedPlaylists_.insert(key).second) {
        // A live stream opened again goes on after the last segment read; when that one has left
        // the playlist, from where a live stream opened afresh starts.
        std::size_t first = segments.size() > liveStartSegments ? segments.size() - liveStartSegments : 0;
        if (known.lastRead && !segments.empty()) {
            const std::int64_t index = known.lastRead->first - known.renumbering - segments.front().sequence;
            if (index >= 0 && index < static_cast<std::int64_t>(segments.size()) &&
                known.identityOf(known.known[static_cast<std::size_t>(index)]) ==
                    known.identityOf(known.lastRead->second)) {
                first = static_cast<std::size_t>(index) + 1;
                if (first >= segments.size()) {
                    nothingNew_ = true;
                    liveEnded_ = playlist.isComplete();
                    return std::nullopt;
                }
            }
        }
        return playlist.excerpt(first, segments.size(), playlist.isComplete(), known.renumbering);
    }
    // FFmpeg's reloads of a live playlist numbered again are handed the numbers that follow on.
    if (live && known.renumbering != 0)
        return playlist.excerpt(0, segments.size(), playlist.isComplete(), known.renumbering);
    if (!playlist.isComplete()) return std::nullopt;
    const auto runs = playlist.runs();
    if (!openedOnce_ && partStarts_.empty() && runs.size() > 1) {
        for (const auto& run : runs) partStarts_.push_back(run.start);
        recordedDuration_ = playlist.duration();
        part_ = 0;
    }
    // Read a part at a time: each part on its own has no discontinuity.
    const bool byParts = !partStarts_.empty() && runs.size() == partStarts_.size() && part_ < runs.size();
    std::size_t first = byParts ? runs[part_].first : 0;
    const std::size_t end = byParts ? runs[part_].end : segments.size();
    // Opened at a segment of its own choosing: from the one that holds that time.
    if (startAt_) {
        while (first + 1 < end && segments[first + 1].start <= *startAt_ + timeEpsilon) ++first;
    }
    if (!byParts && first == 0) return std::nullopt;
    return playlist.excerpt(first, end, true);
}

PlaylistTracker::Renumbering PlaylistTracker::renumberingFor(const KnownPlaylist& before, const KnownPlaylist& now) {
    // A packager that starts again numbers its segments from 0 (or anew, further on), with no
    // mark: FFmpeg would wait for the numbers to come round to where it was, or go back to
    // segments read long ago. A segment listed before and now (known by what tells the segments
    // of both apart) keeps the number it had; when none is, numbers that went back start again,
    // and the new segments follow on from those before.
    //
    // A packager that started again may reuse the names of the segments listed before: a name
    // listed in another folder is the same segment only where the server signs its paths anew in
    // every answer (learnt the first time the folder changes while names and numbers agree and the
    // newest number does not go back), and none is the same once a discontinuity that the version
    // before did not have comes before it.
    Renumbering result{before.renumbering, before.pathsSigned};
    const auto& earlier = before.playlist.segments();
    const auto& segments = now.playlist.segments();
    if (earlier.empty() || segments.empty()) return result;
    const SegmentIdentity identity = std::min(before.identity, now.identity);
    std::map<std::string, std::size_t> listedBefore;
    for (std::size_t i = 0; i < before.known.size(); ++i)
        listedBefore.emplace(identityOf(before.known[i], identity), i);
    const auto listedAt = [&](std::size_t i) {
        const auto found = listedBefore.find(identityOf(now.known[i], identity));
        return found == listedBefore.end() ? std::nullopt : std::optional<std::size_t>(found->second);
    };
    const bool newestWentBack = segments.back().sequence < earlier.back().sequence;
    for (std::size_t i = 0; i < now.known.size(); ++i) {
        if (segments[i].discontinuity) {
            const auto listed = listedAt(i);
            if (!listed || !earlier[*listed].discontinuity) break; // a new part: nothing after it was listed
        }
        const auto listed = listedAt(i);
        if (!listed) continue;
        const std::size_t j = *listed;
        if (identityOf(now.known[i], SegmentIdentity::path) != identityOf(before.known[j], SegmentIdentity::path)) {
            const bool agree = segments[i].sequence == earlier[j].sequence && !newestWentBack;
            if (!before.pathsSigned && !agree) continue;
            result.pathsSigned = true;
        }
        result.renumbering = earlier[j].sequence + before.renumbering - segments[i].sequence;
        return result;
    }
    const std::int64_t last = earlier.back().sequence + before.renumbering;
    if (segments.front().sequence + before.renumbering <= last) result.renumbering = last + 1 - segments.front().sequence;
    return result;
}

void PlaylistTracker::beginOpening(bool again) {
    reopeningLive_ = again;
    reopenedPlaylists_.clear();
    nothingNew_ = false;
    liveEnded_ = false;
}

void PlaylistTracker::endOpening() { reopeningLive_ = false; }

void PlaylistTracker::opened(bool live) {
    live_ = live;
    openedOnce_ = true;
}

void PlaylistTracker::noteSegmentRead(const std::string& address) {
    // The segment a live stream read last (its number as FFmpeg was handed it), so that opening it
    // again goes on after it. FFmpeg reads a segment at the address its playlist gave it last: the
    // playlist that lists that address is the one read, whatever other playlists (another variant's)
    // hold a segment of the same name; an address listed nowhere (an earlier answer's) is known by
    // what identifies it.
    const auto note = [&](KnownPlaylist& known, std::size_t index) {
        const auto& segment = known.playlist.segments()[index];
        known.lastRead = {segment.sequence + known.renumbering, known.known[index]}; // segments are read in order
    };
    bool listed = false;
    for (auto& [key, known] : playlists_) {
        const auto found = std::find(known.addresses.begin(), known.addresses.end(), address);
        if (found == known.addresses.end()) continue;
        note(known, static_cast<std::size_t>(found - known.addresses.begin()));
        listed = true;
    }
    if (listed) return;
    for (auto& [key, known] : playlists_) {
        const auto found = known.byAddress.find(known.identityOf(address));
        if (found != known.byAddress.end()) note(known, found->second);
    }
}

bool PlaylistTracker::noteNotFound(const std::string& address) {
    // A recorded video's segment that its server cannot find will not be found by asking again; a
    // live stream's has expired.
    for (const auto& [key, known] : playlists_)
        if (known.byAddress.contains(known.identityOf(address))) expiredSegment_ = address;
    return recordedSegments_.contains(address);
}

bool PlaylistTracker::passOverExpired() {
    if (!expiredSegment_) return false;
    noteSegmentRead(*expiredSegment_);
    expiredSegment_.reset();
    return true;
}

std::optional<double> PlaylistTracker::partEnd() const {
    if (part_ + 1 < partStarts_.size()) return partStarts_[part_ + 1];
    return std::nullopt;
}

std::size_t PlaylistTracker::partAt(double time) const {
    std::size_t part = 0;
    while (part + 1 < partStarts_.size() && partStarts_[part + 1] <= time + timeEpsilon) ++part;
    return part;
}

double PlaylistTracker::longestTargetDuration() const {
    double target = 0;
    for (const auto& [url, known] : playlists_) target = std::max(target, known.playlist.targetDuration());
    return target;
}

} // namespace media::detail
