#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "Models/GameModels.h"
#include "ViewModels/BaseViewModel.h"

// The page of one game: loads its record once. onLoading around the request, then onSuccess (and
// onUpdate) or onError; a failure keeps the record. Once the game has come, its users' ratings
// follow (onUpdate when they arrive; a failure leaves them empty without a word).
class GameDetailViewModel : public BaseViewModel {
public:
    GameDetailViewModel();
    ~GameDetailViewModel() override;

    std::optional<GameDetailItem> game;
    // The first page of the game's ratings, newest first as the back end sends them.
    std::vector<GameRatingItem> ratings;

    void loadGameDetail(int64_t gameId);
    void loadGameRatings(int64_t gameId);
};
