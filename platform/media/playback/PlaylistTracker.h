#pragma once

// Internal to platform/media: what a pipeline knows of the media playlists it has read, and what
// it hands FFmpeg in their place. Each playlist is read whole before FFmpeg sees it (InputLoader);
// the tracker learns its segments from it, and says what FFmpeg should read instead, if anything:
//
// - a live stream opened again goes on after the last segment read, or from its newest part when
//   that one has left the playlist; when the playlist holds nothing after it, the opening is given
//   up (nothingNew) and, if the playlist says no more follow, the stream has ended (liveEnded);
// - a live playlist whose packager numbers its segments again (from 0 after it started again, or
//   further on) is handed over numbered on from the segments read;
// - a complete (recorded) playlist with discontinuities is handed over one part at a time, each a
//   playlist of its own, from the segment that holds the time it is opened at (startAt).
//
// A playlist is known by the address it was first asked for, whatever a redirect led to (FFmpeg
// reads it again where it was found last, and an opening again asks the first address, which may
// lead elsewhere each time), and one a master playlist lists by its place in that master. A
// segment is known by its name where that tells the playlist's segments apart, not by a signature
// in its address that changes with every answer (as CDNs sign them), and by the address its
// playlist gives it, resolved against the address the playlist was first asked for. A packager that
// starts again and reuses its segments' names is told by what the playlist says: its numbers going
// back, a discontinuity, or the segments in a new folder where the server does not sign its paths.
// The tracker also knows which segment a server's 404 was for: one of a recorded video is missing;
// one of a live stream has expired and is passed over as read.
//
// It is the worker's alone, and knows nothing of FFmpeg: it is fed the playlists' texts and the
// addresses read.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/media/playback/HLSPlaylist.h"

namespace media::detail {

class PlaylistTracker {
public:
    // What a segment is known by, from the most to the least of its address that tells the
    // segments of a playlist apart: a server that signs each answer's addresses anew (as CDNs do)
    // names one segment differently each time, in its query or in its path.
    enum class SegmentIdentity { address, path, name };
    static std::string identityOf(const std::string& address, SegmentIdentity identity);

    // A media playlist as read last: its segments' full addresses (where FFmpeg reads them), the
    // same resolved against the address the playlist was first asked for (`base`: what they are
    // known by, however a redirect moved the playlist), what tells them apart, the segments by
    // that, and the last of its segments read.
    struct KnownPlaylist {
        HLSPlaylist playlist;
        std::string base;
        std::vector<std::string> addresses;
        std::vector<std::string> known;
        SegmentIdentity identity = SegmentIdentity::address;
        std::map<std::string, std::size_t> byIdentity; // over `known`
        std::map<std::string, std::size_t> byAddress;  // over `addresses`, for a read listed nowhere
        std::string identityOf(const std::string& address) const {
            return PlaylistTracker::identityOf(address, identity);
        }
        std::optional<std::pair<std::int64_t, std::string>> lastRead; // sequence number, known address
        // What is added to the numbers of a live playlist's segments so that they follow on from
        // those read before, when its packager numbered them again (from 0, or further on).
        std::int64_t renumbering = 0;
        // Its server signs its segments' paths anew in every answer: a segment in another folder
        // is the same segment, not a packager that started again.
        bool pathsSigned = false;
    };
    // How a live playlist read again follows on from the version read before.
    struct Renumbering {
        std::int64_t renumbering = 0;
        bool pathsSigned = false;
    };

    // What a playlist read tells: what FFmpeg is handed in its place (none: the playlist as it
    // is), and, for a media playlist, its target duration and, while it is live, the cushion of a
    // live start (its newest segments, or its longest segment and a few seconds more).
    struct Taken {
        std::optional<std::string> replacement;
        std::optional<double> targetDuration;
        std::optional<double> liveCushion;
    };
    // Takes in a playlist as read (asked for at `address`, found at `url`, against which its
    // segments' addresses resolve).
    Taken take(const std::string& address, const std::string& url, const std::string& text);
    // What to add to the numbers of a live playlist read again (`now`, its playlist parsed) so that
    // they follow on from the version read before, and whether its server signs its paths.
    static Renumbering renumberingFor(const KnownPlaylist& before, const KnownPlaylist& now);

