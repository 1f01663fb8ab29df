#pragma once

#include <cstdint>

namespace ui {

// Three box-blur passes in each direction: close to a Gaussian of sigma ≈ radius, in time that
// does not depend on the radius. Works on 8-bit channels in place; `channels` interleaved bytes
// per pixel (1 for an alpha mask, 4 for premultiplied ARGB), rows `stride` bytes apart.
class BoxBlur {
public:
    static void apply(std::uint8_t* data, int width, int height, int stride, int channels, int radius);
};

} // namespace ui
