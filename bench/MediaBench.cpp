#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <unistd.h>

#include "platform/media/TestPattern.h"
#include "platform/media/codec/Encoders.h"
#include "platform/media/playback/PlaybackPipeline.h"
#include "support/MediaFixtures.h"
#include "support/MockBackend.h"

namespace {

// The stream's default video encoding (1280 × 720, 30 frames a second, 2 Mbit/s) fed with moving
// test-pattern pictures drawn beforehand. Items are frames; real time is kept when the rate stays
// above 30 frames a second.
void BM_EncodeVideo720p(benchmark::State& state) {
    auto encoder = media::ffmpeg::VideoEncoder::make(media::VideoSettings{}, true);
    if (!encoder) {
        state.SkipWithError(encoder.error().c_str());
        return;
    }
    std::vector<media::VideoFramePtr> pictures;
    for (std::uint32_t n = 0; n < 60; ++n) pictures.push_back(media::TestPattern::frame(1280, 720, n));
    std::vector<media::ffmpeg::PacketPtr> packets;
    std::int64_t frame = 0;
    for (auto _ : state) {
        packets.clear();
        auto r = (*encoder)->encode(*pictures[static_cast<std::size_t>(frame % 60)], static_cast<double>(frame) / 30, packets);
        if (!r) state.SkipWithError(r.error().c_str());
        ++frame;
    }
    state.SetItemsProcessed(frame);
}
BENCHMARK(BM_EncodeVideo720p)->UseRealTime()->Unit(benchmark::kMillisecond);

// Drawing a 1280 × 720 test-pattern picture, as the test-pattern camera does for every frame.
void BM_DrawTestPattern720p(benchmark::State& state) {
    media::VideoFrame frame(1280, 720);
    std::uint32_t n = 0;
    for (auto _ : state) media::TestPattern::draw(frame, n++);
    state.SetItemsProcessed(n);
}
BENCHMARK(BM_DrawTestPattern720p)->Unit(benchmark::kMicrosecond);

// Decoding an HLS movie served over loopback (640 × 360, 30 frames a second, 10 s, with AAC) as
// fast as the player's worker can go, every picture converted for display. Items are pictures.
void BM_DecodeHLSFixture(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / ("orv-bench-hls-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    testsupport::TestMovie movie;
    movie.width = 640;
    movie.height = 360;
    movie.frameRate = 30;
    movie.seconds = 10;
    movie.segmentDuration = 2;
    testsupport::writeTestMovie(folder, "movie.m3u8", media::AssetWriter::FileType::HLS, movie);
    testsupport::MockBackend backend;
    const std::string url = testsupport::serveFolder(backend, folder) + "movie.m3u8";

    std::int64_t pictures = 0;
    for (auto _ : state) {
        media::detail::PlaybackPipeline pipeline({url, nullptr}, [] {}, {1e9, std::size_t{1} << 40});
        double time = 0;
        for (;;) {
            if (pipeline.phase() == media::detail::PlaybackPipeline::Phase::Failed) {
                state.SkipWithError(pipeline.error().c_str());
                break;
            }
            if (auto next = pipeline.nextVideoTime()) {
                time = *next;
                if (pipeline.takeVideo(time)) ++pictures;
                pipeline.takeAudio(time + 1);
                continue;
            }
            if (pipeline.reachedEnd()) break;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    state.SetItemsProcessed(pictures);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_DecodeHLSFixture)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
