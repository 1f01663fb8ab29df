#include "platform/render/BoxBlur.h"

#include <algorithm>
#include <vector>

namespace ui {

namespace {

// One pass of a running-sum box of 2r+1 taps over `count` samples `step` bytes apart; edges
// repeat the end samples so a blurred shape does not fade against the border.
void boxPass(std::uint8_t* line, int count, int step, int r, std::vector<std::uint8_t>& scratch) {
    scratch.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) scratch[static_cast<std::size_t>(i)] = line[static_cast<std::ptrdiff_t>(i) * step];
    const int taps = 2 * r + 1;
    auto at = [&](int i) { return static_cast<int>(scratch[static_cast<std::size_t>(std::clamp(i, 0, count - 1))]); };
    int sum = 0;
    for (int i = -r; i <= r; ++i) sum += at(i);
    for (int i = 0; i < count; ++i) {
        line[static_cast<std::ptrdiff_t>(i) * step] = static_cast<std::uint8_t>((sum + taps / 2) / taps);
        sum += at(i + r + 1) - at(i - r);
    }
}

} // namespace

void BoxBlur::apply(std::uint8_t* data, int width, int height, int stride, int channels, int radius) {
    if (!data || width <= 0 || height <= 0 || radius <= 0) return;
    // Three passes of radius r/√3-ish add up to about a Gaussian of sigma r/2..r.
    const int r = std::max(1, radius / 2);
    std::vector<std::uint8_t> scratch;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height; ++y)
            for (int c = 0; c < channels; ++c)
                boxPass(data + static_cast<std::ptrdiff_t>(y) * stride + c, width, channels, r, scratch);
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                boxPass(data + static_cast<std::ptrdiff_t>(x) * channels + c, height, stride, r, scratch);
    }
}

} // namespace ui
