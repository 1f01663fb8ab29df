/*
 * Moves tournament records between JSON objects and structs, and derives the status, prize text
 * and percentage from a tournament's stored fields. Each read function fills a default struct key
 * by key and returns what finish() makes of it; the matching write function uses the same keys. A
 * user's entry nests a whole tournament by passing readTournamentItem or writeTournamentItem
 * along. A tournament's status stays text in `statusRaw` and becomes a case only in status(),
 * which tolerates unknown words, whereas tournamentStatusReader() reads a lone status and rejects
 * them.
 */
#include "Models/TournamentModels.h"

#include <cstdio>
#include <limits>

#include <nlohmann/json.hpp>

#include "Models/WholePercent.h"

std::optional<TournamentStatus> tournamentStatusFromRaw(std::string_view raw) {
    // The spellings come from rawValue(), but the cases are listed by hand: a new status has to be
    // added here too, or its word will count as unknown.
    for (TournamentStatus status : {TournamentStatus::registering, TournamentStatus::ongoing, TournamentStatus::ended})
        if (raw == rawValue(status)) return status;
    return std::nullopt;
}

// These words are the wire format. Writing sends them and tournamentStatusFromRaw() matches
// against them, so changing one changes both directions.
const char* rawValue(TournamentStatus status) {
    switch (status) {
    case TournamentStatus::registering: return "registering";
    case TournamentStatus::ongoing: return "ongoing";
    case TournamentStatus::ended: return "ended";
    }
    // Reached only by a value cast from outside the enum; status() falls back to the same case.
    return "registering";
}

const char* displayText(TournamentStatus status) {
    switch (status) {
    case TournamentStatus::registering: return "报名中";
    case TournamentStatus::ongoing: return "进行中";
    case TournamentStatus::ended: return "已结束";
    }
    return "报名中";
}

// Fails in two distinct ways: typeMismatch for a value that is no string, such as 1, and
// dataCorrupted for a string such as "finished" that names no case. Both errors carry the path of
// the value.
ValueReader<TournamentStatus> tournamentStatusReader() {
    return ValueReader<TournamentStatus>([](const nlohmann::json& value, const DecodeOptions&,
                                            const std::string& path) -> Decoded<TournamentStatus> {
        // Has to come before get_ref, which throws on a value of another type instead of returning
        // an error.
        if (!value.is_string())
            return std::unexpected(DecodeError{DecodeError::Kind::typeMismatch, path,
                                               std::string("expected a string, found ") + jsonkind::kindName(value)});
        const std::string& raw = value.get_ref<const std::string&>();
        if (std::optional<TournamentStatus> status = tournamentStatusFromRaw(raw)) return *status;
        return std::unexpected(
            DecodeError{DecodeError::Kind::dataCorrupted, path, "no tournament status has the raw value " + raw});
    });
}

void writeTournamentStatus(nlohmann::json& out, TournamentStatus status) { out = rawValue(status); }

// "finished" and "Ongoing" both come out as registering here. Code that must tell an unknown word
// apart has to look at `statusRaw`.
TournamentStatus TournamentItem::status() const {
    return tournamentStatusFromRaw(statusRaw).value_or(TournamentStatus::registering);
}

// 9999 stays "9999", 10000 becomes "1.0万" and 12345 becomes "1.2万". A negative amount is below the
// limit too, so it is printed whole.
std::string TournamentItem::formattedPrizePool() const {
    if (prizePool < 10000) return std::to_string(prizePool);
    // The largest int64_t divided by 10000 has 15 digits before the point. With the point, one
    // decimal, three UTF-8 bytes for 万 and the terminator, that makes 21 bytes.
    char text[64];
    // Dividing as double keeps the fraction that integer division would drop. The format rounds,
    // so 19999 shows as "2.0万".
    std::snprintf(text, sizeof text, "%.1f万", static_cast<double>(prizePool) / 10000.0);
    return text;
}

// 50 of 64 participants give 0.78125 and so 78; 70 of 64 give 100.
int64_t TournamentItem::progressPercent() const {
    // Keeps zero out of the division below. A maximum the reply left out was read as 0 and ends
    // here as well.
    if (maxParticipants <= 0) return 0;
    const double fraction = static_cast<double>(currentParticipants) / static_cast<double>(maxParticipants);
    // Settles full and overfull tournaments first, so only fractions below 1 reach the conversion.
    if (fraction >= 1.0) return 100;
    // A count far below zero can put the percentage beyond what an integer holds.
    return WholePercent::of(fraction).value_or(std::numeric_limits<int64_t>::min());
}

