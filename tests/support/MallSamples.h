#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

#include "support/MockBackend.h"

// Records of the goods mall as the back end sends them, for view-model and screen tests.
namespace testsupport::mall {

// Products `firstId`, ... named "商品<id>", priced id yuan, 10 in stock, id sold.
nlohmann::json products(int64_t firstId, int count);
nlohmann::json product(int64_t id);
nlohmann::json category(int64_t id, const std::string& name);
// A cart line; `productName` empty leaves the product out.
nlohmann::json cartLine(int64_t id, int64_t productId, const std::string& productName, double price, int64_t quantity,
                        bool selected = true);
nlohmann::json address(int64_t id, const std::string& name, bool isDefault = false);
nlohmann::json coupon(int64_t id, double value, bool used = false, const std::string& type = "amount");
// An order of `status` with `lines` product lines priced 10 each.
nlohmann::json order(int64_t id, int64_t status, int lines = 1, double total = 100, double pay = 80);
nlohmann::json orders(int64_t firstId, int count, int64_t status = 0);
nlohmann::json balance(int64_t points);
// The envelope with `data`.
MockReply ok(const nlohmann::json& data);
// A payload-free success.
MockReply done();
// A failure the client reports with the back end's message at once.
MockReply failure(const std::string& message = "服务器开小差了");

} // namespace testsupport::mall
