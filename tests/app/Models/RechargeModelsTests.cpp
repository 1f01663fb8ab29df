/*
 * Checks the records around topping up coins: amounts and payment methods, orders and history
 * entries, the records used for web payment, and the table of recharge states. Reading tables show
 * which members have defaults, which are required and which accept a second spelling. The other
 * tests cover pure functions that turn an amount and a name into a product identifier, or a status
 * number or word into a state and its text. Records with similar names follow different rules, so
 * a rule shown for one does not carry over to another.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "Models/RechargeModels.h"
#include "Models/RechargePayModels.h"
#include "Models/RechargeState.h"
#include "RecordCases.h"

using nlohmann::json;
using recordcases::expectReadings;
using recordcases::kAbsent;
using recordcases::read;
using recordcases::written;

namespace {

TEST(RechargeModelsTest, AmountsAndMethodsTakeDefaultsButNoOtherKinds) {
    // An object with just an id reads. The amount, bonus and sort order become 0 and the
    // recommendation false, but the description stays none.
    Decoded<RechargeAmountItem> amount = read({{"id", 1}}, readRechargeAmountItem);
    ASSERT_TRUE(amount);
    EXPECT_EQ(amount->amount, 0.0);
    EXPECT_EQ(amount->bonus, 0.0);
    EXPECT_FALSE(amount->description);
    EXPECT_FALSE(amount->isRecommended);
    EXPECT_EQ(amount->sortOrder, 0);
    // These flags are plain booleans: null takes the default, while 1 is an error and not a yes.
    // The id has no default, so null fails there, and a sort order of 1.5 is refused instead of
    // being cut to 1.
    expectReadings<RechargeAmountItem>({{"id", 1}},
                                       {
                                           {"recommended true", {{"is_recommended", true}}, true},
                                           {"recommended null", {{"is_recommended", nullptr}}, true},
                                           {"recommended 1", {{"is_recommended", 1}}, false},
                                           {"amount as text", {{"amount", "6"}}, false},
                                           {"sort order with a fraction", {{"sort_order", 1.5}}, false},
                                           {"id null", {{"id", nullptr}}, false},
                                       },
                                       readRechargeAmountItem);
    Decoded<RechargeAmountItem> six =
        read({{"id", 1}, {"amount", 6}, {"is_recommended", true}}, readRechargeAmountItem);
    ASSERT_TRUE(six);
    EXPECT_EQ(six->amount, 6.0);
    EXPECT_EQ(written(*six, writeRechargeAmountItem)["is_recommended"], true);

    // A null name becomes empty text, and a method is enabled unless the reply says otherwise, the
    // opposite default to an amount's recommendation.
    Decoded<PaymentMethodItem> method = read({{"id", 2}, {"name", nullptr}}, readPaymentMethodItem);
    ASSERT_TRUE(method);
    EXPECT_TRUE(method->isEnabled);
    EXPECT_EQ(method->name, "");
    expectReadings<PaymentMethodItem>({{"id", 2}},
                                      {
                                          {"enabled null", {{"is_enabled", nullptr}}, true},
                                          {"enabled 0", {{"is_enabled", 0}}, false},
                                      },
                                      readPaymentMethodItem);
    // An explicit false must win over the default of true, otherwise a method that was switched
    // off would show as enabled.
    EXPECT_FALSE(read({{"id", 2}, {"is_enabled", false}}, readPaymentMethodItem)->isEnabled);

    // An icon that is none leaves no key in the output, so it is still none, not empty text, after
    // a second reading.
    const json out = written(*method, writePaymentMethodItem);
    EXPECT_FALSE(out.contains("icon"));
    EXPECT_FALSE(read(out, readPaymentMethodItem)->icon);
}

TEST(RechargeModelsTest, TheFallbackMethodHoldsEmptyTextsRatherThanNone) {
    // The arguments are the id, the name, the enabled state and the sort order. The icon and
    // description are filled with empty text, which is a different value from none and is written
    // as a key.
    const PaymentMethodItem method = PaymentMethodItem::make(1, "Apple Pay", true, 0);
    EXPECT_EQ(method.id, 1);
    EXPECT_EQ(method.name, "Apple Pay");
    EXPECT_EQ(method.icon, std::optional<std::string>(""));
    EXPECT_EQ(method.description, std::optional<std::string>(""));
    EXPECT_TRUE(method.isEnabled);
    EXPECT_EQ(method.sortOrder, 0);
    // The object the builder describes reads back to the same method.
    Decoded<PaymentMethodItem> read_ =
        decodeJson<PaymentMethodItem>(R"({"id":1,"name":"Apple Pay","icon":"","description":"","is_enabled":true,
                                          "sort_order":0})",
                                      readPaymentMethodItem, DecodeOptions::plain());
    ASSERT_TRUE(read_);
    // Comparing the written forms covers the written members in one step, and would also catch an
    // icon or description that had turned from empty text into none.
    EXPECT_EQ(written(*read_, writePaymentMethodItem), written(method, writePaymentMethodItem));
}

TEST(RechargeModelsTest, ProductIdentifiers) {
    struct Case {
        double amount;
        const char* name;
        const char* identifier;
    };
    // The amount is rounded to the nearest whole number and never goes below 1: 6.49 gives 6, 6.5
    // gives 7, and 0.4 gives 0, which is raised to 1. A period word inside the name adds a suffix,
    // with month winning over week in "Weekly Month". Not-a-number and negative infinity end at 1,
    // while huge amounts stop at the largest int64_t, because converting a double that does not
    // fit is undefined in C++.
    const Case cases[] = {
        {6, "Apple Pay", "com.morvexzembra.coin.6"},
        {6.5, "Apple Pay", "com.morvexzembra.coin.7"},
        {6.49, "Apple Pay", "com.morvexzembra.coin.6"},
        {30, "包月", "com.morvexzembra.coin.30_month"},
        {0.4, "IAP Yearly", "com.morvexzembra.coin.1_year"},
        {12, "Weekly Month", "com.morvexzembra.coin.12_month"},
        {12, "每周", "com.morvexzembra.coin.12_week"},
        {0, "x", "com.morvexzembra.coin.1"},
        {-30, "x", "com.morvexzembra.coin.1"},
        // Amounts that no integer holds must not reach the conversion.
        {std::nan(""), "x", "com.morvexzembra.coin.1"},
        {-std::numeric_limits<double>::infinity(), "x", "com.morvexzembra.coin.1"},
        {std::numeric_limits<double>::infinity(), "x", "com.morvexzembra.coin.9223372036854775807"},
        {1e300, "x", "com.morvexzembra.coin.9223372036854775807"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PaymentMethodItem::iapProductIdentifier(c.amount, c.name), c.identifier) << c.amount << " " << c.name;
}

TEST(RechargeModelsTest, OrdersAndRecords) {
    const json order = {
        {"id", 88},   {"order_no", "R1"},          {"user_id", 7}, {"amount", 6},
        {"bonus", 0}, {"payment_method", "apple"}, {"status", 2},  {"created_at", "2024-05-01 08:30:00"}};
    // The date of creation is required, and an expiry may be missing, but an expiry that is
    // present has to be a readable date.
    expectReadings<RechargeOrderItem>(order,
                                      {
                                          {"optional members absent", json::object(), true},
                                          {"no creation date", {{"created_at", kAbsent}}, false},
                                          {"status as text", {{"status", "2"}}, false},
                                          {"unreadable expiry", {{"expired_at", "soon"}}, false},
                                      },
                                      readRechargeOrderItem);
    // The creation date has no time of day here, and the record still reads. The bonus must be
    // given, where an amount on offer would default it to 0.
    const json record = {{"id", 1},
                         {"user_id", 7},
                         {"amount", 6},
                         {"bonus", 0},
                         {"payment_method", "alipay"},
                         {"status", 1},
                         {"created_at", "2024-05-01"}};
    expectReadings<RechargeRecordItem>(record,
                                       {{"complete", json::object(), true}, {"no bonus", {{"bonus", kAbsent}}, false}},
                                       readRechargeRecordItem);

    // 9 lies outside the known states and gets the text for unknown instead of failing.
    const std::pair<int64_t, const char*> statuses[] = {{0, "待支付"}, {1, "已支付"}, {2, "已完成"},
                                                        {3, "已取消"}, {4, "已退款"}, {9, "未知"}};
    for (const auto& [status, text] : statuses) EXPECT_EQ(rechargeStatusText(status), text);
    EXPECT_EQ(paymentMethodDisplayName("alipay"), "支付宝");
    EXPECT_EQ(paymentMethodDisplayName("wechat"), "微信支付");
    EXPECT_EQ(paymentMethodDisplayName("apple"), "苹果支付");
    // The lookup is case sensitive, and a method it does not know is shown by the text it was
    // given.
    EXPECT_EQ(paymentMethodDisplayName("Apple"), "Apple");
}

// One table of states: a status number and its word read as the same state, and only credited coins
// count as money moved.
TEST(RechargeModelsTest, EachStateHasOneWordOneTextAndOneOutcome) {
    struct Case {
        int64_t status;
        const char* word;
        const char* text;
        RechargeOutcome outcome;
    };
    // Two states count as credited, paid and success, so code that looks for arrived coins should
    // ask for the outcome and not compare with a single status number.
    const Case cases[] = {
        {0, "pending", "待支付", RechargeOutcome::waiting},  {1, "paid", "已支付", RechargeOutcome::credited},
        {2, "success", "已完成", RechargeOutcome::credited}, {3, "cancelled", "已取消", RechargeOutcome::closed},
        {4, "refunded", "已退款", RechargeOutcome::closed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        const RechargeState& byNumber = rechargeState(c.status);
        // Compares addresses, not contents: looking up a number and its word must lead to the very
        // same entry, so a lookup that returned an equal copy would fail.
        EXPECT_EQ(&rechargeState(c.word), &byNumber);
        EXPECT_EQ(byNumber.word, c.word);
        EXPECT_EQ(byNumber.text, c.text);
        EXPECT_EQ(byNumber.outcome, c.outcome);
        EXPECT_EQ(byNumber.movedMoney(), c.outcome == RechargeOutcome::credited);
        EXPECT_EQ(rechargeStatusText(c.status), c.text);
    }
    // These try the edges of the table: 5 is just past the last state and -1 just before the
    // first. Words match by exact case, so "SUCCESS" is unknown although "success" is credited. An
    // unknown state never counts as moved money.
    for (const RechargeState* unknown : {&rechargeState(int64_t{5}), &rechargeState(int64_t{-1}),
                                         &rechargeState("SUCCESS"), &rechargeState(""), &rechargeState("failed")}) {
        EXPECT_EQ(unknown->text, "未知");
        EXPECT_EQ(unknown->outcome, RechargeOutcome::unknown);
        EXPECT_FALSE(unknown->movedMoney());
    }
}

TEST(RechargeModelsTest, WebPayRecordsTakeEitherSpellingAndRequireTheirMembers) {
    // The snake case row removes bonusCoins before adding bonus_coins, so the second spelling has
    // to satisfy the requirement by itself. Coins are whole numbers and 6.5 is refused.
    expectReadings<RechargePackage>({{"id", 1}, {"amount", 6}, {"coins", 60}, {"bonusCoins", 0}},
                                    {
                                        {"bonus in snake case", {{"bonusCoins", kAbsent}, {"bonus_coins", 5}}, true},
                                        {"no bonus", {{"bonusCoins", kAbsent}}, false},
                                        {"coins with a fraction", {{"coins", 6.5}}, false},
                                        {"amount as text", {{"amount", "6"}}, false},
                                    },
                                    readRechargePackage);
    // The id is text here, while PaymentMethodItem has a number for its id. The picture is
    // optional in both spellings, but the type is required.
    expectReadings<PaymentMethod>({{"id", "alipay"}, {"name", "支付宝"}, {"type", "h5"}},
                                  {
                                      {"picture given in snake case", {{"icon_url", "https://x/i.png"}}, true},
                                      {"picture null", {{"iconUrl", nullptr}}, true},
                                      {"number id", {{"id", 1}}, false},
                                      {"no type", {{"type", kAbsent}}, false},
                                  },
                                  readPaymentMethod);
    // The page address must be present as text but may be empty: "" passes and null fails.
    expectReadings<OrderResponse>({{"orderId", "W1"}, {"payUrl", "https://pay.example/W1"}},
                                  {
                                      {"both in snake case",
                                       {{"orderId", kAbsent}, {"payUrl", kAbsent}, {"order_id", "W1"}, {"pay_url", ""}},
                                       true},
                                      {"number order id", {{"orderId", 1}}, false},
                                      {"null page", {{"payUrl", nullptr}}, false},
                                  },
                                  readOrderResponse);
    // The creation time accepts text that is no date at all, unlike the date of a
    // RechargeRecordItem. The status is a word such as "success", so the number 2 is refused.
    expectReadings<RechargeRecord>(
        {{"id", 1},
         {"amount", 6},
         {"payment_method", "apple"},
         {"status", "success"},
         {"created_at", "2024-05-01 08:30:00"}},
        {
            {"keys in camel case", {{"payment_method", kAbsent}, {"paymentMethod", "apple"}}, true},
            {"a time that is no date", {{"created_at", "昨天"}}, true},
            {"number status", {{"status", 2}}, false},
            {"no time", {{"created_at", kAbsent}}, false},
        },
        readRechargeRecord);
    // The fields are the id, amount, coins and bonus coins in that order. Reading takes either
    // spelling, but writing uses the camel case key bonusCoins.
    const RechargePackage custom{0, 19.99, 199, 0};
    EXPECT_EQ(written(custom, writeRechargePackage),
              (json{{"id", 0}, {"amount", 19.99}, {"coins", 199}, {"bonusCoins", 0}}));
}

} // namespace
