// What hostile input costs: each case feeds one input that declares far more than it carries to
// the part that reads it, once, and reports the process's peak resident memory (peak_MiB; the
// cases that make a large input first start the peak afresh once it is made) and what it held
// before the input came (start_MiB). Run one case a process, so that the peak is its own:
//
//   for c in $(build/release/bench/HostileInputBench --benchmark_list_tests); do
//       build/release/bench/HostileInputBench --benchmark_filter="^$c\$"; done
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <optional>
#include <string>
#include <vector>

#include "Models/LiveWSMessage.h"
#include "Models/PostModels.h"
#include "Services/CacheService.h"
#include "Services/Endpoints/ContentEndpoints.h"
#include "Services/NetworkService.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/core/URL.h"
#include "platform/media/audio/AudioPlayer.h"
#include "platform/media/capture/SyntheticDevices.h"
#include "platform/media/playback/Player.h"
#include "platform/media/streaming/RTMPConnection.h"
#include "platform/ui/images/Image.h"
#include "support/HostileInputs.h"
#include "support/MockBackend.h"
#include "support/SampleBackend.h"
#include "support/TempHome.h"

namespace {

using testsupport::MockReply;

double mebibytes(long kilobytes) { return static_cast<double>(kilobytes) / 1024.0; }

long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
    return 0;
}

// The peak resident memory since the process started, or since resetPeak().
long peakKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
    return 0;
}

// Starts the peak afresh from what is resident now, so that making an input costs nothing.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs the main loop (real time) until `done` or `seconds` have passed.
bool runUntil(const std::function<bool()>& done, double seconds) {
    return core::RunLoop::main().runUntil(done, seconds);
}

void report(benchmark::State& state, long startKilobytes, const std::string& outcome) {
    state.counters["start_MiB"] = mebibytes(startKilobytes);
    state.counters["peak_MiB"] = mebibytes(peakKilobytes());
    state.SetLabel(outcome);
}

// Plays `path` of the back end until it fails or has decoded for a few seconds.
std::string play(const std::string& url) {
    auto player = media::Player::make(*core::URL::parse(url));
    runUntil([&] { return player->status() != media::Player::Status::Unknown; }, 15);
    if (player->status() == media::Player::Status::ReadyToPlay) {
        player->play();
        runUntil([&] { return player->status() == media::Player::Status::Failed; }, 3);
    }
    switch (player->status()) {
    case media::Player::Status::Failed: return "failed: " + player->errorText();
    case media::Player::Status::ReadyToPlay: return "ready";
    default: return "no answer";
    }
}

// A 32 KB WAVE file whose sound claims 2 samples a second, played from the back end.
void BM_PlayerSoundAtTwoHertz(benchmark::State& state) {
    testsupport::MockBackend backend;
    backend.onRoot("GET", "/media/low.wav", MockReply::text(testsupport::waveBytes(2, 1, 32 * 1024), 200, "audio/wav"));
    for (auto _ : state) {
        const long start = residentKilobytes();
        report(state, start, play(backend.origin() + "/media/low.wav"));
    }
}
BENCHMARK(BM_PlayerSoundAtTwoHertz)->Iterations(1)->Unit(benchmark::kMillisecond);

// A 32 KB CAF file whose rate reads 2.07 samples a second, handed to the audio player.
void BM_AudioPlayerCafAtTwoHertz(benchmark::State& state) {
    const std::string caf = testsupport::cafBytes(2.07, 1, 32 * 1024);
    for (auto _ : state) {
        const long start = residentKilobytes();
        auto made = media::AudioPlayer::make(std::vector<std::uint8_t>(caf.begin(), caf.end()));
        std::string outcome = made ? "made" : "refused: " + made.error().description;
        if (made) outcome += (*made)->prepareToPlay() ? ", prepared" : ", not prepared";
        report(state, start, outcome);
    }
}
BENCHMARK(BM_AudioPlayerCafAtTwoHertz)->Iterations(1)->Unit(benchmark::kMillisecond);

// An API reply of 62 KiB gzip that inflates to 64 MiB of empty lists.
void BM_ApiReplyInflating(benchmark::State& state) {
    testsupport::TempHome home;
    testsupport::MockBackend backend;
    const std::string body = testsupport::gzipped(testsupport::emptyListsJson((64u << 20) / 3));
    backend.on("GET", "/content/collections", MockReply::jsonText(body).withHeader("Content-Encoding", "gzip"));
    NetworkService::setBaseURLOverride(backend.baseURL());
    for (auto _ : state) {
        const long start = residentKilobytes();
        std::optional<std::string> outcome;
        const auto began = std::chrono::steady_clock::now();
        NetworkService::getCollections(1, 20, [&](Result<std::vector<Post>> result) {
            outcome = result ? "decoded" : result.error().errorDescription();
        });
        runUntil([&] { return outcome.has_value(); }, 60);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        state.counters["answer_s"] = seconds;
        report(state, start, outcome.value_or("no answer") + " (" + std::to_string(body.size() / 1024) + " KiB sent)");
    }
    NetworkService::setBaseURLOverride(std::nullopt);
}
BENCHMARK(BM_ApiReplyInflating)->Iterations(1)->Unit(benchmark::kMillisecond);

