#include <gtest/gtest.h>

#include <cairo.h>
#include <webp/encode.h>

#include <cstdlib>
#include <iterator>
#include <random>
#include <string>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

#include "platform/ui/drawing/GraphicsContext.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/images/ImageContent.h"
#include "platform/ui/images/ImageDecoder.h"
#include "platform/ui/views/View.h"
#include "support/HostileInputs.h"
#include "support/LibjpegEncoder.h"

using ui::Color;
using ui::Image;
using ui::PixelBuffer;

namespace {

// A 16 x 8 picture: left half opaque red, right half half-transparent blue.
PixelBuffer sample() {
    PixelBuffer pixels(16, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            pixels.setPixel(x, y, x < 8 ? PixelBuffer::Rgba{255, 0, 0, 255} : PixelBuffer::Rgba{0, 0, 255, 128});
    return pixels;
}

int distance(PixelBuffer::Rgba a, PixelBuffer::Rgba b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) + std::abs(a.a - b.a);
}

// A picture file from tests/fixtures/images.
std::vector<std::uint8_t> fixture(const std::string& name) {
    const char* source = std::getenv("ORV_SOURCE_DIR");
    std::ifstream in(std::filesystem::path(source ? source : ".") / "tests" / "fixtures" / "images" / name,
                     std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ImageTest, PngRoundTripKeepsEveryPixel) {
    auto image = Image::fromPixels(sample(), 2);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (ui::Size{8, 4})) << "size is in points at the image's scale";
    const auto png = image->pngData();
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
    PixelBuffer noisy(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            noisy.setPixel(x, y,
                           {static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>((x * y) % 256),
                            static_cast<std::uint8_t>(y * 4), 255});
    auto image = Image::fromPixels(noisy);
    const auto high = image->jpegData(0.95), low = image->jpegData(0.1);
    ASSERT_FALSE(high.empty());
    ASSERT_FALSE(low.empty());
    EXPECT_LT(low.size(), high.size());
    EXPECT_EQ(high[0], 0xFF);
    EXPECT_EQ(high[1], 0xD8);

    auto decoded = Image::fromData(high);
    ASSERT_TRUE(decoded);
    const PixelBuffer back = decoded->pixels();
    long total = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) total += distance(back.pixel(x, y), noisy.pixel(x, y));
    EXPECT_LT(total / (64.0 * 64.0), 20) << "quality 0.95 stays close to the original";

    auto transparent = Image::fromColor(Color(1, 1, 1, 0), {4, 4});
    const PixelBuffer black = Image::fromData(transparent->jpegData(1.0))->pixels();
    EXPECT_LE(distance(black.pixel(1, 1), {0, 0, 0, 255}), 6) << "JPEG has no alpha: clear comes out black";
}

// JPEG as the images encoded it before the encoder read a picture's own rows: the picture's straight
// pixels (Image::pixels), each colour times its alpha again (the picture over black), as RGB rows.
std::vector<std::uint8_t> jpegOfStraightPixels(const PixelBuffer& pixels, int quality) {
    std::vector<std::uint8_t> rgb;
    rgb.reserve(pixels.bytes().size() / 4 * 3);
    for (std::size_t at = 0; at < pixels.bytes().size(); at += 4)
        for (int c = 0; c < 3; ++c)
            rgb.push_back(static_cast<std::uint8_t>((pixels.bytes()[at + c] * pixels.bytes()[at + 3] + 127) / 255));
    return testsupport::libjpegEncode(rgb, pixels.width(), pixels.height(), {.quality = quality, .fullColour = quality > 90});
}

// A picture whose surface holds `word` (cairo's native ARGB) at each pixel, as a decoder would
// leave it.
std::shared_ptr<Image> surfaceOf(int width, int height, const std::function<std::uint32_t(int x, int y)>& word) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) reinterpret_cast<std::uint32_t*>(data + y * stride)[x] = word(x, y);
    cairo_surface_mark_dirty(surface);
    return std::make_shared<Image>(std::make_shared<ui::BitmapContent>(surface));
}

