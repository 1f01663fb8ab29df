/*
 * Converts the CS2 binding of a Steam account to and from JSON, with the same nine keys on both
 * sides.
 */
#include "Models/SteamModels.h"

Decoded<CS2SteamBindInfo> readCS2SteamBindInfo(JsonObjectReader& r) {
    CS2SteamBindInfo info;
    // The flag is kept as sent; countsAsBound() weighs it against the SteamID64 later.
    r.required("bound", info.bound);
    r.optional("steam64_id", info.steam64Id);
    r.optional("steam_name", info.steamName);
    r.optional("avatar", info.avatar);
    r.optional("steam_profile_url", info.steamProfileUrl);
    r.optional("bind_time", info.bindTime);
    // These last three are required even when "bound" is false, so a reply holding only that flag
    // fails.
    r.required("is_prime", info.isPrime);
    r.required("vac_ban", info.vacBan);
    r.required("cs_play_hour", info.csPlayHour);
    return r.finish(std::move(info));
}

void writeCS2SteamBindInfo(JsonObjectWriter& w, const CS2SteamBindInfo& info) {
    w.always("bound", info.bound);
    w.whenPresent("steam64_id", info.steam64Id);
    w.whenPresent("steam_name", info.steamName);
    w.whenPresent("avatar", info.avatar);
    w.whenPresent("steam_profile_url", info.steamProfileUrl);
    w.whenPresent("bind_time", info.bindTime);
    w.always("is_prime", info.isPrime);
    w.always("vac_ban", info.vacBan);
    w.always("cs_play_hour", info.csPlayHour);
}