// A server that, while the client connects, leaves 200 chunk streams each half-way through a
// 16 MiB message.
void BM_RtmpUnfinishedChunkStreams(benchmark::State& state) {
    for (auto _ : state) {
        testsupport::FakeRtmpServer server(testsupport::unfinishedChunksScript({}));
        const long start = residentKilobytes();
        auto connection = media::RTMPConnection::make();
        connection->setTimeout(30);
        std::optional<std::string> outcome;
        connection->connect(server.url(), [&](media::StreamingResult result) {
            outcome = result ? "connected" : result.error().description;
        });
        runUntil([&] { return outcome.has_value(); }, 60);
        state.counters["taken_MiB"] = static_cast<double>(server.bytesSent()) / (1 << 20);
        report(state, start, outcome.value_or("no answer"));
        bool closed = false;
        connection->close([&](media::StreamingResult) { closed = true; });
        runUntil([&] { return closed; }, 10);
    }
}
BENCHMARK(BM_RtmpUnfinishedChunkStreams)->Iterations(1)->Unit(benchmark::kMillisecond);

// Twenty 2 KiB PNG files each declaring 4096 × 4096 pixels, decoded and held together, as twenty
// avatars of a list would be.
void BM_TwentyPicturesDeclaring4096(benchmark::State& state) {
    const std::string png = testsupport::blackPng(4096, 4096);
    for (auto _ : state) {
        const long start = residentKilobytes();
        std::vector<std::shared_ptr<ui::Image>> held;
        int decoded = 0;
        for (int i = 0; i < 20; ++i) {
            held.push_back(
                ui::Image::fromData(std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size())));
            decoded += held.back() != nullptr;
        }
        report(state, start, std::to_string(decoded) + " of 20 decoded, " + std::to_string(png.size()) + " bytes each");
    }
}
BENCHMARK(BM_TwentyPicturesDeclaring4096)->Iterations(1)->Unit(benchmark::kMillisecond);

// An on-demand playlist of a million segments, gzipped.
void BM_PlaylistOfAMillionSegments(benchmark::State& state) {
    testsupport::MockBackend backend;
    const std::string body = testsupport::gzipped(testsupport::longPlaylist(1'000'000));
    backend.onRoot("GET", "/media/long.m3u8",
                   MockReply::text(body, 200, "application/vnd.apple.mpegurl").withHeader("Content-Encoding", "gzip"));
    for (auto _ : state) {
        const long start = residentKilobytes();
        const std::string outcome = play(backend.origin() + "/media/long.m3u8");
        report(state, start, outcome + " (" + std::to_string(body.size() / 1024) + " KiB sent)");
    }
}
BENCHMARK(BM_PlaylistOfAMillionSegments)->Iterations(1)->Unit(benchmark::kMillisecond);

// The picture-file camera showing a 4096 × 4096 PNG at its 720p preset for eight seconds.
void BM_ImageFileCamera4096(benchmark::State& state) {
    testsupport::TempHome home;
    const auto file = home.path() / "big.png";
    std::ofstream(file, std::ios::binary) << testsupport::blackPng(4096, 4096);
    for (auto _ : state) {
        auto camera = media::ImageFileCamera::make(file);
        camera->setActiveFormat({1280, 720, 10});
        std::atomic<int> frames{0};
        std::atomic<int> width{0};
        const long start = residentKilobytes();
        const double cpuBefore = cpuSeconds();
        auto started = camera->startVideo([&](const media::VideoFramePtr& frame) {
            ++frames;
            width = frame->width();
        });
        if (!started) {
            state.SkipWithError(started.error().c_str());
            return;
        }
        runUntil([] { return false; }, 8);
        camera->stop();
        state.counters["cpu_s"] = cpuSeconds() - cpuBefore;
        state.counters["frames"] = frames.load();
        report(state, start, std::to_string(frames.load()) + " frames " + std::to_string(width.load()) + " wide");
    }
}
BENCHMARK(BM_ImageFileCamera4096)->Iterations(1)->Unit(benchmark::kMillisecond);

