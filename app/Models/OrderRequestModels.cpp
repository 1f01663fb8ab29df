/*
 * Converts the order creation body and its lines between JSON objects and records. The body's
 * reader and writer hand each line to the line functions, so the keys of a line are kept in one
 * place.
 */
#include "Models/OrderRequestModels.h"

// Both fields are demanded; the quantity's range is not checked here.
Decoded<OrderItemRequest> readOrderItemRequest(JsonObjectReader& r) {
    OrderItemRequest line;
    r.required("product_id", line.productId);
    r.required("quantity", line.quantity);
    return r.finish(std::move(line));
}

void writeOrderItemRequest(JsonObjectWriter& w, const OrderItemRequest& line) {
    w.always("product_id", line.productId);
    w.always("quantity", line.quantity);
}

Decoded<CreateOrderRequest> readCreateOrderRequest(JsonObjectReader& r) {
    CreateOrderRequest body;
    r.required("address_id", body.addressId);
    // A body without this list reads as an order with no lines.
    r.defaulted("items", body.items, readOrderItemRequest);
    r.optional("remark", body.remark);
    r.defaulted("use_points", body.usePoints, 0);
    return r.finish(std::move(body));
}

// An empty line list and 0 points are still written; only a missing remark drops its key.
void writeCreateOrderRequest(JsonObjectWriter& w, const CreateOrderRequest& body) {
    w.always("address_id", body.addressId);
    w.always("items", body.items, writeOrderItemRequest);
    w.whenPresent("remark", body.remark);
    w.always("use_points", body.usePoints);
}
