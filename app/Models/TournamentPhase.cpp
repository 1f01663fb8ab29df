/*
 * Maps the differing status words of tournament replies to one phase and its Chinese label.
 */
#include "Models/TournamentPhase.h"

#include "platform/core/Text.h"

TournamentPhase tournamentPhase(std::string_view status) {
    // Lowercased once, so "Finished" and "finished" both match the ended phase.
    const std::string word = core::Text::lowercased(status);
    if (word == "registering" || word == "registration") return TournamentPhase::signUp;
    if (word == "upcoming") return TournamentPhase::upcoming;
    if (word == "ongoing") return TournamentPhase::ongoing;
    if (word == "ended" || word == "finished") return TournamentPhase::ended;
    return TournamentPhase::unknown;
}

std::string tournamentPhaseText(std::string_view status) {
    switch (tournamentPhase(status)) {
    case TournamentPhase::signUp: return "报名中";
    case TournamentPhase::upcoming: return "即将开始";
    case TournamentPhase::ongoing: return "进行中";
    case TournamentPhase::ended: return "已结束";
    case TournamentPhase::unknown: break;
    }
    // Returns the original text and not the lowercased copy, so "Paused" is shown as "Paused".
    return std::string(status);
}