// The encoder reads a picture's own rows; the bytes are those the copy of its straight pixels gave,
// for every kind of picture and every quality (full-resolution colour above 90 among them).
TEST(ImageTest, JpegKeepsTheBytesOfTheStraightPixelsEncoding) {
    std::mt19937 random(7);
    const auto straight = [](int width, int height, const std::function<PixelBuffer::Rgba(int x, int y)>& pixel) {
        PixelBuffer pixels(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) pixels.setPixel(x, y, pixel(x, y));
        return Image::fromPixels(pixels);
    };
    const auto byte = [](int value) { return static_cast<std::uint8_t>(value); };
    struct Case {
        const char* name;
        std::shared_ptr<Image> image;
    };
    const Case cases[] = {
        {"a photo of odd size", straight(61, 37, [&](int x, int y) { return PixelBuffer::Rgba{byte(x * 4), byte(127 + 100 * ((x * y) % 7) / 7), byte(y * 6), 255}; })},
        {"noise", straight(64, 48, [&](int, int) { return PixelBuffer::Rgba{byte(random()), byte(random()), byte(random()), 255}; })},
        {"every alpha, premultiplied", straight(256, 9, [&](int x, int y) { return PixelBuffer::Rgba{byte(255 - x), byte(x * y), byte(random()), byte(x)}; })},
        {"clear", Image::fromColor(Color(1, 1, 1, 0), {5, 3})},
        {"one pixel", Image::fromColor(Color(0.2, 0.6, 0.9, 0.5), {1, 1})},
        // No premultiplied colour stands above its alpha, but a surface may hold one: it is taken
        // down to its alpha, as over black it came out, in the rows that hold one and no other.
        {"colour above its alpha",
         surfaceOf(40, 40, [](int x, int y) {
             const std::uint32_t a = y % 3 == 0 ? 255u : static_cast<std::uint32_t>(x * 6);
             return (a << 24) | (static_cast<std::uint32_t>(y * 6) << 16) | (200u << 8) | static_cast<std::uint32_t>(x % 2 ? a : 255);
         })},
        {"a decoded progressive photo", Image::fromData(fixture("quadrants-progressive.jpg"))},
        {"a symbol", Image::systemName("heart.fill", 40)},
        {"a tinted picture", Image::fromPixels(sample())->withTintColor(Color(0, 0.5, 1, 0.6))},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.image) << c.name;
        for (const int quality : {1, 25, 85, 91, 100}) {
            SCOPED_TRACE(std::string(c.name) + " at quality " + std::to_string(quality));
            const std::vector<std::uint8_t> jpeg = c.image->jpegData(quality / 100.0);
            ASSERT_FALSE(jpeg.empty());
            EXPECT_TRUE(jpeg == jpegOfStraightPixels(c.image->pixels(), quality));
        }
    }
}

TEST(ImageTest, DecodesWebPAndGifFirstFrame) {
    const PixelBuffer source = sample();
    std::uint8_t* encoded = nullptr;
    const std::size_t size = WebPEncodeLosslessRGBA(source.bytes().data(), 16, 8, 16 * 4, &encoded);
    ASSERT_GT(size, 0u);
    const std::vector<std::uint8_t> webp(encoded, encoded + size);
    WebPFree(encoded);
    auto image = Image::fromData(webp);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels().pixel(1, 1), (PixelBuffer::Rgba{255, 0, 0, 255}));
    EXPECT_LE(distance(image->pixels().pixel(12, 1), {0, 0, 255, 128}), 2);

    // 1 x 1 GIF whose only colour is pure green.
    const std::vector<std::uint8_t> gif{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0,    0xFF, 0, 0,  0,
                                        0,   ',', 0,   0,   0,   0,   1, 0, 1, 0, 0,    2, 2, 0x44, 1,    0, ';'};
    auto decoded = Image::fromData(gif);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pixels().pixel(0, 0), (PixelBuffer::Rgba{0, 255, 0, 255}));
}

TEST(ImageTest, BrokenBytesGiveNoImage) {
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

    auto bigger = Image::fromPixels(sample(), 2)->resized({20, 10});
    EXPECT_EQ(bigger->size(), (ui::Size{20, 10}));
    EXPECT_EQ(bigger->pixels().width(), 40);
    EXPECT_EQ(bigger->pixels().pixel(5, 10), (PixelBuffer::Rgba{255, 0, 0, 255}));

    auto original = Image::fromPixels(sample());
    EXPECT_FALSE(original->isTemplate());
    auto tinted = original->withRenderingMode(Image::RenderingMode::AlwaysTemplate);
    EXPECT_TRUE(tinted->isTemplate());
    ui::GraphicsContext context(ui::Size{16, 8}, 1);
    context.drawImage(*tinted, ui::Rect(0, 0, 16, 8), ui::ContentMode::ScaleToFill, Color(1, 1, 0));
    const PixelBuffer drawn = context.pixels();
    EXPECT_EQ(drawn.pixel(2, 2), (PixelBuffer::Rgba{255, 255, 0, 255})) << "a template draws in the tint";
    EXPECT_LE(distance(drawn.pixel(12, 2), {255, 255, 0, 128}), 2) << "keeping its coverage";
}

