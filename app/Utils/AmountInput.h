#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// An amount of money as a user types it: yuan in digits, with a full stop before the decimals
// ("12", "0.5", ".5", "12.345"), whatever the device's locale. Money moves in whole fen, so a typed
// amount is read exactly as written and rounded to the fen, halves up: "12.345" is 1235 fen,
// "0.009" is 1 fen and "0.001" is none (0). None for text that is no such amount (nothing typed, a
// sign, a comma, an exponent, a space, a second point) or one above a trillion yuan.
std::optional<int64_t> typedAmountFen(std::string_view text);
