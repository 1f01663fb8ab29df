/*
 * Turns a tournament's detail reply into a TournamentDetail and back, and gives its state in
 * words. Reader and writer use the same keys, so a key changed in one has to change in the other.
 */
#include "Views/Tournament/TournamentDetail.h"

#include "Models/TournamentPhase.h"

namespace TournamentDetail {

// Worked out on each call; `status` keeps the raw text, which the page also needs to pick a
// colour.
std::string TournamentDetail::statusText() const { return tournamentPhaseText(status); }

Decoded<TournamentDetail> readTournamentDetail(JsonObjectReader& r) {
    TournamentDetail tournament;
    r.required("id", tournament.id);
    r.required("title", tournament.title);
    r.required("description", tournament.description);
    r.optional("banner_url", tournament.bannerUrl);
    r.required("status", tournament.status);
    r.required("start_date", tournament.startDate);
    r.required("end_date", tournament.endDate);
    r.required("prize_pool", tournament.prizePool);
    r.required("max_teams", tournament.maxTeams);
    r.required("current_teams", tournament.currentTeams);
    // A missing key becomes false here, and the writer then puts that false out explicitly.
    r.defaulted("is_registered", tournament.isRegistered, false);
    return r.finish(std::move(tournament));
}

void writeTournamentDetail(JsonObjectWriter& w, const TournamentDetail& tournament) {
    w.always("id", tournament.id);
    w.always("title", tournament.title);
    w.always("description", tournament.description);
    w.whenPresent("banner_url", tournament.bannerUrl);
    w.always("status", tournament.status);
    w.always("start_date", tournament.startDate);
    w.always("end_date", tournament.endDate);
    w.always("prize_pool", tournament.prizePool);
    w.always("max_teams", tournament.maxTeams);
    w.always("current_teams", tournament.currentTeams);
    w.always("is_registered", tournament.isRegistered);
}

} // namespace TournamentDetail
