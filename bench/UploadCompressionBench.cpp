// The JPEG compression of a picked avatar or team logo before its upload: the screen runs it off
// the main queue while its loading overlay stands, so its time is what the user waits under the
// overlay before the picture starts to go up. Measures one compression of a picked picture as the
// screens run it (compressForUpload): a photo-like picture (smooth gradients, one pass suffices)
// and a noisy one that needs every pass, at a phone camera's size and at a large photo's (24
// megapixels). Reports `passes` (JPEG encodings run) and `kB` (the bytes sent).
//
// Beside each, the peer (BM_LibjpegEncode...): libjpeg-turbo's own encode of the same picture held as
// RGB rows, with the same settings and the same passes, giving the same bytes (checked: the peer's
// row fails when they differ). On a shared machine only rows timed side by side compare:
//
//   build/bench/bench/UploadCompressionBench --benchmark_repetitions=5
//                                            --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "Views/Common/UploadCompression.h"
#include "platform/ui/drawing/PixelBuffer.h"
#include "platform/ui/images/Image.h"
#include "support/LibjpegEncoder.h"

namespace {

ui::PixelBuffer picturePixels(int width, int height, bool noisy) {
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
    return pixels;
}

// The picture of a row, made once and shared by the compression's row and the peer's.
struct Picture {
    std::shared_ptr<ui::Image> image;
    std::vector<std::uint8_t> rgb;
    CompressedUpload upload; // what compressForUpload made of it
};

const Picture& picture(int width, int height, bool noisy) {
    static std::map<std::pair<long, bool>, Picture> made;
    const std::pair<long, bool> key{static_cast<long>(width) * 100000 + height, noisy};
    if (auto found = made.find(key); found != made.end()) return found->second;
    const ui::PixelBuffer pixels = picturePixels(width, height, noisy);
    Picture& picture = made[key];
    picture.image = ui::Image::fromPixels(pixels);
    picture.rgb.reserve(static_cast<std::size_t>(width) * height * 3);
    for (std::size_t i = 0; i < pixels.bytes().size(); i += 4)
        picture.rgb.insert(picture.rgb.end(), pixels.bytes().begin() + i, pixels.bytes().begin() + i + 3);
    picture.upload = compressForUpload(*picture.image);
    return picture;
}

void compress(benchmark::State& state, bool noisy) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const Picture& made = picture(width, height, noisy);
    CompressedUpload result;
    for (auto _ : state) {
        result = compressForUpload(*made.image);
        benchmark::DoNotOptimize(result.data.data());
    }
    state.counters["passes"] = result.passes;
    state.counters["kB"] = static_cast<double>(result.data.size()) / 1000.0;
}

// The same passes at the same qualities as compressForUpload ran, the last one's bytes kept.
void encodeAsLibjpeg(benchmark::State& state, bool noisy) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const Picture& made = picture(width, height, noisy);
    std::vector<std::uint8_t> last;
    for (auto _ : state) {
        for (int pass = 0; pass < made.upload.passes; ++pass)
            last = testsupport::libjpegEncode(made.rgb, width, height, {.quality = 85 - 15 * pass});
        benchmark::DoNotOptimize(last.data());
    }
    if (last != made.upload.data) {
        state.SkipWithError("libjpeg's bytes differ from the compression's: the peer encodes another picture");
        return;
    }
    state.counters["passes"] = made.upload.passes;
    state.counters["kB"] = static_cast<double>(last.size()) / 1000.0;
}

void BM_UploadCompressionPhoto(benchmark::State& state) { compress(state, false); }
void BM_UploadCompressionNoise(benchmark::State& state) { compress(state, true); }
void BM_LibjpegEncodePhoto(benchmark::State& state) { encodeAsLibjpeg(state, false); }
void BM_LibjpegEncodeNoise(benchmark::State& state) { encodeAsLibjpeg(state, true); }

} // namespace

// A square crop as the picker's editing gives it (an avatar, a team logo), a whole 12-megapixel
// frame, and a large 24-megapixel photo; each beside its peer.
BENCHMARK(BM_UploadCompressionPhoto)->Args({3024, 3024})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibjpegEncodePhoto)->Args({3024, 3024})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UploadCompressionPhoto)->Args({4032, 3024})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibjpegEncodePhoto)->Args({4032, 3024})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UploadCompressionPhoto)->Args({6000, 4000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibjpegEncodePhoto)->Args({6000, 4000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UploadCompressionNoise)->Args({3024, 3024})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LibjpegEncodeNoise)->Args({3024, 3024})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UploadCompressionNoise)->Args({6000, 4000})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LibjpegEncodeNoise)->Args({6000, 4000})->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
