#pragma once

// libjpeg-turbo's own encode, for the tests and benchmarks that hold the images' JPEG to it.

#include <cstdint>
#include <span>
#include <vector>

namespace testsupport {

struct LibjpegSettings {
    int quality = 90;
    // Colour at the resolution of brightness (the images' encoder does so above quality 90).
    bool fullColour = false;
    bool progressive = false;
};

// JPEG of RGB rows (`rgb`: width * 3 bytes a row, row after row) with libjpeg's defaults and
// `settings`.
std::vector<std::uint8_t> libjpegEncode(std::span<const std::uint8_t> rgb, int width, int height,
                                        const LibjpegSettings& settings);

} // namespace testsupport
