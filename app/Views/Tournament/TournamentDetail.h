#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Models/Coding/Coding.h"

namespace TournamentDetail {

// One tournament as its detail page reads "/tournaments/{id}". Every member but the banner and
// whether the user has entered is required and typed: a prize pool sent as a number does not read.
// The dates and the prize pool are shown as they came. Whether a team of the user has entered is a
// member a back end may not send at all: a detail without it reads as not entered, as a tournament
// of the lists does, and its sign-up stays offered.
struct TournamentDetail {
    int64_t id = 0;
    std::string title;
    std::string description;
    std::optional<std::string> bannerUrl;
    std::string status;
    std::string startDate;
    std::string endDate;
    std::string prizePool;
    int64_t maxTeams = 0;
    int64_t currentTeams = 0;
    // Whether a team of the signed-in user has entered.
    bool isRegistered = false;

    // The state in its own words ("报名中", "即将开始", "进行中", "已结束"), whatever the letter
    // case of the status; a status of no known state as it came.
    std::string statusText() const;
};

Decoded<TournamentDetail> readTournamentDetail(JsonObjectReader& r);
void writeTournamentDetail(JsonObjectWriter& w, const TournamentDetail& tournament);

} // namespace TournamentDetail
