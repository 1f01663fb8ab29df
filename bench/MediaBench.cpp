#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/core/URL.h"
#include "platform/core/UserDefaults.h"
#include "platform/media/TestPattern.h"
#include "platform/media/capture/CaptureDevice.h"
#include "platform/media/capture/SyntheticDevices.h"
#include "platform/media/codec/Encoders.h"
#include "platform/media/playback/PlaybackPipeline.h"
#include "platform/media/playback/Player.h"
#include "platform/media/streaming/MediaMixer.h"
#include "platform/media/streaming/RTMPConnection.h"
#include "platform/media/streaming/RTMPStream.h"
#include "support/MediaFixtures.h"
#include "support/MockBackend.h"
#include "support/NginxRtmpServer.h"
#include "support/TempHome.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using media::CaptureDevice;
using media::MediaType;

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double cpuSeconds(const rusage& usage) {
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double processCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return cpuSeconds(usage);
}

// Starts a program, its output thrown away; its process id, or none when it could not start.
std::optional<pid_t> startProgram(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return std::nullopt;
    return pid;
}

// Waits for a program started so to end; the processor time it took, or none when it failed.
std::optional<double> finishProgram(pid_t pid) {
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return cpuSeconds(usage);
}

// Runs a program to its end, its output thrown away; the processor time it took, or none when it
// failed.
std::optional<double> runProgram(const std::vector<std::string>& arguments) {
    const auto pid = startProgram(arguments);
    return pid ? finishProgram(*pid) : std::nullopt;
}

// The output of a program (its standard output), run to its end.
std::string outputOf(const std::string& command) {
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
        ::pclose(pipe);
    }
    return text;
}

// This process's resident memory now and at its peak since the peak was last reset, in MiB.
double statusMebibytes(const char* field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(field)) return std::strtod(line.c_str() + std::strlen(field), nullptr) / 1024;
    return 0;
}
void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The media of these benchmarks runs on the steady clock, with this thread's run loop as the main
// one, synthetic capture devices allowed, in a home of its own.
class RealClockMedia {
public:
    RealClockMedia() {
        core::RunLoop::main().bindCurrentThreadAsMain();
        core::Clock::install(nullptr);
        core::UserDefaults::standard().setBool(CaptureDevice::syntheticDevicesKey, true);
        CaptureDevice::setAuthorizationOverride(MediaType::Video, media::AuthorizationStatus::Authorized);
        CaptureDevice::setAuthorizationOverride(MediaType::Audio, media::AuthorizationStatus::Authorized);
    }
    ~RealClockMedia() {
        CaptureDevice::installTestVideoSource(nullptr);
        CaptureDevice::setAuthorizationOverride(MediaType::Video, std::nullopt);
        CaptureDevice::setAuthorizationOverride(MediaType::Audio, std::nullopt);
        core::RunLoop::main().reset();
    }
    static bool runUntil(const std::function<bool()>& done, double seconds) {
        return core::RunLoop::main().runUntil(done, seconds);
    }
    static void runFor(double seconds) {
        (void)core::RunLoop::main().runUntil([] { return false; }, seconds);
    }
    // Runs the main loop for `seconds` as the program runs it, waking as each timer falls due
    // (runUntil looks every 20 ms, which would make a player come late to its pictures).
    static void runAsTheProgram(double seconds) {
        (void)runAsTheProgramUntil([] { return false; }, seconds);
    }
    // The same until `done` answers true (looked at after each wake, at least every 50 ms).
    static bool runAsTheProgramUntil(const std::function<bool()>& done, double seconds) {
        const double end = steadySeconds() + seconds;
        for (double left = seconds; left > 0 && !done(); left = end - steadySeconds())
            core::RunLoop::main().waitAndRun(std::min(left, 0.05));
        return done();
    }

private:
    testsupport::TempHome home_;
};

template <typename Operation>
bool awaitStreaming(Operation operation, double seconds = 20) {
    std::optional<media::StreamingResult> result;
    operation([&](media::StreamingResult r) { result = std::move(r); });
    return RealClockMedia::runUntil([&] { return result.has_value(); }, seconds) && *result;
}

