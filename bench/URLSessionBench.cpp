/*
 * Measures how fast one URLSession completes batches of GET requests against a local mock server.
 * Each iteration starts a whole batch and blocks until its last completion has run, so batches
 * never overlap. The completions and the benchmark thread share a countdown guarded by a mutex.
 */
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/core/URLSession.h"
#include "support/MockBackend.h"

namespace {

// Round trips of small JSON GETs to a loopback MockBackend, `inFlight` requests at a time, with
// completions on the session's own queue (no main-loop hop). Items are completed requests.
void BM_URLSessionRoundTrips(benchmark::State& state) {
    testsupport::MockBackend backend;
    backend.on("GET", "/ping", testsupport::MockReply::envelope({{"pong", true}}));
    auto session = core::URLSession::make({});
    const core::URLRequest request(*core::URL::parse(backend.baseURL() + "/ping"), 5.0);
    const int64_t inFlight = state.range(0);

    std::mutex mutex;
    std::condition_variable finished;
    int64_t pending = 0;
    std::atomic<int64_t> failures{0};
    for (auto _ : state) {
        {
            std::lock_guard lock(mutex);
            // Set before any task starts, since a completion may count down while later tasks are
            // still being started.
            pending = inFlight;
        }
        for (int64_t i = 0; i < inFlight; ++i) {
            session
                ->dataTask(request,
                           [&](auto data, auto response, auto error) {
                               // Counted before the countdown, so the total is complete once the
                               // wait ends.
                               if (error || !response || response->statusCode != 200 || !data) ++failures;
                               std::lock_guard lock(mutex);
                               if (--pending == 0) finished.notify_one();
                           })
                ->resume();
        }
        std::unique_lock lock(mutex);
        // The predicate returns at once if the batch finished before the wait began.
        finished.wait(lock, [&] { return pending == 0; });
    }
    if (failures.load() > 0) state.SkipWithError("some round trips failed");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * inFlight);
}
BENCHMARK(BM_URLSessionRoundTrips)->Arg(1)->Arg(16)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