// Members read with defaulted() cannot show that they were missing: a participant count of 0 may
// be sent or filled in. Those read with optional() stay unset, so a missing start time can be told
// from a given one.
Decoded<TournamentItem> readTournamentItem(JsonObjectReader& r) {
    TournamentItem item;
    r.required("id", item.id);
    r.defaulted("name", item.name, "");
    r.optional("title", item.title);
    r.optional("game_id", item.gameId);
    r.optional("game_name", item.gameName);
    r.optional("game_type", item.gameType);
    r.optional("cover_image", item.coverImage);
    r.optional("description", item.description);
    // Read as plain text and not through tournamentStatusReader(), so an unknown word does not
    // fail the whole tournament.
    r.defaulted("status", item.statusRaw, "registering");
    r.defaulted("prize_pool", item.prizePool, 0);
    // The field is an optional but has a default, so the value goes through a plain string first.
    // After a read the currency is therefore always set; only an item built in code can lack one.
    std::string currency;
    r.defaulted("prize_currency", currency, "CNY");
    item.prizeCurrency = std::move(currency);
    r.defaulted("max_participants", item.maxParticipants, 0);
    r.defaulted("current_participants", item.currentParticipants, 0);
    r.optional("start_time", item.startTime);
    r.optional("end_time", item.endTime);
    r.optional("register_start_time", item.registerStartTime);
    r.optional("register_end_time", item.registerEndTime);
    r.defaulted("is_registered", item.isRegistered, false);
    r.defaulted("is_full", item.isFull, false);
    r.optional("rules", item.rules);
    r.optional("organizer", item.organizer);
    r.defaulted("is_banner", item.isBanner, false);
    r.defaulted("banner_sort", item.bannerSort, 0);
    r.optional("created_at", item.createdAt);
    return r.finish(std::move(item));
}

// Defaulted members are written with always(), so a tournament read from an object holding just an
// id is written with its name, status, counts and flags filled in.
void writeTournamentItem(JsonObjectWriter& w, const TournamentItem& item) {
    w.always("id", item.id);
    w.always("name", item.name);
    w.whenPresent("title", item.title);
    w.whenPresent("game_id", item.gameId);
    w.whenPresent("game_name", item.gameName);
    w.whenPresent("game_type", item.gameType);
    w.whenPresent("cover_image", item.coverImage);
    w.whenPresent("description", item.description);
    // Writes the stored text and not the case from status(), so an unknown word survives a read
    // followed by a write.
    w.always("status", item.statusRaw);
    w.always("prize_pool", item.prizePool);
    w.whenPresent("prize_currency", item.prizeCurrency);
    w.always("max_participants", item.maxParticipants);
    w.always("current_participants", item.currentParticipants);
    w.whenPresent("start_time", item.startTime);
    w.whenPresent("end_time", item.endTime);
    w.whenPresent("register_start_time", item.registerStartTime);
    w.whenPresent("register_end_time", item.registerEndTime);
    w.always("is_registered", item.isRegistered);
    w.always("is_full", item.isFull);
    w.whenPresent("rules", item.rules);
    w.whenPresent("organizer", item.organizer);
    w.always("is_banner", item.isBanner);
    w.always("banner_sort", item.bannerSort);
    w.whenPresent("created_at", item.createdAt);
}

// Unlike a tournament, a banner has no defaults: a missing title, image or sort order fails it.
Decoded<TournamentBannerItem> readTournamentBannerItem(JsonObjectReader& r) {
    TournamentBannerItem item;
    r.required("id", item.id);
    r.required("title", item.title);
    r.required("image_url", item.imageUrl);
    r.optional("link_url", item.linkUrl);
    r.optional("tournament_id", item.tournamentId);
    r.required("sort_order", item.sortOrder);
    return r.finish(std::move(item));
}

void writeTournamentBannerItem(JsonObjectWriter& w, const TournamentBannerItem& item) {
    w.always("id", item.id);
    w.always("title", item.title);
    w.always("image_url", item.imageUrl);
    w.whenPresent("link_url", item.linkUrl);
    w.whenPresent("tournament_id", item.tournamentId);
    w.always("sort_order", item.sortOrder);
}

Decoded<MyTournamentItem> readMyTournamentItem(JsonObjectReader& r) {
    MyTournamentItem item;
    r.required("id", item.id);
    r.required("tournament_id", item.tournamentId);
    // The nested object is decoded with the same defaults as a tournament on its own. Without it,
    // the required tournament_id still says which tournament the entry belongs to.
    r.optional("tournament", item.tournament, readTournamentItem);
    r.required("user_id", item.userId);
    r.optional("team_name", item.teamName);
    // An integer here, unlike the status word of a tournament, so the TournamentStatus functions
    // do not apply to it.
    r.required("status", item.status);
    r.optional("registered_at", item.registeredAt);
    return r.finish(std::move(item));
}