// A 120-byte WAVE file whose tag list claims 2 GiB, handed to the audio player (as the AI music
// tool hands it what it downloaded) and played by a player over http.
std::string waveClaiming2GiB() {
    std::ifstream in(testsupport::SampleBackend::sourceDir() / "tests/fixtures/audio/wav-tag-list-claiming-2gib.wav",
                     std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void BM_AudioPlayerWaveClaiming2GiB(benchmark::State& state) {
    const std::string wave = waveClaiming2GiB();
    for (auto _ : state) {
        resetPeak();
        const long start = residentKilobytes();
        const auto began = std::chrono::steady_clock::now();
        auto made = media::AudioPlayer::make(std::vector<std::uint8_t>(wave.begin(), wave.end()));
        state.counters["answer_s"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        report(state, start,
               (made ? "made" : "refused: " + made.error().description) + " (" + std::to_string(wave.size()) +
                   " bytes)");
    }
}
BENCHMARK(BM_AudioPlayerWaveClaiming2GiB)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PlayerWaveClaiming2GiB(benchmark::State& state) {
    testsupport::MockBackend backend;
    backend.onRoot("GET", "/media/tags.wav", MockReply::text(waveClaiming2GiB(), 200, "audio/wav"));
    for (auto _ : state) {
        resetPeak();
        const long start = residentKilobytes();
        const auto began = std::chrono::steady_clock::now();
        const std::string outcome = play(backend.origin() + "/media/tags.wav");
        state.counters["answer_s"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        report(state, start, outcome);
    }
}
BENCHMARK(BM_PlayerWaveClaiming2GiB)->Iterations(1)->Unit(benchmark::kMillisecond);

// A token renewal answered with 8 KiB of gzip that inflates to 8 MiB of empty objects around a new
// token.
void BM_TokenRenewalInflating(benchmark::State& state) {
    testsupport::TempHome home;
    testsupport::MockBackend backend;
    std::string json = R"({"code":0,"data":{"token":"new-token"},"padding":[{})";
    while (json.size() < (8u << 20) - 16) json += ",{}";
    json += "]}";
    const std::string body = testsupport::gzipped(json);
    backend.on("POST", "/auth/refresh", MockReply::jsonText(body).withHeader("Content-Encoding", "gzip"));
    NetworkService::setBaseURLOverride(backend.baseURL());
    for (auto _ : state) {
        CacheService::shared().setSession("old-token", std::string("old-refresh"));
        resetPeak();
        const long start = residentKilobytes();
        std::optional<std::string> outcome;
        const auto began = std::chrono::steady_clock::now();
        NetworkService::refreshToken(
            [&](Result<std::string> result) { outcome = result ? "renewed" : result.error().errorDescription(); });
        runUntil([&] { return outcome.has_value(); }, 60);
        state.counters["answer_s"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        report(state, start, outcome.value_or("no answer") + " (" + std::to_string(body.size() / 1024) + " KiB sent)");
    }
    NetworkService::setBaseURLOverride(std::nullopt);
}
BENCHMARK(BM_TokenRenewalInflating)->Iterations(1)->Unit(benchmark::kMillisecond);

// A live-socket message of 4 MiB (the most a message may be) of empty objects.
void BM_LiveSocketMessageOfEmptyObjects(benchmark::State& state) {
    std::string frame = R"({"type":"danmaku","content":"弹幕","padding":[{})";
    while (frame.size() < (4u << 20) - 16) frame += ",{}";
    frame += "]}";
    for (auto _ : state) {
        resetPeak();
        const long start = residentKilobytes();
        const auto began = std::chrono::steady_clock::now();
        const bool parsed = parseLiveWSFrame(frame).has_value();
        state.counters["answer_s"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        report(state, start, parsed ? "parsed" : "dropped");
    }
}
BENCHMARK(BM_LiveSocketMessageOfEmptyObjects)->Iterations(1)->Unit(benchmark::kMillisecond);

// Ten 4096 x 4096 pictures decoded and held together: progressive JPEGs (0) against PNGs (1).
void BM_TenHeldPictures4096(benchmark::State& state) {
    const bool png = state.range(0) == 1;
    const std::string bytes = png ? testsupport::blackPng(4096, 4096) : testsupport::progressiveJpeg(4096);
    for (auto _ : state) {
        resetPeak();
        const long start = residentKilobytes();
        std::vector<std::shared_ptr<ui::Image>> held;
        int decoded = 0;
        for (int i = 0; i < 10; ++i) {
            held.push_back(
                ui::Image::fromData(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
            decoded += held.back() != nullptr;
        }
        report(state, start, std::to_string(decoded) + " of 10 " + (png ? "PNG" : "progressive JPEG") + " decoded");
    }
}
BENCHMARK(BM_TenHeldPictures4096)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
