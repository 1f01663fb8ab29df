#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/media/MediaSettings.h"
#include "platform/media/VideoFrame.h"

namespace media {

// Writes pictures and sound into a media file: H.264 video and AAC audio into MPEG-4 (ready for
// progressive playback), MPEG-TS or an HLS playlist with its segments; IMA ADPCM or linear PCM
// audio into CAF or WAVE. Calls are synchronous: run it off the main thread for long work.
// The file is created readable by its owner alone.
class AssetWriter {
public:
    enum class FileType {
        MPEG4,
        MPEGTransportStream,
        // `path` names the playlist; segments "<stem>NNN.ts" are written beside it.
        HLS,
        CoreAudio,
        WAVE,
    };

    // `segmentDuration` sets the length of HLS segments.
    static std::expected<std::unique_ptr<AssetWriter>, std::string> make(const std::filesystem::path& path, FileType type,
                                                                         std::optional<VideoSettings> video,
                                                                         std::optional<AudioSettings> audio,
                                                                         double segmentDuration = 2);
    ~AssetWriter();
    AssetWriter(const AssetWriter&) = delete;
    AssetWriter& operator=(const AssetWriter&) = delete;

    // A picture at frame.time() seconds; times must grow.
    std::expected<void, std::string> appendVideo(const VideoFrame& frame);
    // Interleaved samples at the audio settings' rate and channel count, following the last ones.
    std::expected<void, std::string> appendAudio(std::span<const float> samples);
    // Writes what is left and closes the file. Nothing can be appended afterwards.
    std::expected<void, std::string> finishWriting();

    const std::filesystem::path& path() const { return path_; }

private:
    struct Impl;
    AssetWriter(std::filesystem::path path, std::unique_ptr<Impl> impl);

    std::filesystem::path path_;
    std::unique_ptr<Impl> impl_;
};

} // namespace media