// Going live as the app does, with the stream's default encoding (1280 × 720 at 30 frames a second,
// H.264 at 2 Mbit/s, AAC at 44.1 kHz stereo, 128 kbit/s) from the default camera and microphone.
class Broadcast {
public:
    bool start(const std::string& url, const std::string& key) {
        mixer_ = media::MediaMixer::make();
        connection_ = media::RTMPConnection::make();
        stream_ = media::RTMPStream::make(connection_);
        mixer_->addOutput(stream_);
        bool running = false;
        return awaitStreaming(
                   [&](auto done) { mixer_->attachVideo(CaptureDevice::defaultDevice(MediaType::Video), done); }) &&
               awaitStreaming(
                   [&](auto done) { mixer_->attachAudio(CaptureDevice::defaultDevice(MediaType::Audio), done); }) &&
               (mixer_->startRunning([&] { running = true; }), RealClockMedia::runUntil([&] { return running; }, 10)) &&
               awaitStreaming([&](auto done) { connection_->connect(url, done); }) &&
               awaitStreaming([&](auto done) { stream_->publish(key, done); });
    }
    void stop() {
        if (!stream_) return;
        awaitStreaming([&](auto done) { stream_->close(done); });
        awaitStreaming([&](auto done) { connection_->close(done); });
        bool stopped = false;
        mixer_->stopRunning([&] { stopped = true; });
        RealClockMedia::runUntil([&] { return stopped; }, 10);
        stream_.reset();
        connection_.reset();
        mixer_.reset();
    }
    ~Broadcast() { stop(); }
    const media::RTMPStream& stream() const { return *stream_; }

private:
    std::shared_ptr<media::MediaMixer> mixer_;
    std::shared_ptr<media::RTMPConnection> connection_;
    std::shared_ptr<media::RTMPStream> stream_;
};

// ---- Encoding -------------------------------------------------------------------------------------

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
        auto r = (*encoder)->encode(*pictures[static_cast<std::size_t>(frame % 60)], static_cast<double>(frame) / 30,
                                    packets);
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

// ---- Publishing beside ffmpeg -----------------------------------------------------------------------

// Publishing into nginx on loopback, ours and ffmpeg's, with the same encoding (x264 "veryfast",
// zero latency, main profile, 1280 × 720 at 30 frames a second, 2 Mbit/s, key frames every two
// seconds, no B-frames, four threads; AAC at 44.1 kHz stereo, 128 kbit/s) of the same pictures
// (thirty test-pattern pictures drawn beforehand, in a loop, handed in as BGRA) and a 440 Hz tone
// at 48 kHz: the processor time each takes per second of real time. Three rounds, each side in
// turn; the figures are the rounds' medians, with the ratio's smallest and largest beside.
void BM_PublishCPUBesideFFmpeg(benchmark::State& state) {
    if (auto reason = testsupport::NginxRtmpServer::unavailableReason()) {
        state.SkipWithError(reason->c_str());
        return;
    }
    constexpr double seconds = 15;
    constexpr int loopLength = 30;
    RealClockMedia media;
    testsupport::NginxRtmpServer server({"live", false, false, 1});
    std::vector<media::VideoFramePtr> pictures;
    const fs::path raw = fs::temp_directory_path() / ("orv-bench-pattern-" + std::to_string(::getpid()) + ".bgra");
    {
        std::ofstream out(raw, std::ios::binary);
        for (std::uint32_t n = 0; n < loopLength; ++n) {
            pictures.push_back(media::TestPattern::frame(1280, 720, n));
            out.write(reinterpret_cast<const char*>(pictures.back()->data()),
                      static_cast<std::streamsize>(pictures.back()->byteCount()));
        }
    }
    // Our camera: the pictures handed in at 30 a second, each stamped when it is handed in.
    auto camera = media::TestFrameSource::make();
    CaptureDevice::installTestVideoSource(camera);

    std::vector<double> ours, theirs, ratios;
    for (auto _ : state) {
        for (int round = 0; round < 3; ++round) {
            Broadcast broadcast;
            if (!broadcast.start(server.rtmpURL(), "ours")) {
                state.SkipWithError("our broadcast did not start");
                break;
            }
            auto feeding = std::make_shared<bool>(true);
            std::uint64_t handed = 0;
            const double started = core::Clock::current().now();
            std::function<void()> next;
            next = [&, feeding] {
                if (!*feeding) return;
                auto picture = std::make_shared<media::VideoFrame>(*pictures[handed % loopLength]);
                picture->setTime(core::Clock::current().now());
                camera->push(picture);
                ++handed;
                core::RunLoop::main().schedule(started + static_cast<double>(handed) / 30, next);
            };
            next();
            RealClockMedia::runFor(2); // settled
            const double cpuBefore = processCpuSeconds(), wallBefore = steadySeconds();
            RealClockMedia::runFor(seconds);
            const double ourCores = (processCpuSeconds() - cpuBefore) / (steadySeconds() - wallBefore);
            const auto dropped = broadcast.stream().statistics().videoFramesDropped;
            *feeding = false;
            broadcast.stop();

            const double wallStarted = steadySeconds();
            const auto ffmpegCpu = runProgram({"ffmpeg",
                                               "-hide_banner",
                                               "-loglevel",
                                               "error",
                                               "-nostdin",
                                               "-re",
                                               "-f",
                                               "rawvideo",
                                               "-pixel_format",
                                               "bgra",
                                               "-video_size",
                                               "1280x720",
                                               "-framerate",
                                               "30",
                                               "-stream_loop",
                                               "-1",
                                               "-i",
                                               raw.string(),
                                               "-re",
                                               "-f",
                                               "lavfi",
                                               "-i",
                                               "sine=frequency=440:sample_rate=48000",
                                               "-t",
                                               std::to_string(seconds),
                                               "-map",
                                               "0:v",
                                               "-map",
                                               "1:a",
                                               "-c:v",
                                               "libx264",
                                               "-preset",
                                               "veryfast",
                                               "-tune",
                                               "zerolatency",
                                               "-profile:v",
                                               "main",
                                               "-pix_fmt",
                                               "yuv420p",
                                               "-b:v",
                                               "2M",
                                               "-maxrate",
                                               "2M",
                                               "-bufsize",
                                               "2M",
                                               "-g",
                                               "60",
                                               "-keyint_min",
                                               "60",
                                               "-bf",
                                               "0",
                                               "-x264-params",
                                               "scenecut=0",
                                               "-threads",
                                               "4",
                                               "-c:a",
                                               "aac",
                                               "-b:a",
                                               "128k",
                                               "-ar",
                                               "44100",
                                               "-ac",
                                               "2",
                                               "-f",
                                               "flv",
                                               server.rtmpURL() + "/ffmpeg"});
            if (!ffmpegCpu) {
                state.SkipWithError("ffmpeg did not publish");
                break;
            }
            const double theirCores = *ffmpegCpu / (steadySeconds() - wallStarted);
            ours.push_back(ourCores);
            theirs.push_back(theirCores);
            ratios.push_back(ourCores / theirCores);
            std::fprintf(
                stderr, "publish round %d: ours %.3f cores (%llu pictures dropped), ffmpeg %.3f cores, ratio %.2f\n",
                round + 1, ourCores, static_cast<unsigned long long>(dropped), theirCores, ourCores / theirCores);
        }
    }
    fs::remove(raw);
    if (ratios.empty()) return;
    state.counters["ours_cores"] = median(ours);
    state.counters["ffmpeg_cores"] = median(theirs);
    state.counters["ratio"] = median(ratios);
    state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
}
BENCHMARK(BM_PublishCPUBesideFFmpeg)->UseRealTime()->Unit(benchmark::kSecond)->Iterations(1);