void writeMyTournamentItem(JsonObjectWriter& w, const MyTournamentItem& item) {
    w.always("id", item.id);
    w.always("tournament_id", item.tournamentId);
    w.whenPresent("tournament", item.tournament, writeTournamentItem);
    w.always("user_id", item.userId);
    w.whenPresent("team_name", item.teamName);
    w.always("status", item.status);
    w.whenPresent("registered_at", item.registeredAt);
}

// The scores and the status default to 0, so a 0:0 result may also mean that no scores were sent.
Decoded<TournamentMatchItem> readTournamentMatchItem(JsonObjectReader& r) {
    TournamentMatchItem item;
    r.required("id", item.id);
    r.required("tournament_id", item.tournamentId);
    r.optional("title", item.title);
    r.optional("match_type", item.matchType);
    r.optional("team_a", item.teamA);
    r.optional("team_b", item.teamB);
    r.defaulted("score_a", item.scoreA, 0);
    r.defaulted("score_b", item.scoreB, 0);
    r.defaulted("status", item.status, 0);
    r.optional("start_time", item.startTime);
    r.optional("match_round", item.matchRound);
    return r.finish(std::move(item));
}

void writeTournamentMatchItem(JsonObjectWriter& w, const TournamentMatchItem& item) {
    w.always("id", item.id);
    w.always("tournament_id", item.tournamentId);
    w.whenPresent("title", item.title);
    w.whenPresent("match_type", item.matchType);
    w.whenPresent("team_a", item.teamA);
    w.whenPresent("team_b", item.teamB);
    w.always("score_a", item.scoreA);
    w.always("score_b", item.scoreB);
    w.always("status", item.status);
    w.whenPresent("start_time", item.startTime);
    w.whenPresent("match_round", item.matchRound);
}

Decoded<TournamentRankingItem> readTournamentRankingItem(JsonObjectReader& r) {
    TournamentRankingItem item;
    r.required("id", item.id);
    r.required("tournament_id", item.tournamentId);
    r.required("user_id", item.userId);
    r.optional("user_name", item.userName);
    r.optional("user_avatar", item.userAvatar);
    // A rank of 0 may stand for a rank the reply left out.
    r.defaulted("rank", item.rank, 0);
    r.defaulted("score", item.score, 0);
    r.defaulted("wins", item.wins, 0);
    r.defaulted("losses", item.losses, 0);
    return r.finish(std::move(item));
}

void writeTournamentRankingItem(JsonObjectWriter& w, const TournamentRankingItem& item) {
    w.always("id", item.id);
    w.always("tournament_id", item.tournamentId);
    w.always("user_id", item.userId);
    w.whenPresent("user_name", item.userName);
    w.whenPresent("user_avatar", item.userAvatar);
    w.always("rank", item.rank);
    w.always("score", item.score);
    w.always("wins", item.wins);
    w.always("losses", item.losses);
}

Decoded<TournamentRegisterRequest> readTournamentRegisterRequest(JsonObjectReader& r) {
    TournamentRegisterRequest body;
    r.required("tournament_id", body.tournamentId);
    r.optional("team_name", body.teamName);
    // A missing list stays unset, which is distinct from a list that is set but holds no ids.
    r.optional("team_members", body.teamMembers);
    return r.finish(std::move(body));
}

void writeTournamentRegisterRequest(JsonObjectWriter& w, const TournamentRegisterRequest& body) {
    w.always("tournament_id", body.tournamentId);
    w.whenPresent("team_name", body.teamName);
    w.whenPresent("team_members", body.teamMembers);
}

Decoded<TournamentRegisterResponse> readTournamentRegisterResponse(JsonObjectReader& r) {
    TournamentRegisterResponse reply;
    // Required even though the field starts as false, so a reply without it is a decoding error
    // and not a refused registration.
    r.required("success", reply.success);
    r.optional("message", reply.message);
    r.optional("registration_id", reply.registrationId);
    return r.finish(std::move(reply));
}

void writeTournamentRegisterResponse(JsonObjectWriter& w, const TournamentRegisterResponse& reply) {
    w.always("success", reply.success);
    w.whenPresent("message", reply.message);
    w.whenPresent("registration_id", reply.registrationId);
}
