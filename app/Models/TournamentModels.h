#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "Models/Coding/Coding.h"
#include "platform/core/Date.h"

// Tournaments: their status, the tournament record with its banner slides and the user's entries,
// the matches and ranking of one tournament, and the registration body and reply.

enum class TournamentStatus { registering, ongoing, ended };

// The case whose raw value equals `raw` exactly, letter case included.
std::optional<TournamentStatus> tournamentStatusFromRaw(std::string_view raw);
const char* rawValue(TournamentStatus status);
const char* displayText(TournamentStatus status);
// On its own a status travels as its raw value; a text naming no case fails to read.
ValueReader<TournamentStatus> tournamentStatusReader();
void writeTournamentStatus(nlohmann::json& out, TournamentStatus status);

// One tournament. Only "id" is required; absent or null members take their defaults (the prize pool
// and the counts 0, the currency "CNY"), and a status text outside the three raw values is kept as
// received in `statusRaw`.
struct TournamentItem {
    int64_t id = 0;
    std::string name;
    std::optional<std::string> title;
    std::optional<int64_t> gameId;
    std::optional<std::string> gameName;
    std::optional<std::string> gameType;
    std::optional<std::string> coverImage;
    std::optional<std::string> description;
    std::string statusRaw = "registering";
    int64_t prizePool = 0;
    std::optional<std::string> prizeCurrency;
    int64_t maxParticipants = 0;
    int64_t currentParticipants = 0;
    std::optional<core::Date> startTime;
    std::optional<core::Date> endTime;
    std::optional<core::Date> registerStartTime;
    std::optional<core::Date> registerEndTime;
    bool isRegistered = false;
    bool isFull = false;
    std::optional<std::string> rules;
    std::optional<std::string> organizer;
    bool isBanner = false;
    int64_t bannerSort = 0;
    std::optional<core::Date> createdAt;

    // `registering` for any text that names no case.
    TournamentStatus status() const;
    // The whole number below 10000, else tens of thousands with one decimal and "万".
    std::string formattedPrizePool() const;
    // Participants as a truncated percentage of the maximum, capped at 100; 0 without a maximum.
    int64_t progressPercent() const;
};

Decoded<TournamentItem> readTournamentItem(JsonObjectReader& r);
void writeTournamentItem(JsonObjectWriter& w, const TournamentItem& item);

struct TournamentBannerItem {
    int64_t id = 0;
    std::string title;
    std::string imageUrl;
    std::optional<std::string> linkUrl;
    std::optional<int64_t> tournamentId;
    int64_t sortOrder = 0;
};

Decoded<TournamentBannerItem> readTournamentBannerItem(JsonObjectReader& r);
void writeTournamentBannerItem(JsonObjectWriter& w, const TournamentBannerItem& item);

// The user's entry in one tournament; `status` is carried as received.
struct MyTournamentItem {
    int64_t id = 0;
    int64_t tournamentId = 0;
    std::optional<TournamentItem> tournament;
    int64_t userId = 0;
    std::optional<std::string> teamName;
    int64_t status = 0;
    std::optional<core::Date> registeredAt;
};

Decoded<MyTournamentItem> readMyTournamentItem(JsonObjectReader& r);
void writeMyTournamentItem(JsonObjectWriter& w, const MyTournamentItem& item);

struct TournamentMatchItem {
    int64_t id = 0;
    int64_t tournamentId = 0;
    std::optional<std::string> title;
    std::optional<std::string> matchType;
    std::optional<std::string> teamA;
    std::optional<std::string> teamB;
    int64_t scoreA = 0;
    int64_t scoreB = 0;
    int64_t status = 0;
    std::optional<core::Date> startTime;
    std::optional<std::string> matchRound;
};

Decoded<TournamentMatchItem> readTournamentMatchItem(JsonObjectReader& r);
void writeTournamentMatchItem(JsonObjectWriter& w, const TournamentMatchItem& item);

struct TournamentRankingItem {
    int64_t id = 0;
    int64_t tournamentId = 0;
    int64_t userId = 0;
    std::optional<std::string> userName;
    std::optional<std::string> userAvatar;
    int64_t rank = 0;
    int64_t score = 0;
    int64_t wins = 0;
    int64_t losses = 0;
};

Decoded<TournamentRankingItem> readTournamentRankingItem(JsonObjectReader& r);
void writeTournamentRankingItem(JsonObjectWriter& w, const TournamentRankingItem& item);

// The full registration body; the API client's registration sends "team_name" and "teammates"
// with the tournament in the path.
struct TournamentRegisterRequest {
    int64_t tournamentId = 0;
    std::optional<std::string> teamName;
    std::optional<std::vector<int64_t>> teamMembers;
};

Decoded<TournamentRegisterRequest> readTournamentRegisterRequest(JsonObjectReader& r);
void writeTournamentRegisterRequest(JsonObjectWriter& w, const TournamentRegisterRequest& body);

struct TournamentRegisterResponse {
    bool success = false;
    std::optional<std::string> message;
    std::optional<int64_t> registrationId;
};

Decoded<TournamentRegisterResponse> readTournamentRegisterResponse(JsonObjectReader& r);
void writeTournamentRegisterResponse(JsonObjectWriter& w, const TournamentRegisterResponse& reply);