// ---- Playback ----------------------------------------------------------------------------------------

// Decoding an HLS movie served over loopback (640 × 360, 30 frames a second, 10 s, with AAC) as
// fast as the player's worker can go, every picture converted for display. Items are pictures.
void BM_DecodeHLSFixture(benchmark::State& state) {
    const auto folder = fs::temp_directory_path() / ("orv-bench-hls-" + std::to_string(::getpid()));
    fs::create_directories(folder);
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
    fs::remove_all(folder);
}
BENCHMARK(BM_DecodeHLSFixture)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Movies made by ffmpeg, as servers publish them: a 440 Hz tone under its moving test picture, 20 s.
struct PlaybackFixture {
    const char* name;
    const char* file;
    std::vector<std::string> output; // ffmpeg's options for the output
    int width, height;
};

const PlaybackFixture playbackFixtures[] = {
    {"1080p30 HLS",
     "movie.m3u8",
     {"-c:v", "libx264", "-preset", "veryfast", "-b:v", "6M", "-g", "60", "-c:a", "aac", "-b:a", "128k", "-f", "hls",
      "-hls_time", "2", "-hls_playlist_type", "vod"},
     1920,
     1080},
    {"1080p30 MP4",
     "movie.mp4",
     {"-c:v", "libx264", "-preset", "veryfast", "-b:v", "6M", "-g", "60", "-c:a", "aac", "-b:a", "128k", "-movflags",
      "+faststart"},
     1920,
     1080},
    // ffmpeg's HLS muxer with every setting left as it is, which puts sound about 0.7 s behind the
    // pictures it goes with.
    {"720p30 HLS, ffmpeg's defaults", "movie.m3u8", {"-c:v", "libx264", "-c:a", "aac", "-f", "hls"}, 1280, 720},
};

// The folder of this process's copy of a fixture.
fs::path fixtureFolder(int index) {
    return fs::temp_directory_path() /
           ("orv-bench-fixture-" + std::to_string(::getpid()) + "-" + std::to_string(index));
}

