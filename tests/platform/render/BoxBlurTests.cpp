/*
 * Checks ui::BoxBlur::apply byte for byte against a slow, direct blur written here. A comparison
 * fills a picture with padded rows, copies it, runs referenceBlur on the copy and apply on the
 * picture, both in place, then compares the bytes that belong to pixels. One test uses random
 * bytes, another flat shapes, and the last checks results known without the reference.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/render/BoxBlur.h"

namespace {

// The plain definition: per pass, every row then every column averaged over 2r+1 samples with the
// end samples repeated, rounded to nearest.
void referenceBlur(std::vector<std::uint8_t>& data, int width, int height, int stride, int channels, int radius) {
    // Each side takes half the radius, but at least one sample: radius 9 gives r = 4 and 9 taps,
    // radius 2 gives r = 1 and 3 taps. Radius 0 would still blur here, so that case is tested
    // without this function.
    const int r = std::max(1, radius / 2), taps = 2 * r + 1;
    auto blurLine = [&](std::size_t start, int count, std::size_t step) {
        // The line is copied first because results go back into the same bytes; otherwise sample i
        // would average neighbours already blurred in this pass.
        std::vector<int> in(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            in[static_cast<std::size_t>(i)] = data[start + static_cast<std::size_t>(i) * step];
        for (int i = 0; i < count; ++i) {
            int sum = 0;
            for (int k = -r; k <= r; ++k) sum += in[static_cast<std::size_t>(std::clamp(i + k, 0, count - 1))];
            // Adding taps / 2 before the integer division rounds to nearest: with 3 taps a sum of
            // 5 gives (5 + 1) / 3 = 2, where plain division gives 1.
            data[start + static_cast<std::size_t>(i) * step] = static_cast<std::uint8_t>((sum + taps / 2) / taps);
        }
    };
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height; ++y)
            for (int c = 0; c < channels; ++c)
                blurLine(static_cast<std::size_t>(y * stride + c), width, static_cast<std::size_t>(channels));
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                blurLine(static_cast<std::size_t>(x * channels + c), height, static_cast<std::size_t>(stride));
    }
}

TEST(BoxBlurTest, MatchesThePlainDefinitionForMasksAndColourPictures) {
    // Radius 24 on a width of 5 and radius 30 on 3 x 2 average 25 and 31 samples, more than the
    // line holds, so the repeated end samples carry much of the sum.
    struct Case {
        int width, height, channels, radius;
    } cases[] = {
        {1, 1, 1, 4}, {7, 3, 1, 2}, {40, 30, 1, 9}, {5, 50, 1, 24}, {33, 17, 4, 6}, {3, 2, 4, 30},
    };
    std::mt19937 random(7);
    for (const Case& c : cases) {
        const int stride = c.width * c.channels + 5; // rows padded, as surfaces are
        std::vector<std::uint8_t> data(static_cast<std::size_t>(stride * c.height));
        for (auto& byte : data) byte = static_cast<std::uint8_t>(random() % 256);
        std::vector<std::uint8_t> expected = data;
        referenceBlur(expected, c.width, c.height, stride, c.channels, c.radius);
        ui::BoxBlur::apply(data.data(), c.width, c.height, stride, c.channels, c.radius);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width * c.channels; ++x) {
                const auto at = static_cast<std::size_t>(y * stride + x);
                ASSERT_EQ(data[at], expected[at]) << c.width << "x" << c.height << "x" << c.channels << " radius "
                                                  << c.radius << " at " << x << "," << y;
            }
    }
}

TEST(BoxBlurTest, ShapesWithLongEqualRowsAndColumnsMatchThePlainDefinition) {
    // Rounded boxes on a clear ground, as shadow masks and frosted bars are: long runs of equal
    // rows and columns, which the blur shortens and widens again.
    struct Case {
        int width, height, channels, radius;
        int left, top, right, bottom, corner;
    } cases[] = {
        {200, 120, 1, 6, 30, 20, 170, 100, 12},
        {90, 300, 1, 24, 10, 0, 80, 300, 20}, // the box runs off the top and bottom
        {160, 70, 4, 8, 0, 10, 160, 60, 0},
        {40, 40, 1, 30, 5, 5, 35, 35, 4}, // runs too short to shorten
    };
    for (const Case& c : cases) {
        const int stride = c.width * c.channels + 3;
        std::vector<std::uint8_t> data(static_cast<std::size_t>(stride * c.height), 0);
        for (int y = c.top; y < c.bottom; ++y)
            for (int x = c.left; x < c.right; ++x) {
                // dx and dy are how far the pixel lies beyond the nearest corner centre, or 0
                // between the centres. In the first case x = 30 gives 12 and x = 42 gives 0, so
                // pixel (30, 20) has 144 + 144 > 144 and stays clear. A corner of 0 fills the
                // whole box.
                const int dx = std::max({c.left + c.corner - x, x - (c.right - 1 - c.corner), 0});
                const int dy = std::max({c.top + c.corner - y, y - (c.bottom - 1 - c.corner), 0});
                if (dx * dx + dy * dy > c.corner * c.corner) continue;
                for (int k = 0; k < c.channels; ++k) {
                    const auto at = static_cast<std::size_t>(y * stride + x * c.channels + k);
                    data[at] = static_cast<std::uint8_t>(200 + k * 15);
                }
            }
        std::vector<std::uint8_t> expected = data;
        referenceBlur(expected, c.width, c.height, stride, c.channels, c.radius);
        ui::BoxBlur::apply(data.data(), c.width, c.height, stride, c.channels, c.radius);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width * c.channels; ++x) {
                const auto at = static_cast<std::size_t>(y * stride + x);
                ASSERT_EQ(data[at], expected[at])
                    << c.width << "x" << c.height << "x" << c.channels << " at " << x << "," << y;
            }
    }
}

TEST(BoxBlurTest, ASolidAreaStaysSolidAndNoRadiusLeavesThePictureAlone) {
    std::vector<std::uint8_t> solid(20 * 20, 200);
    ui::BoxBlur::apply(solid.data(), 20, 20, 20, 1, 8);
    EXPECT_TRUE(std::all_of(solid.begin(), solid.end(), [](std::uint8_t v) { return v == 200; }));

    std::vector<std::uint8_t> dot(9, 0);
    dot[4] = 255;
    const auto before = dot;
    ui::BoxBlur::apply(dot.data(), 3, 3, 3, 1, 0);
    EXPECT_EQ(dot, before);
}

} // namespace
