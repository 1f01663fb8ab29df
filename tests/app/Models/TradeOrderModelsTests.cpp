/*
 * Pins the shop orders, confirmation lines, order creation bodies and profile orders. Base objects
 * are patched case by case through expectReadings, so a case differs from a readable object just
 * by what its patch names. Further checks read one record, look at its fields and compare what its
 * writer puts out. The profile order test also replaces the process-wide wall clock and has to put
 * it back.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Models/OrderModels.h"
#include "Models/OrderRequestModels.h"
#include "Models/TradeOrderModels.h"
#include "RecordCases.h"

using nlohmann::json;
using recordcases::expectReadings;
using recordcases::kAbsent;
using recordcases::patched;
using recordcases::read;
using recordcases::written;

namespace {

// The base objects stay unchanged between cases, because patched works on its own copy.
const json kLine = {{"id", 1}, {"product_id", 5}, {"product_name", "键盘"}, {"price", 99}, {"quantity", 2}};
const json kAddress = {{"id", 2},     {"name", "n"},     {"phone", "p"}, {"province", "a"},
                       {"city", "b"}, {"district", "c"}, {"detail", "d"}};
const json kOrder = {{"id", 9}, {"order_no", "T1"}, {"total_amount", 99}, {"pay_amount", 89.5}, {"status", 0}};

TEST(TradeOrderModelsTest, OrdersReadTheirLinesAndAddressWhole) {
    // Lines and address may be missing or null, but once given they must read completely: one line
    // without its name fails the order. Status is an open code, so 7 reads, while paid_at takes a
    // date text in the expected form and no number or slashed date.
    expectReadings<TradeOrderItem>(
        kOrder,
        {
            {"no lines", json::object(), true},
            {"lines null", {{"items", nullptr}}, true},
            {"a line without its name",
             {{"items", json::array({kLine, patched(kLine, {{"product_name", kAbsent}})})}},
             false},
            {"total as text", {{"total_amount", "99"}}, false},
            {"status 7", {{"status", 7}}, true},
            {"address null", {{"address", nullptr}}, true},
            {"an address without its district", {{"address", patched(kAddress, {{"district", kAbsent}})}}, false},
            {"coupon null", {{"coupon_id", nullptr}}, true},
            {"coupon as text", {{"coupon_id", "12"}}, false},
            {"paid at a date and time", {{"paid_at", "2024-05-01 08:30:00"}}, true},
            {"paid at a slashed date", {{"paid_at", "01/05/2024"}}, false},
            {"paid at a number", {{"paid_at", 1714523400}}, false},
        },
        readTradeOrderItem);

    // The base order has neither lines nor address, so the optional keys listed below must be left
    // out, not written as null.
    Decoded<TradeOrderItem> bare = read(kOrder, readTradeOrderItem);
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->items);
    EXPECT_EQ(bare->totalAmount, 99.0);
    const json out = written(*bare, writeTradeOrderItem);
    for (const char* key : {"items", "address", "remark", "created_at", "paid_at", "shipped_at", "completed_at"})
        EXPECT_FALSE(out.contains(key)) << key;

    // An empty list of lines is present and written as [], unlike the missing list above.
    Decoded<TradeOrderItem> full =
        read(patched(kOrder, {{"items", json::array()}, {"address", kAddress}}), readTradeOrderItem);
    ASSERT_TRUE(full && full->items && full->address);
    EXPECT_TRUE(full->items->empty());
    EXPECT_EQ(written(*full, writeTradeOrderItem)["items"], json::array());
}

TEST(TradeOrderModelsTest, StatusNames) {
    // Codes outside 0 to 5, negative ones included, share one fallback name, which is why an order
    // with status 7 can still be shown.
    const std::pair<int64_t, const char*> names[] = {{0, "待付款"}, {1, "已付款"}, {2, "已发货"},   {3, "已完成"},
                                                     {4, "已取消"}, {5, "已退款"}, {7, "未知状态"}, {-1, "未知状态"}};
    for (const auto& [status, name] : names) EXPECT_EQ(tradeOrderStatusName(status), name) << status;
}

TEST(TradeOrderModelsTest, ConfirmationLinesOfOneProductShareTheirId) {
    // Both ids equal the product id, so an id does not tell apart two lines of one product; these
    // two differ in image and quantity.
    const OrderProductItem first{5, std::nullopt, 5, "键盘", std::nullopt, 99, 1, std::nullopt};
    const OrderProductItem second{5, std::nullopt, 5, "键盘", "c.png", 99, 2, std::nullopt};
    EXPECT_EQ(first.id, second.id);
    EXPECT_EQ(written(first, writeOrderProductItem),
              json::parse(R"({"id":5,"product_id":5,"product_name":"键盘","price":99.0,"quantity":1})"));
    // The base has no product_id, so a confirmation line reads without it, but not without its
    // name.
    expectReadings<OrderProductItem>(
        {{"id", 5}, {"product_name", "n"}, {"price", 1}, {"quantity", 1}},
        {{"required members only", json::object(), true}, {"no name", {{"product_name", kAbsent}}, false}},
        readOrderProductItem);
}

TEST(OrderRequestModelsTest, CreationBodies) {
    const json base = {{"address_id", 2}};
    // Quantities must be whole numbers, so 2.5 fails, but their range is not checked on reading: 0
    // and -1 pass. The case without an address adds an empty list to show that lines do not make
    // up for it.
    expectReadings<CreateOrderRequest>(
        base,
        {
            {"address alone", json::object(), true},
            {"lines null", {{"items", nullptr}}, true},
            {"lines as an object", {{"items", json::object()}}, false},
            {"points null", {{"use_points", nullptr}}, true},
            {"points as text", {{"use_points", "10"}}, false},
            {"no address", {{"address_id", kAbsent}, {"items", json::array()}}, false},
            {"a line with half a unit", {{"items", json::array({{{"product_id", 1}, {"quantity", 2.5}}})}}, false},
            {"zero and negative quantities",
             {{"items", json::array({{{"product_id", 1}, {"quantity", 0}}, {{"product_id", 2}, {"quantity", -1}}})}},
             true},
        },
        readCreateOrderRequest);
    Decoded<CreateOrderRequest> body = read(base, readCreateOrderRequest);
    ASSERT_TRUE(body);
    EXPECT_TRUE(body->items.empty());
    EXPECT_EQ(body->usePoints, 0);
    // Lines and points are written even at their defaults, while the remark is left out until it
    // is set.
    EXPECT_EQ(written(*body, writeCreateOrderRequest), json::parse(R"({"address_id":2,"items":[],"use_points":0})"));
    // An empty remark counts as set and is written as "", unlike a missing one.
    body->remark = "";
    body->items.push_back(OrderItemRequest{5, 2});
    EXPECT_EQ(written(*body, writeCreateOrderRequest),
              json::parse(R"({"address_id":2,"items":[{"product_id":5,"quantity":2}],"remark":"","use_points":0})"));
}

TEST(OrderModelsTest, ProfileOrdersPutPlaceholdersInPlaceOfMissingFields) {
    Decoded<OrderItem> bare = read({{"id", 1}}, readOrderItem);
    ASSERT_TRUE(bare);
    // The placeholders come from the accessors alone: the fields stay empty, so the record writes
    // back as just its id. The status name is taken from the optional field, so a missing status
    // gives 未知 even though statusValue() answers 0.
    EXPECT_EQ(bare->orderNoString(), "-");
    EXPECT_EQ(bare->productNameString(), "-");
    EXPECT_EQ(bare->amountValue(), 0.0);
    EXPECT_EQ(bare->statusValue(), 0);
    EXPECT_EQ(orderStatusName(bare->status), "未知");
    EXPECT_EQ(written(*bare, writeOrderItem), json::parse(R"({"id":1})"));

    // Without a creation date the current time is used. Fixing the clock makes that exact, and
    // moving it by one second shows that the time is taken at each call, not stored when the order
    // was read.
    core::Date::setWallClock([] { return 1'700'000'000.0; });
    EXPECT_EQ(bare->createdAtDate().timeIntervalSince1970, 1'700'000'000.0);
    core::Date::setWallClock([] { return 1'700'000'001.0; });
    EXPECT_EQ(bare->createdAtDate().timeIntervalSince1970, 1'700'000'001.0);
    // The clock is shared by the whole process, so the fixed time must not stay behind for other
    // tests.
    core::Date::setWallClock(nullptr);

    // An empty order number is a value and gets no "-", whereas a null amount counts as missing
    // and gives 0.
    Decoded<OrderItem> empty = read({{"id", 1}, {"order_no", ""}, {"status", 4}, {"amount", nullptr}}, readOrderItem);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->orderNoString(), "");
    EXPECT_EQ(empty->amountValue(), 0.0);
    EXPECT_EQ(orderStatusName(empty->status), "已取消");

    // Here total_amount is free text and a number fails, the reverse of a trade order's total;
    // amount stays numeric.
    expectReadings<OrderItem>({{"id", 1}},
                              {
                                  {"total as any text", {{"total_amount", "¥128.50"}}, true},
                                  {"total as a number", {{"total_amount", 128.5}}, false},
                                  {"amount as text", {{"amount", "12"}}, false},
                                  {"status as text", {{"status", "0"}}, false},
                                  {"unreadable creation date", {{"created_at", "yesterday"}}, false},
                                  {"no id", {{"id", kAbsent}, {"order_no", "x"}}, false},
                              },
                              readOrderItem);
}

} // namespace
