/*
 * Times posting blocks to the main dispatch queue and draining them through the run loop, both on
 * the benchmark's own thread.
 */
#include <benchmark/benchmark.h>

#include <cstdint>

#include "platform/core/DispatchQueue.h"
#include "platform/core/RunLoop.h"

namespace {

// Main-queue throughput: post a million small blocks, then drain them in one pass.
void BM_MainQueueAsyncThenDrain(benchmark::State& state) {
    core::RunLoop::main().bindCurrentThreadAsMain();
    core::RunLoop::main().reset();
    const int64_t blocks = state.range(0);
    int64_t ran = 0;
    for (auto _ : state) {
        for (int64_t i = 0; i < blocks; ++i) core::DispatchQueue::main().async([&ran] { ++ran; });
        core::RunLoop::main().runPending();
    }
    benchmark::DoNotOptimize(ran);
    // Each block adds one, so three iterations of 1,000,000 blocks must leave 3,000,000 in the
    // counter; any other total marks the run as failed.
    if (ran != blocks * static_cast<int64_t>(state.iterations())) state.SkipWithError("blocks were lost");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * blocks);
}
BENCHMARK(BM_MainQueueAsyncThenDrain)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
