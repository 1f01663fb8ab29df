// Frames of the socket-driven live room while danmaku fly, against the 60 Hz frame budget. A burst
// of 300 danmaku lands at once (as when a room's socket catches up after a stall), and the room is
// then run frame by frame until they have all landed: each frame moves the clock on (which runs
// the queued danmaku), lays the window out and draws it at scale 3. Reports the median and the
// worst frame over every frame of the bursts, the frame the burst lands in, and the most labels in
// flight at once; `budget_ms` is the frame budget they are held to.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Services/LiveWebSocketService.h"
#include "Services/NetworkService.h"
#include "Views/Live/LiveRoomEnhancedViewController.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/render/LayerRenderer.h"
#include "platform/render/WindowRenderer.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/views/Window.h"

namespace {

constexpr double frameInterval = 1.0 / 60;
constexpr double frameBudgetMs = 1000.0 * frameInterval;

// The socket-driven room in a phone-sized window on a manual clock. Its socket points at a
// loopback port where nothing listens and is closed at once (so no reopening runs beside the
// frames): the room gets no danmaku but those the benchmark adds.
struct Room {
    std::shared_ptr<core::ManualClock> clock = core::ManualClock::installNew();
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Rect(0, 0, 390, 844));
    std::shared_ptr<LiveRoomEnhancedViewController> screen;
    ui::WindowRenderer renderer{3};

    Room() {
        NetworkService::setBaseURLOverride(std::string("http://127.0.0.1:9/api/v1"));
        LiveRoomItem room;
        room.id = 1;
        room.title = "周末开黑";
        room.username = "夜行者";
        room.viewerCount = 1234;
        screen = std::make_shared<LiveRoomEnhancedViewController>(room);
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        LiveWebSocketService::disconnect();
        renderer.renderFrame(*window);
    }
    ~Room() { LiveWebSocketService::disconnect(); }

    // Queues a burst as the socket hands messages over: each runs on the main queue in the next
    // frame.
    void burst(int count) {
        for (int i = 0; i < count; ++i)
            screen->addDanmaku("观众" + std::to_string(i), i % 3 ? "主播加油" : "这波操作太秀了，前排支持一下");
    }
    // One 60 Hz frame; its time in milliseconds.
    double frame() {
        const auto start = std::chrono::steady_clock::now();
        clock->advance(frameInterval);
        window->layoutIfNeeded();
        benchmark::DoNotOptimize(renderer.renderFrame(*window));
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    size_t inFlight() const {
        size_t count = 0;
        for (const auto& child : window->subviews().front()->subviews())
            if (child->clipsToBounds() && child->isUserInteractionEnabled() == false) count += child->subviews().size();
        return count;
    }
};

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(p * static_cast<double>(values.size() - 1))];
}

// Each iteration: a burst of 300 lands, and the room runs until every label has landed.
void BM_RoomBurstOf300(benchmark::State& state) {
    Room room;
    const int flightFrames =
        static_cast<int>(LiveRoomEnhancedViewController::danmakuFlightDuration / frameInterval) + 2;
    std::vector<double> frames;
    std::vector<double> landingFrames;
    size_t mostInFlight = 0;
    for (auto _ : state) {
        room.burst(300);
        for (int i = 0; i < flightFrames; ++i) {
            const double ms = room.frame();
            frames.push_back(ms);
            if (i == 0) {
                landingFrames.push_back(ms);
                mostInFlight = std::max(mostInFlight, room.inFlight());
            }
        }
    }
    state.counters["median_ms"] = percentile(frames, 0.5);
    state.counters["p99_ms"] = percentile(frames, 0.99);
    state.counters["worst_ms"] = *std::max_element(frames.begin(), frames.end());
    state.counters["burst_frame_ms"] = percentile(landingFrames, 0.5);
    state.counters["in_flight"] = static_cast<double>(mostInFlight);
    state.counters["budget_ms"] = frameBudgetMs;
}
BENCHMARK(BM_RoomBurstOf300)->Unit(benchmark::kMillisecond)->Iterations(5);

// The frame time of the same room with nothing in flight, for comparison.
void BM_RoomFrameIdle(benchmark::State& state) {
    Room room;
    std::vector<double> frames;
    for (auto _ : state) frames.push_back(room.frame());
    state.counters["median_ms"] = percentile(frames, 0.5);
    state.counters["worst_ms"] = *std::max_element(frames.begin(), frames.end());
}
BENCHMARK(BM_RoomFrameIdle)->Unit(benchmark::kMillisecond)->Iterations(300);

} // namespace

int main(int argc, char** argv) {
    core::RunLoop::main().bindCurrentThreadAsMain();
    ui::LayerRenderer::install();
    ui::Image::setResourcesDirectory(std::filesystem::path(__FILE__).parent_path().parent_path() / "app" / "Resources");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
