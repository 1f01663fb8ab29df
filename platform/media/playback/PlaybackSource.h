#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace media::detail {

// Where a pipeline reads from: an http or https address, or bytes in memory (sound files only).
struct PlaybackSource {
    std::string url;
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
};

} // namespace media::detail
