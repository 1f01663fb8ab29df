#include "platform/core/FirstFrame.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace core {

namespace {

struct Gate {
    std::atomic<bool> held{false};
    std::mutex mutex;
    std::condition_variable opened;
};

Gate& gate() {
    // Never destroyed: a background thread may still wait on it while the process exits.
    static auto* state = new Gate;
    return *state;
}

} // namespace

void FirstFrame::holdBackgroundWork() { gate().held = true; }

void FirstFrame::shown() {
    Gate& g = gate();
    if (!g.held.load(std::memory_order_relaxed)) return;
    {
        std::lock_guard lock(g.mutex);
        g.held = false;
    }
    g.opened.notify_all();
}

void FirstFrame::waitUntilShown(std::chrono::milliseconds limit) {
    Gate& g = gate();
    if (!g.held) return;
    std::unique_lock lock(g.mutex);
    g.opened.wait_for(lock, limit, [&g] { return !g.held; });
}

} // namespace core
