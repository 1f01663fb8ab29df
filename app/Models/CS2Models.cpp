/*
 * Converts the CS2 ladder, match and custom-room records between JSON and structs. Each reader
 * starts from a struct with zeroed or empty fields, asks the JsonObjectReader for one key after
 * another, and gives the struct to finish, which returns either the record or the failure. The
 * writers name the same keys in the same order, so a record that was read can be written back
 * under the keys it came with. Nothing is calculated or cross-checked on the way; values pass
 * through as received.
 */
#include "Models/CS2Models.h"

Decoded<CS2RankInfo> readCS2RankInfo(JsonObjectReader& r) {
    CS2RankInfo info;
    r.required("zembra_uid", info.zembraUid);
    r.required("current_elo", info.currentElo);
    r.required("peak_elo", info.peakElo);
    r.required("rank_tier", info.rankTier);
    r.required("total_win", info.totalWin);
    r.required("total_lose", info.totalLose);
    // Taken from the reply and not derived from the counts beside it: 6 wins and 4 losses sent
    // with a rate of 0.5 stay 0.5, not 0.6.
    r.required("win_rate", info.winRate);
    r.required("win_streak", info.winStreak);
    r.required("matches_played", info.matchesPlayed);
    return r.finish(std::move(info));
}

void writeCS2RankInfo(JsonObjectWriter& w, const CS2RankInfo& info) {
    w.always("zembra_uid", info.zembraUid);
    w.always("current_elo", info.currentElo);
    w.always("peak_elo", info.peakElo);
    w.always("rank_tier", info.rankTier);
    w.always("total_win", info.totalWin);
    w.always("total_lose", info.totalLose);
    w.always("win_rate", info.winRate);
    w.always("win_streak", info.winStreak);
    w.always("matches_played", info.matchesPlayed);
}

Decoded<CS2RankListItem> readCS2RankListItem(JsonObjectReader& r) {
    CS2RankListItem item;
    // The place comes from the record itself, so it does not depend on where the item stands in a
    // list.
    r.required("rank", item.rank);
    r.required("zembra_uid", item.zembraUid);
    r.required("nickname", item.nickname);
    // A player without an avatar still reads; the field stays empty and writeCS2RankListItem then
    // leaves the key out instead of writing an empty text.
    r.optional("avatar", item.avatar);
    r.required("elo", item.elo);
    r.required("win_rate", item.winRate);
    r.required("matches_played", item.matchesPlayed);
    return r.finish(std::move(item));
}

void writeCS2RankListItem(JsonObjectWriter& w, const CS2RankListItem& item) {
    w.always("rank", item.rank);
    w.always("zembra_uid", item.zembraUid);
    w.always("nickname", item.nickname);
    w.whenPresent("avatar", item.avatar);
    w.always("elo", item.elo);
    w.always("win_rate", item.winRate);
    w.always("matches_played", item.matchesPlayed);
}

Decoded<CS2MatchRecord> readCS2MatchRecord(JsonObjectReader& r) {
    CS2MatchRecord record;
    r.required("id", record.id);
    r.required("match_type", record.matchType);
    r.required("map_name", record.mapName);
    // Kept as text, like the score, so a value this code has never met does not fail the record;
    // whoever uses it has to handle unknown texts.
    r.required("result", record.result);
    r.required("score", record.score);
    // Signed, so a lost match can carry a negative change such as -25.
    r.required("elo_change", record.eloChange);
    r.required("kills", record.kills);
    r.required("deaths", record.deaths);
    r.required("assists", record.assists);
    r.required("created_at", record.createdAt);
    return r.finish(std::move(record));
}

void writeCS2MatchRecord(JsonObjectWriter& w, const CS2MatchRecord& record) {
    w.always("id", record.id);
    w.always("match_type", record.matchType);
    w.always("map_name", record.mapName);
    w.always("result", record.result);
    w.always("score", record.score);
    w.always("elo_change", record.eloChange);
    w.always("kills", record.kills);
    w.always("deaths", record.deaths);
    w.always("assists", record.assists);
    w.always("created_at", record.createdAt);
}

Decoded<CS2CustomRoom> readCS2CustomRoom(JsonObjectReader& r) {
    CS2CustomRoom room;
    r.required("id", room.id);
    r.required("room_name", room.roomName);
    r.required("map_name", room.mapName);
    r.required("game_mode", room.gameMode);
    r.required("max_players", room.maxPlayers);
    r.required("current_players", room.currentPlayers);
    r.required("creator_uid", room.creatorUid);
    r.required("status", room.status);
    r.required("created_at", room.createdAt);
    return r.finish(std::move(room));
}

void writeCS2CustomRoom(JsonObjectWriter& w, const CS2CustomRoom& room) {
    w.always("id", room.id);
    w.always("room_name", room.roomName);
    w.always("map_name", room.mapName);
    w.always("game_mode", room.gameMode);
    w.always("max_players", room.maxPlayers);
    w.always("current_players", room.currentPlayers);
    w.always("creator_uid", room.creatorUid);
    w.always("status", room.status);
    w.always("created_at", room.createdAt);
}

Decoded<CS2CustomRoomPlayer> readCS2CustomRoomPlayer(JsonObjectReader& r) {
    CS2CustomRoomPlayer player;
    r.required("id", player.id);
    r.required("zembra_uid", player.zembraUid);
    r.required("nickname", player.nickname);
    r.optional("avatar", player.avatar);
    // Both flags are required. A player sent without one fails to read instead of passing for not
    // ready or not owner, which are the struct's starting values.
    r.required("is_ready", player.isReady);
    r.required("is_owner", player.isOwner);
    return r.finish(std::move(player));
}

void writeCS2CustomRoomPlayer(JsonObjectWriter& w, const CS2CustomRoomPlayer& player) {
    w.always("id", player.id);
    w.always("zembra_uid", player.zembraUid);
    w.always("nickname", player.nickname);
    w.whenPresent("avatar", player.avatar);
    w.always("is_ready", player.isReady);
    w.always("is_owner", player.isOwner);
}
