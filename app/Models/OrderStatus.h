#pragma once

#include <cstdint>

// The states of a mall order, by the numbers the back end sends in its `status`.
namespace OrderStatus {
inline constexpr int64_t awaitingPayment = 0;
inline constexpr int64_t paid = 1;
inline constexpr int64_t shipped = 2;
inline constexpr int64_t completed = 3;
inline constexpr int64_t cancelled = 4;
inline constexpr int64_t refunded = 5;
} // namespace OrderStatus

// The states of a recharge order or record, by the numbers the back end sends in its `status`.
namespace RechargeStatus {
inline constexpr int64_t awaitingPayment = 0;
inline constexpr int64_t paid = 1;
inline constexpr int64_t completed = 2;
inline constexpr int64_t cancelled = 3;
inline constexpr int64_t refunded = 4;
} // namespace RechargeStatus
