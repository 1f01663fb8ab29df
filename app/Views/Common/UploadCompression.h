#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ui {
class Image;
}

// A picked picture (an avatar, a team logo) as JPEG for its upload: encoded at quality 0.85 and
// again 0.15 lower while the result is above 500000 bytes and the lowered quality stays above
// 0.1, so at most five encodings (0.85, 0.70, 0.55, 0.40, 0.25); the last result is used whatever
// its size. Empty when the last encoding failed.
struct CompressedUpload {
    std::vector<std::uint8_t> data;
    int passes = 0;
};

inline constexpr std::size_t uploadTargetBytes = 500000;

CompressedUpload compressForUpload(const ui::Image& image);
