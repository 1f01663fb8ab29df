/*
 * Exercises ui::Image end to end: pixel buffers are turned into images, encoded, decoded again and
 * compared with what went in. Most tests start from the two-coloured picture of sample() and judge
 * colours either exactly or through distance(), which allows for rounding and lossy coding.
 * Failure is tested as a null image. The bundle lookup test changes the images' resources
 * directory, which is shared by the static calls, and sets it back at its end.
 */
#include <gtest/gtest.h>

#include <webp/encode.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

using ui::Color;
using ui::Image;
using ui::PixelBuffer;

namespace {

// A 16 x 8 picture: left half opaque red, right half half-transparent blue.
PixelBuffer sample() {
    PixelBuffer pixels(16, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) pixels.setPixel(x, y, x < 8 ? PixelBuffer::Rgba{255, 0, 0, 255} : PixelBuffer::Rgba{0, 0, 255, 128});
    return pixels;
}

// Sums the absolute differences of the four channels, so 0 means equal and 1020 (4 x 255) is the
// most. A limit of 2 therefore bounds the whole pixel, not each channel.
int distance(PixelBuffer::Rgba a, PixelBuffer::Rgba b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) + std::abs(a.a - b.a);
}

TEST(ImageTest, PngRoundTripKeepsEveryPixel) {
    auto image = Image::fromPixels(sample(), 2);
    ASSERT_TRUE(image);
    // 16 x 8 pixels at scale 2 make 8 x 4 points.
    EXPECT_EQ(image->size(), (ui::Size{8, 4})) << "size is in points at the image's scale";
    const auto png = image->pngData();
    // A PNG begins with an 8-byte signature, so anything longer holds more than that.
    ASSERT_GT(png.size(), 8u);
    auto decoded = Image::fromData(png);
    ASSERT_TRUE(decoded);
    const PixelBuffer back = decoded->pixels();
    ASSERT_EQ(back.width(), 16);
    ASSERT_EQ(back.height(), 8);
    EXPECT_EQ(back.pixel(2, 2), (PixelBuffer::Rgba{255, 0, 0, 255}));
    EXPECT_LE(distance(back.pixel(12, 5), {0, 0, 255, 128}), 2) << "premultiplication loses at most a step";
}

TEST(ImageTest, JpegQualityTradesSizeForFidelity) {
    // x * 4 reaches 252 at most and the product is taken modulo 256, so each value fits a byte.
    // The busy pattern leaves the encoder detail to drop, which makes the two quality levels
    // differ in size.
    PixelBuffer noisy(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            noisy.setPixel(x, y, {static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>((x * y) % 256),
                                  static_cast<std::uint8_t>(y * 4), 255});
    auto image = Image::fromPixels(noisy);
    const auto high = image->jpegData(0.95), low = image->jpegData(0.1);
    ASSERT_FALSE(high.empty());
    ASSERT_FALSE(low.empty());
    EXPECT_LT(low.size(), high.size());
    // FF D8 is the marker that starts a JPEG stream.
    EXPECT_EQ(high[0], 0xFF);
    EXPECT_EQ(high[1], 0xD8);

    auto decoded = Image::fromData(high);
    ASSERT_TRUE(decoded);
    const PixelBuffer back = decoded->pixels();
    long total = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) total += distance(back.pixel(x, y), noisy.pixel(x, y));
    // The sum is averaged over the 4096 pixels, so 20 is the limit for all four channels together,
    // about 5 each.
    EXPECT_LT(total / (64.0 * 64.0), 20) << "quality 0.95 stays close to the original";

    auto transparent = Image::fromColor(Color(1, 1, 1, 0), {4, 4});
    const PixelBuffer black = Image::fromData(transparent->jpegData(1.0))->pixels();
    EXPECT_LE(distance(black.pixel(1, 1), {0, 0, 0, 255}), 6) << "JPEG has no alpha: clear comes out black";
}

