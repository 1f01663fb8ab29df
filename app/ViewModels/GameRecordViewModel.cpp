/*
 * Fetches the user's games, moves the reply to the main queue and there replaces the list together
 * with the figures derived from it. The ticket taken before the request travels with the reply and
 * is checked before the list, the figures or a callback is touched.
 */
#include "ViewModels/GameRecordViewModel.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "Services/Endpoints/SettingsEndpoints.h"
#include "platform/core/DispatchQueue.h"

GameRecordViewModel::GameRecordViewModel() = default;

GameRecordViewModel::~GameRecordViewModel() = default;

void GameRecordViewModel::loadGameRecords() {
    if (onLoading) onLoading(true);
    const uint64_t ticket = load.begin();
    NetworkService::getGameRecords([weakSelf = self_.handle(), ticket](Result<std::vector<GameItem>> result) {
        core::DispatchQueue::main().async([weakSelf, ticket, result = std::move(result)]() mutable {
            // Locked after the hop, so a view model destroyed while the reply was queued is
            // noticed. The handle shares a pointer to the view model, not its ownership, and
            // cannot prolong its life.
            std::shared_ptr<GameRecordViewModel*> alive = weakSelf.lock();
            if (!alive) return;
            GameRecordViewModel& self = **alive;
            if (!self.load.accept(ticket)) return;
            if (self.onLoading) self.onLoading(false);
            if (!result) {
                if (self.onError) self.onError(result.error());
                return;
            }
            self.arrived(std::move(*result));
            if (self.onSuccess) self.onSuccess();
        });
    });
}

void GameRecordViewModel::arrived(std::vector<GameItem> games) {
    records_ = std::move(games);
    totalGames_ = static_cast<int64_t>(records_.size());
    double ratingSum = 0;
    int64_t rated = 0;
    // Starts at a known 0, so an empty reply totals 0. One missing count makes the total none for
    // good: 10, missing, 5 gives none, not 15.
    std::optional<int64_t> downloads = 0;
    for (const GameItem& game : records_) {
        if (game.rating) {
            ratingSum += *game.rating;
            ++rated;
        }
        if (!game.downloadCount) downloads.reset();
        if (!downloads) continue;
        // Counts from a reply can be anything; a sum past the range stays at its end.
        if (__builtin_add_overflow(*downloads, *game.downloadCount, &*downloads))
            downloads = *game.downloadCount < 0 ? std::numeric_limits<int64_t>::min()
                                                : std::numeric_limits<int64_t>::max();
    }
    // Ratings 4, none and 5 give 9 / 2 = 4.5. The test keeps a list without ratings from dividing
    // by zero.
    avgRating_ = rated > 0 ? std::optional<double>(ratingSum / static_cast<double>(rated)) : std::nullopt;
    totalDownloads_ = downloads;
}
