/*
 * Holds one process-wide override of the limits behind a mutex and hands out copies, so a later
 * change does not alter limits already taken.
 */
#include "platform/media/playback/PlaybackLimits.h"

#include <mutex>

namespace media::detail {

namespace {

std::mutex playerLimitsMutex;
std::optional<PlaybackLimits> playerLimits;

} // namespace

PlaybackLimits playerPlaybackLimits() {
    std::lock_guard lock(playerLimitsMutex);
    return playerLimits.value_or(PlaybackLimits{});
}

void setPlayerPlaybackLimits(std::optional<PlaybackLimits> limits) {
    std::lock_guard lock(playerLimitsMutex);
    playerLimits = limits;
}

} // namespace media::detail
