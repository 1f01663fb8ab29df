#include "platform/render/BoxBlur.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace ui {

namespace {

// Rounded averages of a box of `taps` samples, looked up by their sum: the same values as
// (sum + taps / 2) / taps without a division per sample.
std::vector<std::uint8_t> averages(int taps) {
    std::vector<std::uint8_t> table(static_cast<std::size_t>(255 * taps + 1));
    for (std::size_t sum = 0; sum < table.size(); ++sum)
        table[sum] = static_cast<std::uint8_t>((static_cast<int>(sum) + taps / 2) / taps);
    return table;
}

// One running-sum box of 2r+1 taps along each row, channels apart; edges repeat the end samples
// so a blurred shape does not fade against the border.
void horizontalPass(std::uint8_t* data, int width, int height, int stride, int channels, int r,
                    const std::vector<std::uint8_t>& average, std::vector<std::uint8_t>& padded) {
    const std::ptrdiff_t c = channels;
    const std::ptrdiff_t rowBytes = static_cast<std::ptrdiff_t>(width) * c;
    padded.resize(static_cast<std::size_t>(rowBytes + 2 * (r + 1) * c));
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = data + static_cast<std::ptrdiff_t>(y) * stride;
        // padded[(i + r + 1) * c + k] is sample i of channel k, for i in -r-1 ... width+r.
        std::uint8_t* line = padded.data();
        for (int i = 0; i <= r; ++i) std::memcpy(line + i * c, row, static_cast<std::size_t>(c));
        std::memcpy(line + (r + 1) * c, row, static_cast<std::size_t>(rowBytes));
        for (int i = 0; i <= r; ++i)
            std::memcpy(line + (r + 1) * c + rowBytes + i * c, row + rowBytes - c, static_cast<std::size_t>(c));
        for (std::ptrdiff_t k = 0; k < c; ++k) {
            const std::uint8_t* at = line + (r + 1) * c + k; // sample 0 of this channel
            int sum = 0;
            for (int i = -r; i <= r; ++i) sum += at[i * c];
            std::uint8_t* out = row + k;
            for (int i = 0; i < width; ++i) {
                out[i * c] = average[static_cast<std::size_t>(sum)];
                sum += at[(i + r + 1) * c] - at[(i - r) * c];
            }
        }
    }
}

// The same box down each column, run over whole rows at a time so memory is read in order.
void verticalPass(std::uint8_t* data, int width, int height, int stride, int channels, int r,
                  const std::vector<std::uint8_t>& average, std::vector<std::uint8_t>& copy, std::vector<int>& sums) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
    copy.resize(rowBytes * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        std::memcpy(copy.data() + rowBytes * static_cast<std::size_t>(y),
                    data + static_cast<std::ptrdiff_t>(y) * stride, rowBytes);
    const auto source = [&](int y) {
        return copy.data() + rowBytes * static_cast<std::size_t>(std::clamp(y, 0, height - 1));
    };
    sums.assign(rowBytes, 0);
    for (int i = -r; i <= r; ++i) {
        const std::uint8_t* in = source(i);
        for (std::size_t x = 0; x < rowBytes; ++x) sums[x] += in[x];
    }
    for (int y = 0; y < height; ++y) {
        std::uint8_t* out = data + static_cast<std::ptrdiff_t>(y) * stride;
        const std::uint8_t* entering = source(y + r + 1);
        const std::uint8_t* leaving = source(y - r);
        for (std::size_t x = 0; x < rowBytes; ++x) {
            out[x] = average[static_cast<std::size_t>(sums[x])];
            sums[x] += entering[x] - leaving[x];
        }
    }
}

void blurInPlace(std::uint8_t* data, int width, int height, int stride, int channels, int r) {
    const std::vector<std::uint8_t> average = averages(2 * r + 1);
    std::vector<std::uint8_t> scratch;
    std::vector<int> sums;
    for (int pass = 0; pass < 3; ++pass) {
        horizontalPass(data, width, height, stride, channels, r, average, scratch);
        verticalPass(data, width, height, stride, channels, r, average, scratch, sums);
    }
}

struct Run {
    int first = 0, length = 0;
};

// The longest run of equal neighbours among `count` items, `equal(i)` telling whether item i
// equals item i - 1.
template <class Equal>
Run longestRun(int count, const Equal& equal) {
    Run best, current;
    for (int i = 1; i < count; ++i) {
        if (equal(i)) {
            if (current.length == 0) current = {i - 1, 1};
            ++current.length;
            if (current.length > best.length) best = current;
        } else {
            current = {};
        }
    }
    return best;
}

