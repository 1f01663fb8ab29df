/*
 * Draws a numbered test picture, reads the number back from pixels, and generates a sine tone.
 * Drawing and reading share the same cell boundaries and band height, so a change to either must
 * keep both sides in step. Reading works from averaged brightness and gives up as soon as one cell
 * is unclear or a guard cell has the wrong colour. No state is kept between calls: the frame
 * number alone sets the position of the bars, and the sample index alone sets the phase of the
 * tone.
 */
#include "platform/media/TestPattern.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace media {

namespace {

struct Bgr {
    std::uint8_t b, g, r;
};

constexpr std::array<Bgr, 8> bars{{
    {191, 191, 191}, {0, 191, 191}, {191, 191, 0}, {0, 191, 0},
    {191, 0, 191}, {0, 0, 191}, {191, 0, 0}, {16, 16, 16},
}};

// The cell's state: the guards, then the number's bits.
bool cellIsWhite(int cell, std::uint32_t number) {
    if (cell == 0) return true;
    if (cell == TestPattern::cellCount - 1) return false;
    const int bit = TestPattern::cellCount - 2 - cell; // cell 1 carries bit 13
    return ((number >> bit) & 1u) != 0;
}

// Multiplying before dividing spreads the rounding, so the cells cover the width without gaps: at
// width 100 the first cells start at 0, 6, 12, 18 and 25. The wider type keeps the product from
// overflowing.
int cellStart(int cell, int width) { return static_cast<int>(static_cast<long long>(cell) * width / TestPattern::cellCount); }

double luminance(const ui::PixelBuffer& picture, int x, int y) {
    const auto p = picture.pixel(x, y);
    return 0.299 * p.r + 0.587 * p.g + 0.114 * p.b;
}

} // namespace

int TestPattern::bandHeight(int height) { return std::max(1, height / 6); }

std::shared_ptr<VideoFrame> TestPattern::frame(int width, int height, std::uint32_t frameNumber, double time) {
    auto frame = std::make_shared<VideoFrame>(width, height, time);
    draw(*frame, frameNumber);
    return frame;
}

void TestPattern::draw(VideoFrame& frame, std::uint32_t frameNumber) {
    const int width = frame.width(), height = frame.height();
    if (width == 0 || height == 0) return;
    // Only fourteen bits fit in the band, so 16384 is drawn as 0.
    frameNumber %= frameNumberModulus;
    const int band = bandHeight(height);

    // One row of each part, then copied down: drawing stays a memory copy per row.
    std::vector<std::uint8_t> bandRow(static_cast<std::size_t>(width) * 4);
    for (int cell = 0; cell < cellCount; ++cell) {
        const std::uint8_t value = cellIsWhite(cell, frameNumber) ? 255 : 0;
        for (int x = cellStart(cell, width); x < cellStart(cell + 1, width); ++x) {
            auto* p = &bandRow[static_cast<std::size_t>(x) * 4];
            p[0] = p[1] = p[2] = value;
            p[3] = 0xFF;
        }
    }
    std::vector<std::uint8_t> barRow(static_cast<std::size_t>(width) * 4);
    const int barWidth = std::max(1, width / static_cast<int>(bars.size()));
    // The bars move left by a 64th of the width per frame, at least one pixel. At width 640 that
    // is 10 pixels, so frame 8 is shifted by 80, exactly one bar.
    const int shift = static_cast<int>((static_cast<long long>(frameNumber) * std::max(1, width / 64)) % width);
    for (int x = 0; x < width; ++x) {
        // The last modulo handles widths that eight does not divide: at width 100 a bar is 12
        // pixels wide, and positions 96 to 99 give 8, which wraps to bar 0.
        const int bar = ((x + shift) % width) / barWidth % static_cast<int>(bars.size());
        auto* p = &barRow[static_cast<std::size_t>(x) * 4];
        p[0] = bars[bar].b;
        p[1] = bars[bar].g;
        p[2] = bars[bar].r;
        p[3] = 0xFF;
    }
    for (int y = 0; y < height; ++y) {
        const auto& source = y < band ? bandRow : barRow;
        std::copy(source.begin(), source.end(), frame.row(y));
    }
}

std::optional<std::uint32_t> TestPattern::frameNumber(const ui::PixelBuffer& picture) {
    const int width = picture.width(), height = picture.height();
    // Each cell needs at least two pixels across, and six rows are the fewest that give a band of
    // a full sixth.
    if (width < cellCount * 2 || height < 6) return std::nullopt;
    const int band = bandHeight(height);
    std::uint32_t number = 0;
    for (int cell = 0; cell < cellCount; ++cell) {
        const int x0 = cellStart(cell, width), x1 = cellStart(cell + 1, width);
        // The middle half of the cell, away from edges that encoding smears.
        const int sx0 = x0 + (x1 - x0) / 4, sx1 = std::max(sx0 + 1, x1 - (x1 - x0) / 4);
        const int sy0 = band / 4, sy1 = std::max(sy0 + 1, band - band / 4);
        double sum = 0;
        int count = 0;
        for (int y = sy0; y < sy1; ++y)
            for (int x = sx0; x < sx1; ++x, ++count) sum += luminance(picture, x, y);
        const double mean = sum / std::max(1, count);
        const bool white = mean >= 128;
        // Means of 64 or less count as black and 192 or more as white. The range between is
        // refused rather than guessed.
        if (mean > 64 && mean < 192) return std::nullopt; // neither black nor white: not our band
        if (cell == 0 && !white) return std::nullopt;
        if (cell == cellCount - 1) {
            if (white) return std::nullopt;
            break;
        }
        // Shifting in cells 1 to 14 from the left rebuilds the number, most significant bit first:
        // for 5 only cells 12 and 14 are white.
        if (cell > 0) number = (number << 1) | (white ? 1u : 0u);
    }
    return number;
}

std::optional<std::uint32_t> TestPattern::frameNumber(const VideoFrame& frame) { return frameNumber(frame.pixels()); }

void ToneGenerator::fill(float* out, std::size_t frames, int channels, int sampleRate, std::uint64_t firstSample) const {
    if (sampleRate <= 0 || channels <= 0) return;
    for (std::size_t i = 0; i < frames; ++i) {
        // The phase comes from the absolute sample index, so a caller that advances firstSample by
        // the frames already filled gets no jump between buffers. Dropping the whole cycles keeps
        // the argument of the sine within one turn, however long the tone runs.
        const double cycles = frequency_ * static_cast<double>(firstSample + i) / sampleRate;
        const double phase = 2 * std::numbers::pi * (cycles - std::floor(cycles));
        const auto value = static_cast<float>(amplitude_ * std::sin(phase));
        for (int c = 0; c < channels; ++c) out[i * channels + c] = value;
    }
}

} // namespace media