TEST(ImageTest, NamedLooksInTheBundleImagesFolderOnly) {
    const auto root = std::filesystem::temp_directory_path() / ("orv-images-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Images");
    const auto png = Image::fromPixels(sample())->pngData();
    std::ofstream(root / "Images" / "logo@3x.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    std::ofstream(root / "secret.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    Image::setResourcesDirectory(root);

    auto logo = Image::named("logo");
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->scale(), 3);
    EXPECT_NEAR(logo->size().width, 16.0 / 3, 1e-9);
    EXPECT_EQ(Image::named("missing"), nullptr);
    EXPECT_EQ(Image::named("../secret"), nullptr);
    EXPECT_EQ(Image::named(""), nullptr);

    Image::setResourcesDirectory({});
    std::filesystem::remove_all(root);
}

} // namespace

namespace {

TEST(ImageDecodingTest, HostileFilesAreRefusedCleanly) {
    struct Case {
        const char* file;
        const char* console; // what the refusal says; empty when the file is refused as broken
    } cases[] = {
        // A Huffman table declaring 4,080 codes where a table holds 256.
        {"jpeg-huffman-overflow.jpg", ""},
        // Tiny files claiming huge pictures: refused from their headers, before any pixel memory.
        {"gif-8000x8000-screen.gif", "refused a 8000 x 8000 GIF picture"},
        {"jpeg-8192x8192-header.jpg", "refused a 8192 x 8192 JPEG picture"},
        {"webp-8192x8192.webp", "refused a 8192 x 8192 WebP picture"},
        {"png-65536x1024.png", "refused a 65536 x 1024 PNG picture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto bytes = fixture(c.file);
        ASSERT_FALSE(bytes.empty());
        testing::internal::CaptureStdout();
        EXPECT_EQ(Image::fromData(bytes), nullptr);
        const std::string console = testing::internal::GetCapturedStdout();
        if (*c.console) EXPECT_NE(console.find(c.console), std::string::npos) << console;
        else EXPECT_EQ(console, "");
    }
}

TEST(ImageDecodingTest, SizeLimitsAreCairosSideAndTheScreenBudget) {
    struct Case {
        long long width, height;
        bool accepted;
    } cases[] = {
        {32767, 1, true},    {32768, 1, false},  {1, 32768, false}, {4096, 4096, true},
        {4097, 4096, false}, {8192, 2048, true}, {0, 10, false},    {10, -1, false},
    };
    testing::internal::CaptureStdout();
    for (const auto& c : cases)
        EXPECT_EQ(ui::ImageDecoder::accepts(c.width, c.height, "test"), c.accepted) << c.width << " x " << c.height;
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ui::ImageDecoder::maxPixels, 16'777'216);
}

TEST(ImageDecodingTest, DecodesEachFormatIntoItsPixels) {
    // 32 x 32 progressive JPEG: red, yellow / black, green quadrants.
    const auto quadrants = Image::fromData(fixture("quadrants-progressive.jpg"));
    ASSERT_TRUE(quadrants);
    const PixelBuffer q = quadrants->pixels();
    EXPECT_LE(distance(q.pixel(4, 4), {255, 0, 0, 255}), 30);
    EXPECT_LE(distance(q.pixel(27, 4), {255, 255, 0, 255}), 30);
    EXPECT_LE(distance(q.pixel(4, 27), {0, 0, 0, 255}), 30);
    EXPECT_LE(distance(q.pixel(27, 27), {0, 255, 0, 255}), 30);

    // Greyscale JPEG: a ramp from black to white.
    const auto ramp = Image::fromData(fixture("ramp-grey.jpg"));
    ASSERT_TRUE(ramp);
    const PixelBuffer r = ramp->pixels();
    EXPECT_EQ(r.width(), 32);
    EXPECT_LE(distance(r.pixel(0, 4), {0, 0, 0, 255}), 12);
    EXPECT_LE(distance(r.pixel(31, 4), {255, 255, 255, 255}), 12);
    EXPECT_EQ(r.pixel(16, 4).r, r.pixel(16, 4).b);

    // Lossy WebP with an alpha channel: opaque blue left half, clear right half.
    const auto webp = Image::fromData(fixture("half-clear.webp"));
    ASSERT_TRUE(webp);
    EXPECT_LE(distance(webp->pixels().pixel(2, 8), {0, 0, 255, 255}), 12);
    EXPECT_EQ(webp->pixels().pixel(14, 8).a, 0);

    // Interlaced GIF: a 6 x 10 frame at (1, 1) on an 8 x 12 screen; frame row y has colour y % 3
    // (red, green, blue) and its first column the transparent index.
    const auto gif = Image::fromData(fixture("rows-interlaced.gif"));
    ASSERT_TRUE(gif);
    const PixelBuffer g = gif->pixels();
    ASSERT_EQ(g.width(), 8);
    ASSERT_EQ(g.height(), 12);
    const PixelBuffer::Rgba colours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool painted = y >= 1 && y <= 10 && x >= 2 && x <= 6;
            EXPECT_EQ(g.pixel(x, y), painted ? colours[(y - 1) % 3] : PixelBuffer::Rgba{}) << x << "," << y;
        }
}

