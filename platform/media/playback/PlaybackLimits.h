#pragma once

// Internal to platform/media: the bounds a pipeline keeps to, in time, bytes and requests.

#include <cstddef>
#include <optional>

namespace media::detail {

struct PlaybackLimits {
    // Read ahead of the playback time (the look-ahead), pictures decoded as far ahead.
    double forwardSeconds = 2.0;
    // Once it has read and decoded all it may, the worker rests until playback has gone on this
    // far, or what is decoded ahead runs under half the look-ahead: it reads and decodes in
    // bursts, not a picture at a time as the playback time moves (each waking of the worker and
    // of the decoder's threads costs more than the picture it would bring).
    double refillSeconds = 0.25;
    // The ceiling of the decoded pictures held, as decoded or converted for display (one is always
    // allowed): the whole look-ahead of 720p30 (about 85 MiB), 1.3 s of 1080p30, 0.3 s of 4K. With
    // the decoder's own pictures and those being shown, a 1080p player holds under 200 MiB.
    std::size_t videoBytes = std::size_t{128} << 20;
    // Pictures converted for display ahead of the playback time.
    std::size_t convertedPictures = 3;
    // Compressed pictures read and not yet decoded, held at most.
    std::size_t packetBytes = std::size_t{16} << 20;
    // The largest playlist read (after any gzip is undone): a few hours of segments with long
    // signed addresses fit, while a million-segment list, which the demuxer would keep as hundreds
    // of megabytes of segment records, is refused.
    std::size_t playlistBytes = std::size_t{4} << 20;
    // Opening again after a break: this many attempts, the first after `firstRetryDelay` seconds,
    // each pause twice the one before, up to `longestRetryDelay`.
    int retries = 5;
    double firstRetryDelay = 0.5;
    double longestRetryDelay = 8;
    // At most this many playlists, segments and keys opened within `openWindowSeconds` (or while
    // the source is being opened): a playlist that names itself, or a server that answers every
    // request with another playlist, ends here instead of asking thousands of times a second. A
    // seek starts the count again: the opens it causes are the user's doing.
    std::size_t maximumOpens = 100;
    double openWindowSeconds = 5;
    // Opening the source (its playlists and first segments) takes at most this long.
    double openSeconds = 45;
    // A live playlist that answers with nothing after what was read is asked for again for this
    // long (a broadcaster reconnecting, a server catching up) before playback gives up, or until
    // the player has waited without media twice past the bound below.
    double liveStallSeconds = 60;
    // A stalled connection fails after this long without data.
    double stalledSeconds = 15;
    // The player never waits with nothing in flight (see the top of PlaybackPipeline.h). Off only to show
    // what it prevents.
    bool resolveSelfWaits = true;
    // A wait of the player that brings no media for this long past the playlist's target duration
    // (this long for media that is no playlist) opens the source again; the next one fails.
    double stuckSeconds = 10;
};

// The limits a player's pipelines are made with: the defaults, unless a test set others
// (setPlayerPlaybackLimits; none puts the defaults back).
PlaybackLimits playerPlaybackLimits();
void setPlayerPlaybackLimits(std::optional<PlaybackLimits> limits);

} // namespace media::detail
