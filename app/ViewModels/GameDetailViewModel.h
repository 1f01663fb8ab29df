#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "Models/GameModels.h"
#include "ViewModels/BaseViewModel.h"
#include "ViewModels/LoadTicket.h"

// The page of one game: loads its record. onLoading around the request, then onSuccess (and
// onUpdate) or onError; a failure keeps the record. Once the game has come, its users' ratings
// follow (onUpdate when they arrive; a failure keeps those shown without a word). A load again
// drops the replies of the one before it, so an older answer never overwrites a newer one.
class GameDetailViewModel : public BaseViewModel {
public:
    GameDetailViewModel();
    ~GameDetailViewModel() override;

    std::optional<GameDetailItem> game;
    // The first page of the game's ratings, newest first as the back end sends them.
    std::vector<GameRatingItem> ratings;

    void loadGameDetail(int64_t gameId);
    void loadGameRatings(int64_t gameId);

private:
    LoadTicket detailLoad;
    LoadTicket ratingsLoad;
};
