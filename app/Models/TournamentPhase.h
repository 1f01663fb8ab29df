#pragma once

#include <string>
#include <string_view>

// Where a tournament stands, as the tournament replies put it: each reply has words of its own
// ("registering", "registration", "upcoming", "ongoing", "ended", "finished"), and some send them
// capitalised. A word of none of these is a state the screens do not know.
enum class TournamentPhase { signUp, upcoming, ongoing, ended, unknown };

// The phase a status word names, whatever its letter case.
TournamentPhase tournamentPhase(std::string_view status);
// "报名中", "即将开始", "进行中" or "已结束"; a word of no known state is shown as it came.
std::string tournamentPhaseText(std::string_view status);
