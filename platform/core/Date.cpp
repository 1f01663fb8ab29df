/*
 * Reads wall-clock time from a replaceable source guarded by a mutex, falling back to the system
 * clock when no source is set.
 */
#include "platform/core/Date.h"

#include <chrono>
#include <mutex>

namespace core {

namespace {

std::mutex& wallClockMutex() {
    static std::mutex mutex;
    return mutex;
}

Date::WallClock& wallClock() {
    static Date::WallClock clock;
    return clock;
}

} // namespace

Date Date::now() {
    {
        std::lock_guard lock(wallClockMutex());
        // The source runs with the mutex held, so it must not call now() or setWallClock() itself.
        if (wallClock()) return {wallClock()()};
    }
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return {std::chrono::duration<double>(sinceEpoch).count()};
}

void Date::setWallClock(WallClock clock) {
    std::lock_guard lock(wallClockMutex());
    wallClock() = std::move(clock);
}

} // namespace core
