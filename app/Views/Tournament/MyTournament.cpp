/*
 * Carries a tournament entry from and to JSON under the same five keys.
 */
#include "Views/Tournament/MyTournament.h"

namespace MyTournaments {

Decoded<MyTournament> readMyTournament(JsonObjectReader& r) {
    MyTournament tournament;
    r.required("id", tournament.id);
    r.required("title", tournament.title);
    // Kept as the raw word; MyTournamentCell sorts it into a phase when it draws.
    r.required("status", tournament.status);
    r.required("join_date", tournament.joinDate);
    r.required("team_name", tournament.teamName);
    // Settles whether the caller gets the filled entry or an error.
    return r.finish(std::move(tournament));
}

void writeMyTournament(JsonObjectWriter& w, const MyTournament& tournament) {
    w.always("id", tournament.id);
    w.always("title", tournament.title);
    w.always("status", tournament.status);
    w.always("join_date", tournament.joinDate);
    w.always("team_name", tournament.teamName);
}

} // namespace MyTournaments
