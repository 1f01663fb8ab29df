#pragma once

// Internal to platform/media: the little of an HLS media playlist that the player's worker needs
// to know and to change. FFmpeg reads the playlists itself; the worker reads each one first, as
// it comes in, to learn its segments (their sequence numbers, lengths, and where a discontinuity
// starts a new part) and, where FFmpeg should start elsewhere or stop at a discontinuity, hands
// it an excerpt of the playlist instead.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace media::detail {

class HLSPlaylist {
public:
    struct Segment {
        std::string uri; // as written
        std::int64_t sequence = 0;
        // Where it starts in the playlist's time: the lengths of the segments before it.
        double start = 0;
        double duration = 0;
        // A discontinuity comes before it: its time stamps need not follow on from the last ones.
        bool discontinuity = false;
    };
    // A part between discontinuities: segments [first, end), starting at `start` seconds.
    struct Run {
        std::size_t first = 0;
        std::size_t end = 0;
        double start = 0;
    };

    // A media playlist's segments; none for a master playlist or for text that is no playlist.
    static std::optional<HLSPlaylist> parse(std::string_view text);

    const std::vector<Segment>& segments() const { return segments_; }
    // It says that no more segments follow.
    bool isComplete() const { return complete_; }
    double targetDuration() const { return targetDuration_; }
    double duration() const;
    // Its parts between discontinuities, in order (one for a playlist without any).
    std::vector<Run> runs() const;

    // The playlist keeping only segments [first, end): its own tags as written, the media
    // sequence number of `first` (with `renumbering` added), the key and map in force there, byte
    // ranges written in full, and the end mark when `complete` (without it, what follows the last
    // segment is kept).
    std::string excerpt(std::size_t first, std::size_t end, bool complete, std::int64_t renumbering = 0) const;

private:
    struct Entry {
        std::vector<std::string> lines; // the segment's tags and its address
        std::optional<std::string> key; // the key tag in force for it
        std::optional<std::string> map; // the map tag in force for it
    };

    std::vector<std::string> header_;
    std::vector<Segment> segments_;
    std::vector<Entry> entries_; // one a segment
    std::vector<std::string> trailer_;
    bool complete_ = false;
    double targetDuration_ = 0;
};

} // namespace media::detail
