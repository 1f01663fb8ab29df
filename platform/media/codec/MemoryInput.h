#pragma once

// Internal to platform/media: FFmpeg reading from bytes in memory, and the check that bytes hold
// sound in a format a player takes.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/codec/FFmpegSupport.h"

struct AVIOContext;

namespace media::ffmpeg {

using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// An AVIOContext over shared bytes (read and seek); freed with the object.
class MemoryInput {
public:
    explicit MemoryInput(Bytes bytes);
    ~MemoryInput();
    MemoryInput(const MemoryInput&) = delete;
    MemoryInput& operator=(const MemoryInput&) = delete;

    AVIOContext* context() const { return context_; }

private:
    static int read(void* opaque, std::uint8_t* buffer, int size);
    static std::int64_t seek(void* opaque, std::int64_t offset, int whence);

    Bytes bytes_;
    std::int64_t position_ = 0;
    AVIOContext* context_ = nullptr;
};

// Whether a demuxer FFmpeg picked reads a sound file format the audio player takes (CAF, WAVE,
// MP3, AAC, MPEG-4 audio, Ogg, FLAC, AIFF).
bool isSoundFileFormat(const char* demuxerNames);

struct SoundDescription {
    std::optional<double> duration;
    int sampleRate = 0;
    int channels = 0;
};

// Opens the bytes on the calling thread and decodes their first sound: their description, or why
// they are no sound a player takes (also when their rate or channels are out of bounds:
// isSoundFormatInBounds).
std::expected<SoundDescription, std::string> probeSound(const Bytes& bytes);

} // namespace media::ffmpeg
