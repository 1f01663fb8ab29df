/*
 * Builds the JSON records and reply envelopes that mall tests feed to the mock back end. Each
 * record depends on nothing but its arguments, so a test can work out the expected names, prices
 * and counts from the ids it passed. Lists, cart lines and orders are put together from the
 * single-record builders, and a finished record goes into ok() to become a reply.
 */
#include "support/MallSamples.h"

#include <iterator>
#include <string>

namespace testsupport::mall {

using nlohmann::json;

json product(int64_t id) {
    // Each inner pair starts with a string, which makes nlohmann::json build an object here and
    // not an array. The cast keeps the price a floating-point number: id 7 is sent as 7.0.
    return {{"id", id},
            {"name", "商品" + std::to_string(id)},
            {"price", static_cast<double>(id)},
            {"stock", 10},
            {"sales_count", id}};
}

json products(int64_t firstId, int count) {
    json list = json::array();
    // products(5, 3) gives ids 5, 6 and 7. A count of zero or less leaves an empty array, not
    // null.
    for (int64_t id = firstId; id < firstId + count; ++id) list.push_back(product(id));
    return list;
}

json category(int64_t id, const std::string& name) { return {{"id", id}, {"name", name}, {"sort_order", id}}; }

json cartLine(int64_t id, int64_t productId, const std::string& productName, double price, int64_t quantity,
              bool selected) {
    json line = {
        {"id", id}, {"product_id", productId}, {"quantity", quantity}, {"price", price}, {"is_selected", selected}};
    // The line's price and the product's own price are separate: a line for product 101 at 9.9
    // still carries a product priced 101.0.
    if (!productName.empty()) {
        json item = product(productId);
        item["name"] = productName;
        line["product"] = item;
    }
    return line;
}

json address(int64_t id, const std::string& name, bool isDefault) {
    // Only the id's last digit goes into the phone, which keeps it at 11 digits; ids 2 and 12
    // share a number. The default flag is sent as 1 or 0, whereas a cart line's selection is a
    // JSON boolean.
    return {{"id", id},
            {"name", name},
            {"phone", "1380000000" + std::to_string(id % 10)},
            {"province", "广东省"},
            {"city", "深圳市"},
            {"district", "南山区"},
            {"detail", "科技园" + std::to_string(id) + "号"},
            {"is_default", isDefault ? 1 : 0}};
}

json coupon(int64_t id, double value, bool used, const std::string& type) {
    return {{"id", id},
            {"name", "优惠券" + std::to_string(id)},
            {"discount_type", type},
            {"discount_value", value},
            {"min_amount", 100},
            {"is_used", used ? 1 : 0}};
}

namespace {

// What the back end calls an order's states, and goods a user of the mall would have bought.
std::string orderStatusText(int64_t status) {
    static const char* const texts[] = {"待付款", "已付款", "已发货", "已完成", "已取消", "已退款"};
    // The range check comes before the lookup, so status 6 or -1 gives an empty text instead of
    // reading outside the table.
    return status >= 0 && status < static_cast<int64_t>(std::size(texts)) ? texts[status] : "";
}

const char* const orderedGoods[] = {"电竞机械键盘", "游戏耳机", "电竞鼠标", "大号鼠标垫", "显示器支架"};

} // namespace

json order(int64_t id, int64_t status, int lines, double total, double pay) {
    json items = json::array();
    for (int line = 1; line <= lines; ++line)
        items.push_back({{"id", line},
                         {"product_id", 100 + line},
                         {"product_name", orderedGoods[(line - 1) % std::size(orderedGoods)]},
                         {"price", 10.0},
                         {"quantity", line}});
    return {{"id", id},
            {"order_no", "T" + std::to_string(id)},
            {"total_amount", total},
            {"pay_amount", pay},
            {"status", status},
            {"status_text", orderStatusText(status)},
            {"items", items},
            {"address", address(1, "张三", true)}};
}

json orders(int64_t firstId, int count, int64_t status) {
    json list = json::array();
    for (int64_t id = firstId; id < firstId + count; ++id) list.push_back(order(id, status));
    return list;
}

json balance(int64_t points) {
    return {{"balance", 50.0}, {"points", points}, {"total_recharge", 0.0}, {"total_spent", 0.0}};
}

MockReply ok(const json& data) { return MockReply::envelope(data); }

MockReply done() { return MockReply::envelope(nullptr); }

MockReply failure(const std::string& message) { return MockReply::envelope(nullptr, 500, message); }

} // namespace testsupport::mall