TEST(ImageTest, DecodesWebPAndGifFirstFrame) {
    const PixelBuffer source = sample();
    std::uint8_t* encoded = nullptr;
    // The fourth argument is the stride: 16 pixels of 4 bytes, 64 bytes a row. The encoder
    // allocates the output and returns 0 on failure, hence the check before the bytes are copied
    // and the buffer is given back with WebPFree.
    const std::size_t size = WebPEncodeLosslessRGBA(source.bytes().data(), 16, 8, 16 * 4, &encoded);
    ASSERT_GT(size, 0u);
    const std::vector<std::uint8_t> webp(encoded, encoded + size);
    WebPFree(encoded);
    auto image = Image::fromData(webp);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels().pixel(1, 1), (PixelBuffer::Rgba{255, 0, 0, 255}));
    EXPECT_LE(distance(image->pixels().pixel(12, 1), {0, 0, 255, 128}), 2);

    // 1 x 1 GIF whose only colour is pure green.
    const std::vector<std::uint8_t> gif{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0xFF, 0, 0, 0, 0,
                                        ',', 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, ';'};
    auto decoded = Image::fromData(gif);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pixels().pixel(0, 0), (PixelBuffer::Rgba{0, 255, 0, 255}));
}

TEST(ImageTest, BrokenBytesGiveNoImage) {
    // The whole file is needed for the truncated case: its first 40 bytes hold the signature and
    // header chunk (8 + 25 bytes) but no complete image data.
    const auto png = Image::fromPixels(sample())->pngData();
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o'}},
        {"truncated png", std::vector<std::uint8_t>(png.begin(), png.begin() + 40)},
        {"webp header only", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', ' '}},
    };
    for (const auto& c : cases) EXPECT_EQ(Image::fromData(c.bytes), nullptr) << c.name;
    EXPECT_EQ(Image::fromFile("/nonexistent/picture.png"), nullptr);
}

TEST(ImageTest, ColourResizeAndTemplateDrawing) {
    auto swatch = Image::fromColor(Color(0, 1, 0), {3, 2});
    EXPECT_EQ(swatch->size(), (ui::Size{3, 2}));
    EXPECT_EQ(swatch->pixels().pixel(2, 1), (PixelBuffer::Rgba{0, 255, 0, 255}));

    // The scale of 2 is kept, so 20 x 10 points become 40 x 20 pixels. The red half then spans x 0
    // to 19, and (5, 10) lies well inside it.
    auto bigger = Image::fromPixels(sample(), 2)->resized({20, 10});
    EXPECT_EQ(bigger->size(), (ui::Size{20, 10}));
    EXPECT_EQ(bigger->pixels().width(), 40);
    EXPECT_EQ(bigger->pixels().pixel(5, 10), (PixelBuffer::Rgba{255, 0, 0, 255}));

    auto original = Image::fromPixels(sample());
    EXPECT_FALSE(original->isTemplate());
    auto tinted = original->withRenderingMode(Image::RenderingMode::AlwaysTemplate);
    EXPECT_TRUE(tinted->isTemplate());
    // At scale 1 the 16 x 8 picture fills the context pixel for pixel, so the positions checked
    // below are those of sample().
    ui::GraphicsContext context(ui::Size{16, 8}, 1);
    context.drawImage(*tinted, ui::Rect(0, 0, 16, 8), ui::ContentMode::ScaleToFill, Color(1, 1, 0));
    const PixelBuffer drawn = context.pixels();
    EXPECT_EQ(drawn.pixel(2, 2), (PixelBuffer::Rgba{255, 255, 0, 255})) << "a template draws in the tint";
    EXPECT_LE(distance(drawn.pixel(12, 2), {255, 255, 0, 128}), 2) << "keeping its coverage";
}

TEST(ImageTest, NamedLooksInTheBundleImagesFolderOnly) {
    // The process id keeps test processes running at the same time out of each other's folder.
    const auto root = std::filesystem::temp_directory_path() / ("orv-images-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Images");
    const auto png = Image::fromPixels(sample())->pngData();
    // The temporary stream closes at the end of the statement, so the file is complete before
    // Image::named reads it.
    std::ofstream(root / "Images" / "logo@3x.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // A valid picture one level above Images: a null result for "../secret" then shows that the
    // name is refused, not that decoding failed.
    std::ofstream(root / "secret.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    Image::setResourcesDirectory(root);

    auto logo = Image::named("logo");
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->scale(), 3);
    // 16 pixels at scale 3 give 5.33 points, which has no exact binary form.
    EXPECT_NEAR(logo->size().width, 16.0 / 3, 1e-9);
    EXPECT_EQ(Image::named("missing"), nullptr);
    EXPECT_EQ(Image::named("../secret"), nullptr);
    EXPECT_EQ(Image::named(""), nullptr);

    Image::setResourcesDirectory({});
    std::filesystem::remove_all(root);
}

} // namespace
