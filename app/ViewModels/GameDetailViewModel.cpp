/*
 * Fetches one game and, after a successful reply, its ratings with a second request. Each of the
 * two has its own ticket, so starting one kind of load does not by itself supersede the other.
 */
#include "ViewModels/GameDetailViewModel.h"

#include <utility>

#include "Services/Endpoints/EngagementEndpoints.h"

GameDetailViewModel::GameDetailViewModel() = default;

GameDetailViewModel::~GameDetailViewModel() = default;

void GameDetailViewModel::loadGameDetail(int64_t gameId) {
    setLoading(true);
    auto arrived = [gameId](GameDetailViewModel& self, Result<GameDetailItem> result) {
        self.setLoading(false);
        if (!result) {
            self.handleError(result.error());
            return;
        }
        self.game = std::move(*result);
        self.notifySuccess();
        // Asked for after onSuccess, so listeners already see the game. The id is the one captured
        // with the request, not one read from the record.
        self.loadGameRatings(gameId);
    };
    NetworkService::getGameDetail(gameId, whileAlive<GameDetailViewModel>(detailLoad.begin(std::move(arrived))));
}

// The ratings are a part of the page, not the page: a failure is not worth a toast.
void GameDetailViewModel::loadGameRatings(int64_t gameId) {
    auto arrived = [](GameDetailViewModel& self, Result<std::vector<GameRatingItem>> result) {
        if (!result) return;
        self.ratings = std::move(*result);
        self.notifyUpdate();
    };
    NetworkService::getGameRatings(gameId, whileAlive<GameDetailViewModel>(ratingsLoad.begin(std::move(arrived))));
}
