// The JPEG compression of a picked avatar or team logo before its upload runs on the main queue, so
// its time is time the screen stands still. Measures one compression of a picked picture: a
// photo-like picture (smooth gradients, one pass suffices) and a noisy one that needs every pass,
// at a phone camera's size and at a large photo's (24 megapixels). Reports `passes` (JPEG
// encodings run) and `kB` (the bytes sent).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>

#include "Views/Common/UploadCompression.h"
#include "platform/ui/drawing/PixelBuffer.h"
#include "platform/ui/images/Image.h"

namespace {

std::shared_ptr<ui::Image> picture(int width, int height, bool noisy) {
    ui::PixelBuffer pixels(width, height);
    std::mt19937 random(3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (noisy) {
                pixels.setPixel(x, y,
                                {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                                 static_cast<std::uint8_t>(random()), 255});
            } else {
                const double wave = std::sin(x * 0.01) * std::cos(y * 0.013);
                pixels.setPixel(x, y,
                                {static_cast<std::uint8_t>(x * 255 / width),
                                 static_cast<std::uint8_t>(127 + 120 * wave),
                                 static_cast<std::uint8_t>(y * 255 / height), 255});
            }
        }
    return ui::Image::fromPixels(pixels);
}

void compress(benchmark::State& state, bool noisy) {
    const auto image = picture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), noisy);
    CompressedUpload result;
    for (auto _ : state) {
        result = compressForUpload(*image);
        benchmark::DoNotOptimize(result.data.data());
    }
    state.counters["passes"] = result.passes;
    state.counters["kB"] = static_cast<double>(result.data.size()) / 1000.0;
}

void BM_UploadCompressionPhoto(benchmark::State& state) { compress(state, false); }
void BM_UploadCompressionNoise(benchmark::State& state) { compress(state, true); }

} // namespace

// A square crop as the picker's editing gives it (an avatar, a team logo), a whole 12-megapixel
// frame, and a large 24-megapixel photo.
BENCHMARK(BM_UploadCompressionPhoto)
    ->Args({3024, 3024})
    ->Args({4032, 3024})
    ->Args({6000, 4000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UploadCompressionNoise)
    ->Args({3024, 3024})
    ->Args({6000, 4000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

BENCHMARK_MAIN();
