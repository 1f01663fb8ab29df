#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Models/Coding/Coding.h"

// The Steam account bound to the user for CS2 play. The three flags and the play hours are
// required and read only from JSON booleans and integers; `bindTime` stays the server's text.
struct CS2SteamBindInfo {
    bool bound = false;
    std::optional<std::string> steam64Id;
    std::optional<std::string> steamName;
    std::optional<std::string> avatar;
    std::optional<std::string> steamProfileUrl;
    std::optional<std::string> bindTime;
    bool isPrime = false;
    bool vacBan = false;
    int64_t csPlayHour = 0;

    // Both readers of the binding count an account as bound when the flag says so or when a
    // SteamID64 of at least one character is present.
    bool countsAsBound() const { return bound || (steam64Id && !steam64Id->empty()); }
};

Decoded<CS2SteamBindInfo> readCS2SteamBindInfo(JsonObjectReader& r);
void writeCS2SteamBindInfo(JsonObjectWriter& w, const CS2SteamBindInfo& info);