// Makes the fixture in a folder of its own (kept for the process's next repetitions, removed when
// it ends).
std::optional<fs::path> makeFixture(const PlaybackFixture& fixture, int index) {
    const fs::path folder = fixtureFolder(index);
    if (fs::exists(folder / fixture.file)) return folder;
    fs::create_directories(folder);
    const std::string size = std::to_string(fixture.width) + "x" + std::to_string(fixture.height);
    std::vector<std::string> arguments{"ffmpeg",    "-hide_banner",
                                       "-loglevel", "error",
                                       "-nostdin",  "-y",
                                       "-f",        "lavfi",
                                       "-i",        "testsrc2=size=" + size + ":rate=30",
                                       "-f",        "lavfi",
                                       "-i",        "sine=frequency=440:sample_rate=48000",
                                       "-t",        "20"};
    arguments.insert(arguments.end(), fixture.output.begin(), fixture.output.end());
    arguments.push_back((folder / fixture.file).string());
    if (!runProgram(arguments)) return std::nullopt;
    return folder;
}

// Keeps `count` threads busy (nothing but arithmetic) while it lives: other programs holding the
// processor, as a build does.
class BusyThreads {
public:
    explicit BusyThreads(int count) {
        for (int i = 0; i < count; ++i)
            threads_.emplace_back([this] {
                double value = 1;
                while (!stop_.load(std::memory_order_relaxed))
                    for (int n = 0; n < 10000; ++n) value = value * 1.0000001 + 1e-9;
                sink_ = value;
            });
    }
    ~BusyThreads() {
        stop_ = true;
        for (auto& thread : threads_) thread.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
    volatile double sink_ = 0;
};

// Follows a player as the rows read it: whether it began to play, whether it ended (paused once it
// played), how often it waited once it played, and the pictures it showed, from its start or once it
// played. Made after the player, it goes before it.
struct PlaybackWatch {
    enum class Count { FromTheStart, OncePlaying };
    bool playing = false;
    bool ended = false;
    int waits = 0;
    std::int64_t shown = 0;

    PlaybackWatch(media::Player& player, Count count) {
        player.addTimeControlStatusObserver([this](media::Player::TimeControlStatus status) {
            if (status == media::Player::TimeControlStatus::Playing) playing = true;
            else if (playing && status == media::Player::TimeControlStatus::Paused) ended = true;
            else if (playing && status == media::Player::TimeControlStatus::WaitingToPlayAtSpecifiedRate) ++waits;
        });
        player.addFrameObserver([this, count](const media::VideoFramePtr& frame) {
            if (frame && (playing || count == Count::FromTheStart)) ++shown;
        });
    }
    PlaybackWatch(const PlaybackWatch&) = delete;
    PlaybackWatch& operator=(const PlaybackWatch&) = delete;
};

// Each fixture served over loopback and played on the real clock by the player: how long from
// play() until it plays, how often it waited once playing, how many pictures it showed a second of
// playback (pictures_per_s: the movie's rate when none is lost), and how much memory the process
// held at its peak beyond what it held before (per player: the first row of a process plays its
// fixture for a moment first, so that what a process pays once, FFmpeg's libraries and tables
// loaded, is not counted as the player's). Then the same source in the player's worker, with
// playback time following the clock as the player moves it: how much is read ahead of the playback
// time (the look-ahead, 2 s) and how much of it is decoded pictures (kept in time, under the ceiling
// of decoded pictures, ceiling_MiB), sampled over the 10 s after the first 3. The second argument
// is the number of threads kept busy meanwhile (load: that many beside what the machine runs); the
// figures depend on the machine's own load too: note it beside them (run with
// --benchmark_repetitions=N for several).
void BM_PlaybackFixtureStartsAndKeepsTheLookAhead(benchmark::State& state) {
    const auto& fixture = playbackFixtures[state.range(0)];
    const int busy = static_cast<int>(state.range(1));
    state.SetLabel(std::string(fixture.name) + (busy ? ", " + std::to_string(busy) + " busy threads" : ""));
    const auto folder = makeFixture(fixture, static_cast<int>(state.range(0)));
    if (!folder) {
        state.SkipWithError("ffmpeg could not make the fixture");
        return;
    }
    RealClockMedia media;
    testsupport::MockBackend backend;
    const std::string url = testsupport::serveFolder(backend, *folder) + fixture.file;
    static bool warm = false;
    if (!warm) {
        auto player = media::Player::make(*core::URL::parse(url));
        player->play();
        RealClockMedia::runUntil(
            [&] { return player->currentTime() >= 1 || player->status() == media::Player::Status::Failed; }, 30);
        player.reset();
        RealClockMedia::runFor(1); // its worker ends
        warm = true;
    }

    for (auto _ : state) {
        // What earlier fixtures freed goes back to the system first: kept by the allocator, it
        // would count as held before and hide this fixture's own peak.
        ::malloc_trim(0);
        const double memoryBefore = statusMebibytes("VmRSS:");
        resetPeakMemory();
        BusyThreads load(busy);
        auto player = media::Player::make(*core::URL::parse(url));
        PlaybackWatch watch(*player, PlaybackWatch::Count::OncePlaying);
        const bool& playing = watch.playing;
        const int& waits = watch.waits;
        const std::int64_t& shown = watch.shown;
        const double asked = steadySeconds();
        player->play();
        if (!RealClockMedia::runUntil([&] { return playing || player->status() == media::Player::Status::Failed; },
                                      30) ||
            !playing) {
            state.SkipWithError(("never played: " + player->errorText()).c_str());
            return;
        }
        const double startSeconds = steadySeconds() - asked;
        const double playingFrom = player->currentTime();
        RealClockMedia::runAsTheProgram(13);
        const double played = player->currentTime();
        const double memoryPeak = statusMebibytes("VmHWM:") - memoryBefore;
        player.reset();

        media::detail::PlaybackPipeline pipeline({url, nullptr}, [] {});
        std::vector<double> readAhead, decodedAhead;
        std::optional<double> startedAt;
        const double opened = steadySeconds();
        while (steadySeconds() - opened < 40) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (pipeline.phase() == media::detail::PlaybackPipeline::Phase::Failed) break;
            double time = 0;
            if (startedAt) time = steadySeconds() - *startedAt;
            else if (pipeline.phase() == media::detail::PlaybackPipeline::Phase::Ready && pipeline.loadedEnd() >= 0.5 &&
                     pipeline.bufferedEnd() > 0)
                startedAt = steadySeconds();
            time = std::min(time, pipeline.bufferedEnd());
            pipeline.setPlaybackTime(time);
            pipeline.takeVideo(time);
            pipeline.takeAudio(time + 0.1);
            if (time >= 3) {
                readAhead.push_back(pipeline.loadedEnd() - time);
                decodedAhead.push_back(pipeline.bufferedEnd() - time);
            }
            if (time >= 13) break;
        }
        state.counters["start_s"] = startSeconds;
        state.counters["waits"] = waits;
        state.counters["played_s"] = played;
        state.counters["pictures_per_s"] =
            played > playingFrom ? static_cast<double>(shown) / (played - playingFrom) : 0;
        state.counters["peak_MiB"] = memoryPeak;
        state.counters["read_ahead_s"] = median(readAhead);
        state.counters["read_ahead_min_s"] =
            readAhead.empty() ? 0 : *std::min_element(readAhead.begin(), readAhead.end());
        state.counters["decoded_ahead_s"] = median(decodedAhead);
        state.counters["decoded_ahead_min_s"] =
            decodedAhead.empty() ? 0 : *std::min_element(decodedAhead.begin(), decodedAhead.end());
        state.counters["ceiling_MiB"] = static_cast<double>(media::detail::PlaybackLimits{}.videoBytes >> 20);
    }
}
BENCHMARK(BM_PlaybackFixtureStartsAndKeepsTheLookAhead)
    ->ArgsProduct({{0, 1, 2}, {0}})
    ->ArgsProduct({{0, 1},
                   {static_cast<long>(std::thread::hardware_concurrency() / 2),
                    static_cast<long>(std::thread::hardware_concurrency())}})
    ->UseRealTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// Plays a fixture served over loopback with the player on the real clock, from play() to its end
