#include "ViewModels/GameDetailViewModel.h"

#include <utility>

#include "Services/Endpoints/EngagementEndpoints.h"

GameDetailViewModel::GameDetailViewModel() = default;

GameDetailViewModel::~GameDetailViewModel() = default;

void GameDetailViewModel::loadGameDetail(int64_t gameId)
{
    setLoading(true);
    NetworkService::getGameDetail(gameId, whileAlive<GameDetailViewModel>([](GameDetailViewModel& self,
                                                                             Result<GameDetailItem> result) {
        self.setLoading(false);
        if (!result) {
            self.handleError(result.error());
            return;
        }
        self.game = std::move(*result);
        self.notifySuccess();
    }));
}
