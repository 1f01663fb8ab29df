#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "Models/GameModels.h"
#include "ViewModels/BaseViewModel.h"

// The page of one game: loads its record once. onLoading around the request, then onSuccess (and
// onUpdate) or onError; a failure keeps the record.
class GameDetailViewModel : public BaseViewModel {
public:
    GameDetailViewModel();
    ~GameDetailViewModel() override;

    std::optional<GameDetailItem> game;
    // Ratings of the game page; no request fills them yet, so the page shows none.
    std::vector<GameRatingItem> ratings;

    void loadGameDetail(int64_t gameId);
};
