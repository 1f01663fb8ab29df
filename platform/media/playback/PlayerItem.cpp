/*
 * Answers how far an item is read and decoded ahead of playbackTime_, with figures taken from its
 * pipeline. Without a pipeline, or before the item is ready, there is nothing to report.
 */
#include "platform/media/playback/PlayerItem.h"

#include <algorithm>

#include "platform/media/playback/PlaybackPipeline.h"

namespace media {

namespace {

// Read ahead of the playback time, with the next picture and sound decoded, before playing on
// without waiting.
constexpr double keepUpSeconds = 0.5;

} // namespace

std::shared_ptr<PlayerItem> PlayerItem::make(core::URL url) { return std::make_shared<PlayerItem>(std::move(url)); }

PlayerItem::PlayerItem(core::URL url) : url_(std::move(url)) {}

PlayerItem::PlayerItem(std::shared_ptr<const std::vector<std::uint8_t>> bytes) : bytes_(std::move(bytes)) {}

PlayerItem::~PlayerItem() = default;

std::vector<PlayerItem::TimeRange> PlayerItem::loadedTimeRanges() const {
    if (!pipeline_ || status_ != Status::ReadyToPlay) return {};
    const double end = pipeline_->bufferedEnd();
    if (end <= playbackTime_) return {};
    return {TimeRange{playbackTime_, end - playbackTime_}};
}

bool PlayerItem::isPlaybackLikelyToKeepUp() const {
    if (!pipeline_ || status_ != Status::ReadyToPlay) return false;
    // Near the end less than keepUpSeconds may be left to read, so reaching the end is enough by
    // itself. Otherwise, at time 10, loadedEnd must be at least 10.5 and bufferedEnd past 10.
    return pipeline_->reachedEnd() ||
           (pipeline_->loadedEnd() - playbackTime_ >= keepUpSeconds && pipeline_->bufferedEnd() > playbackTime_);
}

} // namespace media
