#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Models/Coding/Coding.h"

// The order creation body as records. The API client sends the body from a dictionary of its own:
// the lines with these keys, the points under "points_used" and the coupon under "coupon_id";
// these records keep "use_points" and carry no coupon.

struct OrderItemRequest {
    int64_t productId = 0;
    int64_t quantity = 0;
};

Decoded<OrderItemRequest> readOrderItemRequest(JsonObjectReader& r);
void writeOrderItemRequest(JsonObjectWriter& w, const OrderItemRequest& line);

struct CreateOrderRequest {
    int64_t addressId = 0;
    std::vector<OrderItemRequest> items;
    std::optional<std::string> remark;
    int64_t usePoints = 0;
};

Decoded<CreateOrderRequest> readCreateOrderRequest(JsonObjectReader& r);
void writeCreateOrderRequest(JsonObjectWriter& w, const CreateOrderRequest& body);
