#include "Models/PointsMoney.h"

#include <algorithm>

namespace PointsMoney {

namespace {

// Far beyond any balance or rate, and small enough that the products below stay in 64 bits.
constexpr int64_t largestPoints = 1'000'000'000'000;
constexpr int64_t largestRate = 10'000;
constexpr int64_t largestFen = 100'000'000'000'000;

} // namespace

int64_t fenOff(int64_t points, int64_t perYuan) {
    if (points <= 0 || perYuan <= 0) return 0;
    const int64_t p = std::min(points, largestPoints);
    const int64_t rate = std::min(perYuan, largestRate);
    // round(100p / rate) with a half going down: ceil((200p - rate) / 2rate).
    return (200 * p + rate - 1) / (2 * rate);
}

int64_t pointsCovering(int64_t fen, int64_t perYuan) {
    if (fen <= 0 || perYuan <= 0) return 0;
    const int64_t owed = std::min(fen, largestFen);
    const int64_t rate = std::min(perYuan, largestRate);
    return (owed * rate + 99) / 100;
}

} // namespace PointsMoney