// (at most `seconds`); how many pictures it showed, or none when it never played to its end. With
// `looked`, every picture shown is looked at (its pixels read), as a screen that draws them does.
std::optional<std::int64_t> playToEnd(const std::string& url, double seconds, bool looked = false) {
    auto player = media::Player::make(*core::URL::parse(url));
    PlaybackWatch watch(*player, PlaybackWatch::Count::FromTheStart);
    if (looked)
        player->addFrameObserver([](const media::VideoFramePtr& frame) {
            if (frame) benchmark::DoNotOptimize(frame->data()[0]);
        });
    const bool& ended = watch.ended;
    const std::int64_t& shown = watch.shown;
    player->play();
    const bool done = RealClockMedia::runAsTheProgramUntil(
        [&] { return ended || player->status() == media::Player::Status::Failed; }, seconds);
    if (!done || !ended) return std::nullopt;
    return shown;
}

// A fixture played to its end by the player, beside ffmpeg decoding the same stream from the same
// server at its own pace (`ffmpeg -re -i URL -f null -`): the processor time (user and system)
// each takes for the whole movie. Ours has the loopback server's share taken off, measured while
// ffmpeg reads (what serving the same bytes costs). With the second argument 0 no screen looks at
// the pictures, and the player converts them for display no more than ffmpeg's null output does;
// with 1 each picture is looked at as a screen that draws it does, and converted for display (a
// cost ffmpeg's null output does not have). Three rounds, each side in turn; the figures are the
// rounds' medians, with the ratio's smallest and largest beside.
void BM_PlaybackCPUBesideFFmpeg(benchmark::State& state) {
    const auto& fixture = playbackFixtures[state.range(0)];
    const bool looked = state.range(1) != 0;
    state.SetLabel(std::string(fixture.name) + (looked ? ", every picture looked at" : ", no screen"));
    const auto folder = makeFixture(fixture, static_cast<int>(state.range(0)));
    if (!folder) {
        state.SkipWithError("ffmpeg could not make the fixture");
        return;
    }
    RealClockMedia media;
    testsupport::MockBackend backend;
    const std::string url = testsupport::serveFolder(backend, *folder) + fixture.file;
    (void)playToEnd(url, 60);  // FFmpeg's libraries and tables loaded once, as in the program
    RealClockMedia::runFor(1); // its worker ends

    std::vector<double> ours, theirs, ratios;
    for (auto _ : state) {
        for (int round = 0; round < 3; ++round) {
            const double cpuBefore = processCpuSeconds();
            const auto shown = playToEnd(url, 60, looked);
            const double ourSeconds = processCpuSeconds() - cpuBefore;
            if (!shown) {
                state.SkipWithError("the player did not play to the end");
                break;
            }
            RealClockMedia::runFor(1); // its worker ends
            const double servingBefore = processCpuSeconds();
            const auto ffmpegSeconds = runProgram(
                {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-re", "-i", url, "-f", "null", "-"});
            const double serving = processCpuSeconds() - servingBefore;
            if (!ffmpegSeconds) {
                state.SkipWithError("ffmpeg did not decode the stream");
                break;
            }
            const double ourNet = ourSeconds - serving;
            ours.push_back(ourNet);
            theirs.push_back(*ffmpegSeconds);
            ratios.push_back(ourNet / *ffmpegSeconds);
            std::fprintf(stderr,
                         "playback round %d: ours %.2f s of processor (%.2f s less serving, %lld pictures shown), "
                         "ffmpeg %.2f s, ratio %.2f\n",
                         round + 1, ourSeconds, serving, static_cast<long long>(*shown), *ffmpegSeconds, ratios.back());
        }
    }
    if (ratios.empty()) return;
    state.counters["ours_cpu_s"] = median(ours);
    state.counters["ffmpeg_cpu_s"] = median(theirs);
    state.counters["ratio"] = median(ratios);
    state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
}
BENCHMARK(BM_PlaybackCPUBesideFFmpeg)
    ->Args({2, 0})
    ->Args({2, 1})
    ->UseRealTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// A live 720p30 stream (ffmpeg publishing its moving test picture and a tone into nginx, which
// cuts it into HLS as scripts/run has it do for going live) played by the player for 30 s, beside
// ffmpeg decoding the same live playlist for as long (`ffmpeg -re -i URL -t 30 -f null -`): the
// processor time each takes a second of media, with no screen looking at the pictures (as above). Three rounds, each side in turn, as above.
void BM_LivePlaybackCPUBesideFFmpeg(benchmark::State& state) {
    if (auto reason = testsupport::NginxRtmpServer::unavailableReason()) {
        state.SkipWithError(reason->c_str());
        return;
    }
    constexpr double seconds = 30;
    state.SetLabel("720p30 live HLS from nginx");
    RealClockMedia media;
    auto options = testsupport::NginxRtmpServer::asScriptsRunGoesLive().value_or(
        testsupport::NginxRtmpServer::Options{"live", false, true, 2, 10});
    options.record = false;
    testsupport::NginxRtmpServer server(options);
    const auto publisher = startProgram({"ffmpeg",
                                         "-hide_banner",
                                         "-loglevel",
                                         "error",
                                         "-nostdin",
                                         "-re",
                                         "-f",
                                         "lavfi",
                                         "-i",
                                         "testsrc2=size=1280x720:rate=30",
                                         "-re",
                                         "-f",
                                         "lavfi",
                                         "-i",
                                         "sine=frequency=440:sample_rate=48000",
                                         "-c:v",
                                         "libx264",
                                         "-preset",
                                         "veryfast",
                                         "-tune",
                                         "zerolatency",
                                         "-b:v",
                                         "2M",
                                         "-g",
                                         "60",
                                         "-pix_fmt",
                                         "yuv420p",
                                         "-c:a",
                                         "aac",
                                         "-b:a",
                                         "128k",
                                         "-f",
                                         "flv",
                                         server.rtmpURL() + "/cpu"});
    if (!publisher) {
        state.SkipWithError("ffmpeg could not publish");
        return;
    }
    const std::string url = server.hlsURL("cpu");
    // The playlist holds a few segments before anyone plays it.
    const bool live = RealClockMedia::runUntil(
        [&] {
            const auto playlist = server.fetch("/hls/cpu.m3u8");
            std::size_t segments = 0;
            for (std::size_t at = 0; playlist && (at = playlist->find("#EXTINF", at)) != std::string::npos; ++at)
                ++segments;
            return segments >= 3;
        },
        30);

    // Plays the stream for `seconds` from its first picture; the pictures shown.
    auto play = [&]() -> std::optional<std::int64_t> {
        auto player = media::Player::make(*core::URL::parse(url));
        PlaybackWatch watch(*player, PlaybackWatch::Count::FromTheStart);
        const bool& playing = watch.playing;
        const std::int64_t& shown = watch.shown;
        player->play();
        if (!RealClockMedia::runAsTheProgramUntil(
                [&] { return playing || player->status() == media::Player::Status::Failed; }, 30) ||
            !playing)
            return std::nullopt;
        RealClockMedia::runAsTheProgram(seconds);
        return shown;
    };

    std::vector<double> ours, theirs, ratios;
    for (auto _ : state) {
        if (!live) {
            state.SkipWithError(("the live playlist never came: " + server.logs()).c_str());
            break;
        }
        (void)play(); // FFmpeg's libraries and tables loaded once, as in the program
        RealClockMedia::runFor(1);
        for (int round = 0; round < 3; ++round) {
            const double cpuBefore = processCpuSeconds();
            const auto shown = play();
            const double ourSeconds = processCpuSeconds() - cpuBefore;
            if (!shown) {
                state.SkipWithError("the player did not play");
                break;
            }
            RealClockMedia::runFor(1); // its worker ends
            const auto ffmpegSeconds = runProgram({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-re",
                                                   "-i", url, "-t", std::to_string(seconds), "-f", "null", "-"});
            if (!ffmpegSeconds) {
                state.SkipWithError("ffmpeg did not decode the stream");
                break;
            }
            ours.push_back(ourSeconds);
            theirs.push_back(*ffmpegSeconds);
            ratios.push_back(ourSeconds / *ffmpegSeconds);
            std::fprintf(stderr,
                         "live playback round %d: ours %.2f s of processor (%lld pictures shown), ffmpeg %.2f s, "
                         "ratio %.2f\n",
                         round + 1, ourSeconds, static_cast<long long>(*shown), *ffmpegSeconds, ratios.back());
        }
    }
    ::kill(*publisher, SIGINT);
    (void)finishProgram(*publisher);
    if (ratios.empty()) return;
    state.counters["ours_cpu_s"] = median(ours);
    state.counters["ffmpeg_cpu_s"] = median(theirs);
    state.counters["ratio"] = median(ratios);
    state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
}
BENCHMARK(BM_LivePlaybackCPUBesideFFmpeg)->UseRealTime()->Unit(benchmark::kSecond)->Iterations(1);

// The 1080p fixture looped into an HLS movie `seconds` long (its packets copied, not encoded
// again), served from disk over loopback (a segment read when it is asked for), and played by the
// player on the real clock: the process's resident memory every second. After the first 30 s,
// when the look-ahead and the decoder's pictures are all there, it should stay flat: the figures
// are the memory then (settled_MiB), at the end and at its peak, how much it climbed from there
// (climb_MiB: the end less the settled figure), and the pictures shown a second. The series is
// printed every 30 s, and each rise of a mebibyte or more from one second to the next. Registered
// only when ORV_MEDIA_SOAK_SECONDS is set: it takes minutes.
void BM_PlaybackMemoryOverMinutes(benchmark::State& state, double seconds) {
    const int source = 1;
    const auto mp4 = makeFixture(playbackFixtures[source], source);
    if (!mp4) {
        state.SkipWithError("ffmpeg could not make the fixture");
        return;
    }
    const fs::path folder = fixtureFolder(static_cast<int>(std::size(playbackFixtures)));
    fs::create_directories(folder);
    const int loops = static_cast<int>(std::ceil(seconds / 20));
    if (!fs::exists(folder / "long.m3u8") &&
        !runProgram({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-stream_loop",
                     std::to_string(loops - 1), "-i", (*mp4 / playbackFixtures[source].file).string(), "-c", "copy",
                     "-f", "hls", "-hls_time", "2", "-hls_playlist_type", "vod", (folder / "long.m3u8").string()})) {
        state.SkipWithError("ffmpeg could not loop the fixture");
        return;
    }
    state.SetLabel("1080p30 HLS, " + std::to_string(loops * 20) + " s");
    RealClockMedia media;
    testsupport::MockBackend backend;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const fs::path file = entry.path();
        const bool playlist = file.extension() == ".m3u8";
        backend.on("GET", "/media/" + file.filename().string(), [file, playlist](const testsupport::RecordedRequest&) {
            std::ifstream in(file, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            return testsupport::MockReply::text(std::move(bytes), 200,
                                                playlist ? "application/vnd.apple.mpegurl" : "video/mp2t");
        });
    }
    const std::string url = backend.baseURL() + "/media/long.m3u8";

    for (auto _ : state) {
        auto player = media::Player::make(*core::URL::parse(url));
        PlaybackWatch watch(*player, PlaybackWatch::Count::OncePlaying);
        const bool& ended = watch.ended;
        const std::int64_t& shown = watch.shown;
        player->play();
        std::vector<double> memory; // each second of playback
        const double started = steadySeconds();
        while (!ended && player->status() != media::Player::Status::Failed &&
               steadySeconds() - started < loops * 20 + 60) {
            RealClockMedia::runAsTheProgramUntil([&] { return ended; }, 1);
            memory.push_back(statusMebibytes("VmRSS:"));
            if (memory.size() > 30 && memory.back() >= memory[memory.size() - 2] + 1)
                std::fprintf(stderr, "%4zu s: up %.1f MiB to %.1f MiB\n", memory.size(),
                             memory.back() - memory[memory.size() - 2], memory.back());
            if (memory.size() % 30 == 0)
                std::fprintf(stderr, "%4zu s: %.1f MiB, played %.1f s\n", memory.size(), memory.back(),
                             player->currentTime());
        }
        const double played = player->currentTime();
        if (!ended || memory.size() <= 30) {
            state.SkipWithError(("did not play to the end: " + player->errorText()).c_str());
            return;
        }
        const double settled = memory[29];
        state.counters["settled_MiB"] = settled;
        state.counters["end_MiB"] = memory.back();
        state.counters["peak_MiB"] = *std::max_element(memory.begin() + 29, memory.end());
        state.counters["climb_MiB"] = memory.back() - settled;
        state.counters["played_s"] = played;
        state.counters["pictures_per_s"] = played > 0 ? static_cast<double>(shown) / played : 0;
    }
}

// ---- A long broadcast ---------------------------------------------------------------------------

// The test-pattern camera and the tone microphone published into nginx with its default settings
// (among them an acknowledgement window of 5,000,000 bytes: a stream this slow hears nothing back
// for minutes) for ORV_MEDIA_SOAK_SECONDS of real time, then the recording read back with ffprobe.
// Registered only when that variable is set: it takes minutes.
void BM_LongBroadcastIntoNginx(benchmark::State& state, double seconds) {
    if (auto reason = testsupport::NginxRtmpServer::unavailableReason()) {
        state.SkipWithError(reason->c_str());
        return;
    }
    RealClockMedia media;
    testsupport::NginxRtmpServer server({"live", true, false, 1});
    for (auto _ : state) {
        Broadcast broadcast;
        if (!broadcast.start(server.rtmpURL(), "long")) {
            state.SkipWithError(("the broadcast did not start: " + server.logs()).c_str());
            return;
        }
        const double started = steadySeconds();
        RealClockMedia::runUntil(
            [&] { return broadcast.stream().readyState() != media::RTMPStream::ReadyState::Publishing; }, seconds);
        const double published = steadySeconds() - started;
        const bool stillPublishing = broadcast.stream().readyState() == media::RTMPStream::ReadyState::Publishing;
        const auto statistics = broadcast.stream().statistics();
        broadcast.stop();
        const std::string probe =
            outputOf("ffprobe -v error -count_packets -show_entries "
                     "stream=codec_type,codec_name,width,height,avg_frame_rate,sample_rate,channels,nb_read_packets "
                     "-show_entries format=duration,bit_rate -of compact '" +
                     server.recordingPath("long").string() + "'");
        std::fprintf(
            stderr,
            "published %.1f s, %s at the end; %llu pictures and %llu sound frames sent, %llu and %llu dropped\n%s",
            published, stillPublishing ? "still publishing" : "STOPPED",
            static_cast<unsigned long long>(statistics.videoFramesSent),
            static_cast<unsigned long long>(statistics.audioFramesSent),
            static_cast<unsigned long long>(statistics.videoFramesDropped),
            static_cast<unsigned long long>(statistics.audioFramesDropped), probe.c_str());
        state.counters["published_s"] = published;
        state.counters["still_publishing"] = stillPublishing;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (const char* soak = std::getenv("ORV_MEDIA_SOAK_SECONDS"); soak && std::atof(soak) > 0)
        benchmark::RegisterBenchmark("BM_LongBroadcastIntoNginx", BM_LongBroadcastIntoNginx, std::atof(soak))
            ->UseRealTime()
            ->Unit(benchmark::kSecond)
            ->Iterations(1);
    if (const char* soak = std::getenv("ORV_MEDIA_SOAK_SECONDS"); soak && std::atof(soak) > 0)
        benchmark::RegisterBenchmark("BM_PlaybackMemoryOverMinutes", BM_PlaybackMemoryOverMinutes, std::atof(soak))
            ->UseRealTime()
            ->Unit(benchmark::kSecond)
            ->Iterations(1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    for (int index = 0; index <= static_cast<int>(std::size(playbackFixtures)); ++index)
        fs::remove_all(fixtureFolder(index), ignored);
    return 0;
}