    // The source is being opened; `again`: a live stream opened again, handed what follows the
    // segments read. Until endOpening().
    void beginOpening(bool again);
    void endOpening();
    // The source has been opened for the first time: a live stream or a recorded one. Later
    // openings read the parts found then.
    void opened(bool live);
    // Opening the live stream again found nothing after what was read (the opening is given up),
    // and its playlist, complete now, says that the stream has ended.
    bool nothingNew() const { return nothingNew_; }
    bool liveEnded() const { return liveEnded_; }

    // A segment was read from `address` (as asked for, not where a redirection led).
    void noteSegmentRead(const std::string& address);
    // `address` answered 404. Whether it is a segment of a recorded video (it is missing); one of
    // a live playlist has expired (passOverExpired).
    bool noteNotFound(const std::string& address);
    // Notes the live segment that expired as read, so that what follows it is asked for next;
    // whether there was one.
    bool passOverExpired();

    // The parts of a recorded playlist with discontinuities, read one at a time; none while it is
    // read whole.
    bool readsByParts() const { return !partStarts_.empty(); }
    std::size_t part() const { return part_; }
    void setPart(std::size_t part) { part_ = part; }
    bool hasNextPart() const { return part_ + 1 < partStarts_.size(); }
    // Where the part being read starts on the playlist's timeline (0 when read whole).
    double partStart() const { return part_ < partStarts_.size() ? partStarts_[part_] : 0; }
    // Where the part being read ends; none for the last part, or while read whole.
    std::optional<double> partEnd() const;
    // The part that holds `time`.
    std::size_t partAt(double time) const;
    // The length of a playlist read by parts.
    double recordedDuration() const { return recordedDuration_; }

    // The recorded playlist's segments are fragmented MPEG-4: FFmpeg's reader finds nothing after
    // a seek in them, so the playlist is opened again from the segment that holds the target.
    bool fragmented() const { return fragmented_; }
    // The time whose segment a complete playlist is handed over from (none: its first).
    void startAt(std::optional<double> time) { startAt_ = time; }
    // The longest target duration of the playlists as read last.
    double longestTargetDuration() const;

private:
    std::optional<std::string> replacementFor(const std::string& key, KnownPlaylist& known, bool live);
    // What the playlist asked for at `address` and found at `url` is known by; `url` is known by
    // it from then on.
    std::string playlistKey(const std::string& address, const std::string& url);
    // A master playlist's media playlists are known by their places in it.
    void noteMaster(const std::string& key, const std::string& url, const std::string& text);

    // What each playlist address met (asked for, found at, listed in a master) is known by.
    std::map<std::string, std::string> playlistKeys_;
    // The media playlists read, by what they are known by, and the full addresses of the segments
    // of those that are complete (recorded).
    std::map<std::string, KnownPlaylist> playlists_;
    std::set<std::string> recordedSegments_;
    // A live stream's segment that its server answered 404 for: it has expired.
    std::optional<std::string> expiredSegment_;
    bool live_ = false;
    bool openedOnce_ = false;
    // Opening a live stream again: FFmpeg is handed what follows the segments read.
    bool reopeningLive_ = false;
    std::set<std::string> reopenedPlaylists_; // the playlists handed out so while opening
    std::atomic<bool> nothingNew_{false};
    bool liveEnded_ = false;
    // A recorded playlist with discontinuities: where its parts start (none: it is read whole), the
    // part being read, and its whole length.
    std::vector<double> partStarts_;
    std::size_t part_ = 0;
    double recordedDuration_ = 0;
    bool fragmented_ = false;
    std::optional<double> startAt_;
};

} // namespace media::detail
