#pragma once

#include <dirent.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/media/capture/CaptureDevice.h"
#include "platform/media/playback/Player.h"
#include "support/MockBackend.h"

namespace mediatest {

// Runs the main loop until `done`, waiting on real time for work of the media threads; bounded.
inline bool waitUntil(const std::function<bool()>& done, double seconds = 10) {
    return core::RunLoop::main().runUntil(done, seconds);
}

// The end of what the current item has decoded ahead (its playback time when nothing is).
inline double bufferedEnd(const media::Player& player) {
    const auto ranges =
        player.currentItem() ? player.currentItem()->loadedTimeRanges() : std::vector<media::PlayerItem::TimeRange>{};
    return ranges.empty() ? player.currentTime() : ranges.back().start + ranges.back().duration;
}

// Waits until the player has decoded up to `time`, so that the clock can be moved that far.
inline bool waitBuffered(const media::Player& player, double time) {
    return waitUntil([&] { return bufferedEnd(player) >= time - 1e-3; });
}

// Whether `release` (letting a player go, replacing its item) returns while the reply its player
// waits for is still held behind `gate`, shut: it must not wait for that reply. Should it wait, a
// thread of the test opens the gate after `boundSeconds` (which only that fault reaches), so that
// the test goes on and fails rather than hanging.
inline bool returnsWithoutTheReply(const std::function<void()>& release, testsupport::MockGate& gate,
                                   double boundSeconds = 60) {
    std::mutex mutex;
    std::condition_variable changed;
    bool returned = false;
    std::thread backstop([&] {
        std::unique_lock lock(mutex);
        if (!changed.wait_for(lock, std::chrono::duration<double>(boundSeconds), [&] { return returned; })) gate.open();
    });
    release();
    const bool withoutTheReply = !gate.isOpen();
    {
        std::lock_guard lock(mutex);
        returned = true;
    }
    changed.notify_all();
    backstop.join();
    return withoutTheReply;
}

// For a test on the real clock with the synthetic camera and microphone, both allowed: the main
// loop bound to this thread and emptied, the steady clock installed. `endRealClockCapture` undoes
// the allowances and empties the loop again.
inline void beginRealClockCapture() {
    core::RunLoop::main().bindCurrentThreadAsMain();
    core::RunLoop::main().reset();
    core::Clock::install(nullptr); // the steady clock
    core::UserDefaults::standard().setBool(media::CaptureDevice::syntheticDevicesKey, true);
    media::CaptureDevice::setAuthorizationOverride(media::MediaType::Video, media::AuthorizationStatus::Authorized);
    media::CaptureDevice::setAuthorizationOverride(media::MediaType::Audio, media::AuthorizationStatus::Authorized);
}

inline void endRealClockCapture() {
    media::CaptureDevice::setAuthorizationOverride(media::MediaType::Video, std::nullopt);
    media::CaptureDevice::setAuthorizationOverride(media::MediaType::Audio, std::nullopt);
    core::RunLoop::main().reset();
}

// Threads of this process now.
inline std::size_t threadCount() {
    std::size_t count = 0;
    if (DIR* dir = ::opendir("/proc/self/task")) {
        while (const dirent* entry = ::readdir(dir))
            if (entry->d_name[0] != '.') ++count;
        ::closedir(dir);
    }
    return count;
}

} // namespace mediatest
