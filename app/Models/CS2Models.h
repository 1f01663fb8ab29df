#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Models/Coding/Coding.h"

// The CS2 rating ladder, the user's match history and the platform's custom rooms. No field has a
// default; the times of matches and rooms stay the server's text.

struct CS2RankInfo {
    int64_t zembraUid = 0;
    int64_t currentElo = 0;
    int64_t peakElo = 0;
    std::string rankTier;
    int64_t totalWin = 0;
    int64_t totalLose = 0;
    double winRate = 0;
    int64_t winStreak = 0;
    int64_t matchesPlayed = 0;
};

Decoded<CS2RankInfo> readCS2RankInfo(JsonObjectReader& r);
void writeCS2RankInfo(JsonObjectWriter& w, const CS2RankInfo& info);

struct CS2RankListItem {
    int64_t rank = 0;
    int64_t zembraUid = 0;
    std::string nickname;
    std::optional<std::string> avatar;
    int64_t elo = 0;
    double winRate = 0;
    int64_t matchesPlayed = 0;
};

Decoded<CS2RankListItem> readCS2RankListItem(JsonObjectReader& r);
void writeCS2RankListItem(JsonObjectWriter& w, const CS2RankListItem& item);

struct CS2MatchRecord {
    int64_t id = 0;
    std::string matchType;
    std::string mapName;
    std::string result;
    std::string score;
    int64_t eloChange = 0;
    int64_t kills = 0;
    int64_t deaths = 0;
    int64_t assists = 0;
    std::string createdAt;
};

Decoded<CS2MatchRecord> readCS2MatchRecord(JsonObjectReader& r);
void writeCS2MatchRecord(JsonObjectWriter& w, const CS2MatchRecord& record);

// The record makes no check between fields: more players than the limit reads unchanged.
struct CS2CustomRoom {
    int64_t id = 0;
    std::string roomName;
    std::string mapName;
    std::string gameMode;
    int64_t maxPlayers = 0;
    int64_t currentPlayers = 0;
    int64_t creatorUid = 0;
    std::string status;
    std::string createdAt;
};

Decoded<CS2CustomRoom> readCS2CustomRoom(JsonObjectReader& r);
void writeCS2CustomRoom(JsonObjectWriter& w, const CS2CustomRoom& room);

struct CS2CustomRoomPlayer {
    int64_t id = 0;
    int64_t zembraUid = 0;
    std::string nickname;
    std::optional<std::string> avatar;
    bool isReady = false;
    bool isOwner = false;
};

Decoded<CS2CustomRoomPlayer> readCS2CustomRoomPlayer(JsonObjectReader& r);
void writeCS2CustomRoomPlayer(JsonObjectWriter& w, const CS2CustomRoomPlayer& player);
