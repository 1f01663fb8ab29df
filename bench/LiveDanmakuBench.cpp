#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Services/LiveWebSocketService.h"
#include "Services/NetworkService.h"
#include "Views/Live/LiveRoomEnhancedViewController.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/render/LayerRenderer.h"
#include "platform/render/WindowRenderer.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/views/Window.h"

namespace {

constexpr double frameInterval = 1.0 / 60;

// The socket-driven room in a phone-sized window on a manual clock. Its socket points at a
// loopback port where nothing listens, so the room gets no danmaku but those the benchmark adds.
struct Room {
    std::shared_ptr<core::ManualClock> clock = core::ManualClock::installNew();
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Rect(0, 0, 390, 844));
    std::shared_ptr<LiveRoomEnhancedViewController> screen;
    ui::WindowRenderer renderer{3};

    Room()
    {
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
        renderer.renderFrame(*window);
    }
    ~Room() { LiveWebSocketService::disconnect(); }

    void burst(int count)
    {
        for (int i = 0; i < count; ++i)
            screen->addDanmaku("观众" + std::to_string(i), i % 3 ? "主播加油" : "这波操作太秀了，前排支持一下");
        core::RunLoop::main().runPending();
    }
    void frame()
    {
        clock->advance(frameInterval);
        window->layoutIfNeeded();
        benchmark::DoNotOptimize(renderer.renderFrame(*window));
    }
};

// A burst of 200 danmaku lands at once and flies for 8 s: each iteration is one 60 Hz frame of
// the room while they are in flight (moved on the clock, laid out, drawn at scale 3). The burst
// is renewed when it lands, so every frame has 200 labels in the air.
void BM_RoomFrameWith200DanmakuInFlight(benchmark::State& state)
{
    Room room;
    room.burst(200);
    int frames = 0;
    for (auto _ : state) {
        room.frame();
        if (++frames % static_cast<int>(LiveRoomEnhancedViewController::danmakuFlightDuration / frameInterval - 2) == 0) {
            state.PauseTiming();
            room.burst(200);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_RoomFrameWith200DanmakuInFlight)->Unit(benchmark::kMillisecond)->Iterations(600);

// The frame time of the same room with nothing in flight, for comparison.
void BM_RoomFrameIdle(benchmark::State& state)
{
    Room room;
    for (auto _ : state)
        room.frame();
}
BENCHMARK(BM_RoomFrameIdle)->Unit(benchmark::kMillisecond)->Iterations(300);

} // namespace

int main(int argc, char** argv)
{
    core::RunLoop::main().bindCurrentThreadAsMain();
    ui::LayerRenderer::install();
    ui::Image::setResourcesDirectory(std::filesystem::path(__FILE__).parent_path().parent_path() / "app" / "Resources");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
