/*
 * Reads a typed amount digit by digit in integers, so no binary fraction can shift a fen: the text
 * is split at its first point, and both halves are checked and joined into one total.
 */
#include "Utils/AmountInput.h"

namespace {

// The largest amount taken, in whole yuan: its fen still read exactly as a double.
constexpr int64_t largestYuan = 1'000'000'000'000;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

std::optional<int64_t> typedAmountFen(std::string_view text) {
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view decimals = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (whole.empty() && decimals.empty()) return std::nullopt;
    int64_t yuan = 0;
    for (const char c : whole) {
        if (!isDigit(c)) return std::nullopt;
        yuan = yuan * 10 + (c - '0');
        // Checked after each digit, so the product above stays near ten trillion however long the
        // text is.
        if (yuan > largestYuan) return std::nullopt;
    }
    int64_t fen = 0;
    bool roundsUp = false;
    for (std::size_t index = 0; index < decimals.size(); ++index) {
        const char c = decimals[index];
        if (!isDigit(c)) return std::nullopt;
        if (index < 2) fen = fen * 10 + (c - '0');
        else if (index == 2) roundsUp = c >= '5';
    }
    // "12.3" is 30 fen past the yuan, not 3.
    if (decimals.size() == 1) fen *= 10;
    // The round-up may carry into the yuan: "0.995" is 99 + 1 = 100 fen.
    const int64_t total = yuan * 100 + fen + (roundsUp ? 1 : 0);
    if (total > largestYuan * 100) return std::nullopt;
    return total;
}
