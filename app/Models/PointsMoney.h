#pragma once

#include <cstdint>

// Points spent against an order, as the back end reckons them: `perYuan` points make a yuan, and
// what they take off the order is whole fen.
namespace PointsMoney {

// What `points` take off, in fen: points × 100 / perYuan, to the nearest fen, a half fen dropped
// (the back end rounds what is left to pay, halves up). No points, or no rate, take nothing off.
int64_t fenOff(int64_t points, int64_t perYuan);

// The fewest points that take at least `fen` off; 0 for nothing to pay or no rate.
int64_t pointsCovering(int64_t fen, int64_t perYuan);

} // namespace PointsMoney