TEST(ImageDecodingTest, TruncatedPicturesGiveNoImage) {
    std::uint8_t* encoded = nullptr;
    const PixelBuffer source = sample();
    const std::size_t size = WebPEncodeLosslessRGBA(source.bytes().data(), 16, 8, 16 * 4, &encoded);
    const std::vector<std::uint8_t> webp(encoded, encoded + size);
    WebPFree(encoded);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"png", Image::fromPixels(sample())->pngData()},
        {"baseline jpeg", Image::fromPixels(sample())->jpegData(0.8)},
        {"progressive jpeg", fixture("quadrants-progressive.jpg")},
        {"webp", webp},
        {"gif", fixture("rows-interlaced.gif")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Image::fromData(c.bytes)) << "whole, it decodes";
        for (const std::size_t keep : {std::size_t{12}, c.bytes.size() / 2, c.bytes.size() * 3 / 4}) {
            const std::vector<std::uint8_t> cut(c.bytes.begin(), c.bytes.begin() + static_cast<std::ptrdiff_t>(keep));
            EXPECT_EQ(Image::fromData(cut), nullptr) << "first " << keep << " of " << c.bytes.size() << " bytes";
        }
    }
}

} // namespace

namespace {

// A picture of `width` x `height` in two colours, left and right, as PNG or JPEG bytes.
std::vector<std::uint8_t> halves(int width, int height, bool jpeg) {
    PixelBuffer pixels(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.setPixel(x, y,
                            x < width / 2 ? PixelBuffer::Rgba{255, 0, 0, 255} : PixelBuffer::Rgba{0, 0, 255, 255});
    const auto image = Image::fromPixels(pixels);
    return jpeg ? image->jpegData(0.9) : image->pngData();
}

// Sets the budget of decoded pixels for one test and puts it back.
struct PixelBudgetScope {
    explicit PixelBudgetScope(std::size_t bytes) { ui::ImageDecoder::setPixelBudget(bytes); }
    ~PixelBudgetScope() { ui::ImageDecoder::setPixelBudget(ui::ImageDecoder::defaultPixelBudgetBytes); }
};

} // namespace

// A picture is decoded at the size it is shown at: no larger than what covers the pixels asked
// for, keeping its proportions and its size in points.
TEST(ImageDecodingTest, PicturesAreDecodedAtTheSizeTheyAreShownAt) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        core::Size shownOn;
        int width, height;
    };
    const Case cases[] = {
        {"jpeg scaled by libjpeg", halves(800, 600, true), {100, 100}, 134, 100},
        {"jpeg asked for one side", halves(800, 600, true), {200, 0}, 200, 150},
        {"png reduced", halves(800, 600, false), {100, 100}, 134, 100},
        {"a picture claiming 4096²", std::vector<std::uint8_t>(), {64, 64}, 64, 64},
        {"smaller than asked stays", halves(80, 60, false), {100, 100}, 80, 60},
        {"no size asked: full size", halves(800, 600, true), {0, 0}, 800, 600},
    };
    const std::string big = testsupport::blackPng(4096, 4096);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = c.bytes.empty() ? std::vector<std::uint8_t>(big.begin(), big.end()) : c.bytes;
        const auto image = Image::fromData(bytes, 2, c.shownOn);
        ASSERT_TRUE(image);
        const PixelBuffer pixels = image->pixels();
        EXPECT_EQ(pixels.width(), c.width);
        EXPECT_EQ(pixels.height(), c.height);
        const auto full = c.bytes.empty() ? core::Size{2048, 2048} : Image::fromData(bytes, 2)->size();
        // Within one pixel of the smaller picture: one scale serves both sides.
        EXPECT_NEAR(image->size().width, full.width, full.width / c.width + 0.5)
            << "its size in points is the picture's own";
        EXPECT_NEAR(image->size().height, full.height, full.height / c.height + 0.5);
        if (!c.bytes.empty()) {
            EXPECT_LE(distance(pixels.pixel(2, c.height / 2), {255, 0, 0, 255}), 30);
            EXPECT_LE(distance(pixels.pixel(c.width - 3, c.height / 2), {0, 0, 255, 255}), 30);
        }
    }
}