void blur(std::uint8_t* data, int width, int height, int stride, int channels, int r);

// Rows (or columns) further than the three passes reach from both ends of a run of equal ones
// all come out the same: the run is blurred shortened to what the passes can tell apart, and its
// middle repeated afterwards. Shadows of rectangles are mostly such runs, both ways.
constexpr int spread(int r) { return 3 * r + 1; }

bool blurWithFewerRows(std::uint8_t* data, int width, int height, int stride, int channels, int r) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
    const auto row = [&](int y) { return data + static_cast<std::ptrdiff_t>(y) * stride; };
    const Run run = longestRun(height, [&](int y) { return std::memcmp(row(y), row(y - 1), rowBytes) == 0; });
    const int kept = 2 * spread(r) + 1;
    if (run.length < kept + 16) return false;
    const int dropped = run.length - kept;
    const int shortHeight = height - dropped;
    const int cut = run.first + spread(r); // the middle of the shortened run
    const auto source = [&](int y) { return y <= cut ? y : y + dropped; };
    std::vector<std::uint8_t> shortened(rowBytes * static_cast<std::size_t>(shortHeight));
    for (int y = 0; y < shortHeight; ++y)
        std::memcpy(shortened.data() + rowBytes * static_cast<std::size_t>(y), row(source(y)), rowBytes);
    blur(shortened.data(), width, shortHeight, static_cast<int>(rowBytes), channels, r);
    for (int y = 0; y < height; ++y) {
        const int from = y <= cut ? y : y >= cut + dropped ? y - dropped : cut;
        std::memcpy(row(y), shortened.data() + rowBytes * static_cast<std::size_t>(from), rowBytes);
    }
    return true;
}

bool blurWithFewerColumns(std::uint8_t* data, int width, int height, int stride, int channels, int r) {
    const std::size_t pixel = static_cast<std::size_t>(channels);
    const auto at = [&](int x, int y) { return data + static_cast<std::ptrdiff_t>(y) * stride + x * channels; };
    const Run run = longestRun(width, [&](int x) {
        for (int y = 0; y < height; ++y)
            if (std::memcmp(at(x, y), at(x - 1, y), pixel) != 0) return false;
        return true;
    });
    const int kept = 2 * spread(r) + 1;
    if (run.length < kept + 16) return false;
    const int dropped = run.length - kept;
    const int shortWidth = width - dropped;
    const int cut = run.first + spread(r);
    const std::size_t shortRow = static_cast<std::size_t>(shortWidth) * pixel;
    std::vector<std::uint8_t> shortened(shortRow * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        std::uint8_t* out = shortened.data() + shortRow * static_cast<std::size_t>(y);
        std::memcpy(out, at(0, y), static_cast<std::size_t>(cut + 1) * pixel);
        std::memcpy(out + static_cast<std::size_t>(cut + 1) * pixel, at(cut + 1 + dropped, y),
                    static_cast<std::size_t>(shortWidth - cut - 1) * pixel);
    }
    blur(shortened.data(), shortWidth, height, static_cast<int>(shortRow), channels, r);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = shortened.data() + shortRow * static_cast<std::size_t>(y);
        std::memcpy(at(0, y), in, static_cast<std::size_t>(cut + 1) * pixel);
        const std::uint8_t* middle = in + static_cast<std::size_t>(cut) * pixel;
        for (int x = cut + 1; x < cut + dropped; ++x) std::memcpy(at(x, y), middle, pixel);
        std::memcpy(at(cut + dropped, y), middle, static_cast<std::size_t>(shortWidth - cut) * pixel);
    }
    return true;
}

void blur(std::uint8_t* data, int width, int height, int stride, int channels, int r) {
    if (blurWithFewerRows(data, width, height, stride, channels, r)) return;
    if (blurWithFewerColumns(data, width, height, stride, channels, r)) return;
    blurInPlace(data, width, height, stride, channels, r);
}

} // namespace

void BoxBlur::apply(std::uint8_t* data, int width, int height, int stride, int channels, int radius) {
    if (!data || width <= 0 || height <= 0 || radius <= 0 || channels <= 0) return;
    // Three passes of radius r/√3-ish add up to about a Gaussian of sigma r/2..r.
    blur(data, width, height, stride, channels, std::max(1, radius / 2));
}

} // namespace ui
