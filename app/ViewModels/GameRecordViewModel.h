#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "Models/GameModels.h"
#include "ViewModels/LoadTicket.h"
#include "ViewModels/WeakSelf.h"

class NetworkError;

// The signed-in user's games and three figures over them. Unlike the other view models it reports
// through three callbacks of its own, each on the main queue after the reply, never inside the call
// that starts a load, and only while the view model exists. A load that a later one supersedes is
// dropped.
class GameRecordViewModel {
public:
    GameRecordViewModel();
    ~GameRecordViewModel();
    GameRecordViewModel(const GameRecordViewModel&) = delete;
    GameRecordViewModel& operator=(const GameRecordViewModel&) = delete;

    std::function<void(bool isLoading)> onLoading;
    std::function<void()> onSuccess;
    std::function<void(const NetworkError& error)> onError;

    // The games of the last load that succeeded, in reply order, and their figures.
    const std::vector<GameItem>& records() const { return records_; }
    int64_t totalGames() const { return totalGames_; }
    // The mean rating of the games that have one: a game not rated is left out, not counted as 0;
    // none while no game is rated.
    std::optional<double> avgRating() const { return avgRating_; }
    // The downloads of all the games; not known (none) when a game came without its count, which
    // is not a count of 0.
    std::optional<int64_t> totalDownloads() const { return totalDownloads_; }

    // onLoading(true) at once; on the reply onLoading(false), then onSuccess with the games and
    // figures replaced, or onError with them kept.
    void loadGameRecords();

private:
    void arrived(std::vector<GameItem> games);

    std::vector<GameItem> records_;
    int64_t totalGames_ = 0;
    std::optional<double> avgRating_;
    std::optional<int64_t> totalDownloads_ = 0;
    LoadTicket load;
    WeakSelf<GameRecordViewModel> self_{this};
};
