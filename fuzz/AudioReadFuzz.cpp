// Feeds arbitrary bytes to the reading of sound files (FFmpeg from memory, as the audio player
// opens them): the container, the first sound's rate and channels, and its first frames decoded.
// Nothing may crash, leak, read out of bounds, or size anything by a rate or channel count out of
// bounds, whatever the bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/media/codec/MemoryInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(data, data + size);
    if (auto sound = media::ffmpeg::probeSound(bytes)) (void)sound->sampleRate;
    return 0;
}
