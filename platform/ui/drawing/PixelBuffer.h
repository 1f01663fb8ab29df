#pragma once

#include <cstdint>
#include <vector>

namespace ui {

// Straight (not premultiplied) 8-bit RGBA pixels, row after row with no padding: what snapshots
// and images hand to tests and encoders.
class PixelBuffer {
public:
    struct Rgba {
        std::uint8_t r = 0, g = 0, b = 0, a = 0;
        bool operator==(const Rgba&) const = default;
    };

    PixelBuffer() = default;
    PixelBuffer(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    bool isEmpty() const { return width_ == 0 || height_ == 0; }

    // Out-of-range coordinates read as transparent black.
    Rgba pixel(int x, int y) const;
    void setPixel(int x, int y, Rgba value);

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::vector<std::uint8_t>& bytes() { return bytes_; }

private:
    int width_ = 0, height_ = 0;
    std::vector<std::uint8_t> bytes_;
};

} // namespace ui
