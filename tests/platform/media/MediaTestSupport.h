#pragma once

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/media/TestPattern.h"
#include "platform/media/capture/CaptureDevice.h"
#include "platform/media/playback/Player.h"
#include "support/MockBackend.h"

namespace mediatest {

// Seconds on the steady clock, for a test on the real clock that measures how long a step took.
inline double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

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

// Waits until the player plays on its clock, by its own rule for going on, with pictures and
// sound decoded past `time`: moving the clock then moves its time on from there.
inline bool waitPlayingPast(const media::Player& player, double time) {
    return waitUntil([&] {
        return player.timeControlStatus() == media::Player::TimeControlStatus::Playing && bufferedEnd(player) > time;
    });
}

// Follows a player: its waiting and playing, the numbers of the pictures it shows, its end and
// failure.
struct PlayerWatch {
    std::vector<media::Player::TimeControlStatus> changes;
    std::vector<std::uint32_t> shown;
    std::optional<std::uint32_t> lastFrame;
    int ends = 0;
    int failures = 0;
    std::vector<core::NotificationCenter::ObserverToken> tokens;

    PlayerWatch() = default;
    PlayerWatch(const PlayerWatch&) = delete;
    PlayerWatch& operator=(const PlayerWatch&) = delete;
    ~PlayerWatch() {
        for (auto token : tokens) core::NotificationCenter::defaultCenter().removeObserver(token);
    }

    void follow(media::Player& player) {
        player.addTimeControlStatusObserver(
            [this](media::Player::TimeControlStatus status) { changes.push_back(status); });
        player.addFrameObserver([this](const media::VideoFramePtr& frame) {
            if (auto number = frame ? media::TestPattern::frameNumber(*frame) : std::nullopt) {
                lastFrame = number;
                shown.push_back(*number);
            }
        });
        auto& center = core::NotificationCenter::defaultCenter();
        tokens.push_back(center.addObserver(media::playerItemDidPlayToEndTimeNotification, player.currentItem().get(),
                                            [this](const core::Notification&) { ++ends; }));
        tokens.push_back(center.addObserver(media::playerItemFailedToPlayToEndTimeNotification,
                                            player.currentItem().get(),
                                            [this](const core::Notification&) { ++failures; }));
    }
    // It waited, and played again after.
    bool waitedThenPlayed() const {
        const auto waiting =
            std::find(changes.begin(), changes.end(), media::Player::TimeControlStatus::WaitingToPlayAtSpecifiedRate);
        return waiting != changes.end() &&
               std::find(waiting, changes.end(), media::Player::TimeControlStatus::Playing) != changes.end();
    }
    // How often it began to wait among the changes from the `from`th on.
    int waitsSince(std::size_t from) const {
        return static_cast<int>(
            std::count(changes.begin() + static_cast<std::ptrdiff_t>(std::min(from, changes.size())), changes.end(),
                       media::Player::TimeControlStatus::WaitingToPlayAtSpecifiedRate));
    }
};

// After a break in a live stream: waits (bounded) until a picture after `lastBefore` is shown and
// playback then goes on for `seconds` of media, its pictures moving on, without a failure.
struct PlayedOn {
    bool happened = false;
    double nextPicture = 0; // real seconds until the first picture after the break
    double seconds = 0;     // until the media played on (or the bound)
};
inline PlayedOn waitUntilPlayedOn(const media::Player& player, const PlayerWatch& watch, std::uint32_t lastBefore,
                                  double seconds, double bound) {
    PlayedOn result{false, bound, bound};
    const double started = steadySeconds();
    std::optional<std::uint32_t> firstAfter;
    double playedFrom = 0;
    result.happened = waitUntil(
        [&] {
            if (watch.failures > 0) return true;
            if (!firstAfter && watch.lastFrame > lastBefore) {
                firstAfter = watch.lastFrame;
                playedFrom = player.currentTime();
                result.nextPicture = steadySeconds() - started;
            }
            return firstAfter && watch.lastFrame > firstAfter && player.currentTime() >= playedFrom + seconds;
        },
        bound);
    result.happened = result.happened && watch.failures == 0;
    if (result.happened) result.seconds = steadySeconds() - started;
    return result;
}

// No picture shown twice, and none after a later one.
inline ::testing::AssertionResult eachShownOnceInOrder(const std::vector<std::uint32_t>& shown) {
    for (std::size_t i = 1; i < shown.size(); ++i)
        if (shown[i] <= shown[i - 1])
            return ::testing::AssertionFailure() << "picture " << shown[i] << " shown after " << shown[i - 1]
                                                 << " (picture " << i << " of " << shown.size() << ")";
    return ::testing::AssertionSuccess();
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