// Decoded pictures share one budget: past it, the scaled copies kept for drawing go first, and a
// picture that still does not fit is refused until others are let go.
TEST(ImageDecodingTest, DecodedPicturesShareOneBudget) {
    const std::size_t picture = 512 * 512 * 4;
    const PixelBudgetScope budget(ui::ImageDecoder::pixelBytesHeld() + 2 * picture + picture / 2);
    const auto png = halves(512, 512, false);
    testing::internal::CaptureStdout();
    auto first = Image::fromData(png);
    auto second = Image::fromData(png);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(Image::fromData(png), nullptr) << "a third does not fit while two are held";
    const std::string refusal = testing::internal::GetCapturedStdout();
    EXPECT_NE(refusal.find("budget"), std::string::npos) << refusal;

    // Drawn at another size, the first keeps a scaled copy, which counts.
    const std::size_t before = ui::ImageDecoder::pixelBytesHeld();
    ui::GraphicsContext context(core::Size{300, 300}, 1);
    context.drawImage(*first, {0, 0, 300, 300});
    EXPECT_GT(ui::ImageDecoder::pixelBytesHeld(), before);

    second.reset();
    auto third = Image::fromData(png);
    EXPECT_TRUE(third) << "a picture let go makes room, the scaled copy going first";
    EXPECT_LE(ui::ImageDecoder::pixelBytesHeld(), ui::ImageDecoder::pixelBudget());
    first.reset();
    third.reset();
}

// A progressive picture is held as coefficients of its whole size while it decodes (six bytes a
// pixel in full colour): they count in the same budget, so pictures held and the one decoding
// never take more than it. A budget that holds three pictures then holds a single progressive one
// and decodes no second beside it, while three baseline pictures of the same size fit.
TEST(ImageDecodingTest, AProgressivePicturesWorkingMemoryCountsInTheBudget) {
    const std::size_t picture = 512 * 512 * 4;
    const std::string progressiveText = testsupport::progressiveJpeg(512);
    const std::vector<std::uint8_t> progressive(progressiveText.begin(), progressiveText.end());
    const std::vector<std::uint8_t> baseline = halves(512, 512, true);
    const std::size_t held = ui::ImageDecoder::pixelBytesHeld();
    const PixelBudgetScope budget(held + 3 * picture);

    std::vector<std::shared_ptr<Image>> baselines;
    for (int i = 0; i < 3; ++i) baselines.push_back(Image::fromData(baseline));
    EXPECT_TRUE(baselines[0] && baselines[1] && baselines[2]) << "three baseline pictures fit";
    baselines.clear();

    testing::internal::CaptureStdout();
    auto first = Image::fromData(progressive);
    ASSERT_TRUE(first);
    EXPECT_EQ(ui::ImageDecoder::pixelBytesHeld(), held + picture) << "the coefficients are given back once decoded";
    EXPECT_EQ(Image::fromData(progressive), nullptr) << "a second one's coefficients do not fit beside the first";
    const std::string refusal = testing::internal::GetCapturedStdout();
    EXPECT_NE(refusal.find("budget"), std::string::npos) << refusal;
    EXPECT_EQ(ui::ImageDecoder::pixelBytesHeld(), held + picture) << "a refusal keeps nothing";

    // A file that ends half-way gives its coefficients back too.
    first.reset();
    const std::vector<std::uint8_t> cut(progressive.begin(),
                                        progressive.begin() + static_cast<std::ptrdiff_t>(progressive.size() / 2));
    EXPECT_EQ(Image::fromData(cut), nullptr);
    EXPECT_EQ(ui::ImageDecoder::pixelBytesHeld(), held);
    EXPECT_TRUE(Image::fromData(progressive)) << "alone, one fits";
}
