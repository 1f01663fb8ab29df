/*
 * Checks NetworkService's recharge, payment and SMS code operations as tables of rows. A row names
 * the request that must go out, the reply to hand back and the call to make; an expectValue row
 * may add a check of the decoded value, while an expectError row names the kind of NetworkError
 * that must come out. The rows take their request from noBody or withBody and are handed to
 * runCases in one list. The first table holds replies that must decode, the second replies that
 * must fail, and both build on the same order object.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "RequestShapes.h"
#include "Services/Endpoints/RechargeEndpoints.h"
#include "support/OperationTable.h"

using nlohmann::json;
using requestshapes::noBody;
using requestshapes::withBody;
using testsupport::MockReply;
using Flags = std::map<std::string, bool>;

namespace {

// Adds nothing of its own: it gives these tests a suite name and, through the base class,
// runCases.
class RechargeEndpointsTest : public testsupport::OperationTable {};

// A full order reply shared by the create, state, confirm and receipt rows. Each inner pair starts
// with a string, so nlohmann reads the whole list as an object and not as an array of arrays. Keep
// it decodable in every field: the failing status row copies it and spoils one field, and a second
// bad field here would make that row pass for the wrong reason.
const json kRechargeOrder = {
    {"id", 88},     {"order_no", "R1"},          {"user_id", 7}, {"amount", 6},
    {"bonus", 0.5}, {"payment_method", "apple"}, {"status", 2},  {"created_at", "2024-05-01 08:30:00"}};

// Several rows pin what a call sends when an argument is left out. getRechargeRecords(done) must
// send page 1 and page_size 20, while getRechargeRecordPage(3, done) must send page 3 and no size;
// sendVerificationCode and verifyCode without a purpose must send type "general". The two payment
// method operations share one path and are told apart by the query item channel=web. Confirming an
// order is a POST that must carry no body, whereas a store receipt goes in a JSON body.
TEST_F(RechargeEndpointsTest, EveryOperationSendsItsRequestAndReadsItsReply) {
    // A row without a closing check, such as the empty records list, still fixes the type that its
    // reply has to decode to. Packages are answered with a bare array through MockReply::json,
    // unlike the enveloped lists around them.
    runCases({
        expectValue<std::vector<RechargeAmountItem>>(
            "amounts", noBody("GET", "/recharge/amounts"),
            MockReply::envelope(json::array({{{"id", 1}, {"amount", 6}}, {{"id", 2}}})),
            [](auto done) { NetworkService::getRechargeAmounts(done); },
            [](const std::vector<RechargeAmountItem>& list) {
                // ASSERT leaves the lambda on a wrong size, so the indexing below can't run past
                // the end of the list.
                ASSERT_EQ(list.size(), 2u);
                // The reply holds the integer 6, which has to be accepted for a floating-point
                // amount.
                EXPECT_EQ(list[0].amount, 6.0);
                // The second entry is only {"id": 2}; a missing amount reads as 0 and doesn't fail
                // the list.
                EXPECT_EQ(list[1].amount, 0.0);
            }),
        expectValue<std::vector<PaymentMethodItem>>(
            "payment methods", noBody("GET", "/recharge/payment-methods"),
            MockReply::envelope(json::array({{{"id", 1}, {"name", "Apple Pay"}}})),
            [](auto done) { NetworkService::getPaymentMethods(done); },
            [](const std::vector<PaymentMethodItem>& list) { EXPECT_TRUE(list.at(0).isEnabled); }),
        expectValue<RechargeOrderItem>(
            "create an order", withBody("POST", "/recharge/orders", R"({"amount_id":1,"payment_method_id":2})"),
            MockReply::envelope(kRechargeOrder), [](auto done) { NetworkService::createRechargeOrder(1, 2, done); },
            [](const RechargeOrderItem& order) { EXPECT_EQ(order.id, 88); }),
        expectValue<std::vector<RechargeRecordItem>>(
            "records", noBody("GET", "/recharge/records", {{"page", "1"}, {"page_size", "20"}}),
            MockReply::envelope(json::array()), [](auto done) { NetworkService::getRechargeRecords(done); }),
        expectValue<RechargeOrderItem>(
            "order state", noBody("GET", "/recharge/orders/88"), MockReply::envelope(kRechargeOrder),
            [](auto done) { NetworkService::getRechargeOrderStatus(88, done); },
            [](const RechargeOrderItem& order) { EXPECT_EQ(order.status, 2); }),
        expectValue<RechargeOrderItem>("confirm without a body", noBody("POST", "/recharge/orders/88/confirm"),
                                       MockReply::envelope(kRechargeOrder),
                                       [](auto done) { NetworkService::confirmRechargeOrder(88, done); }),
        expectValue<RechargeOrderItem>(
            "a store receipt", withBody("POST", "/recharge/orders/88/iap-verify", R"({"receipt":"cmVjZWlwdA=="})"),
            MockReply::envelope(kRechargeOrder),
            [](auto done) { NetworkService::confirmIAPReceipt(88, "cmVjZWlwdA==", done); },
            [](const RechargeOrderItem& order) { EXPECT_EQ(order.status, 2); }),
        expectValue<std::vector<RechargePackage>>(
            "web packages, the bonus in either spelling", noBody("GET", "/recharge/packages"),
            MockReply::json(json::array({{{"id", 1}, {"amount", 6}, {"coins", 60}, {"bonusCoins", 5}},
                                         {{"id", 2}, {"amount", 6.9}, {"coins", 69}, {"bonus_coins", 0}}})),
            [](auto done) { NetworkService::getRechargePackages(done); },
            [](const std::vector<RechargePackage>& list) {
                // Both packages have to survive decoding, though one spells its bonus key
                // bonusCoins and the other bonus_coins.
                ASSERT_EQ(list.size(), 2u);
                // A value other than 0 shows that the key was read and not filled in by a default.
                EXPECT_EQ(list[0].bonusCoins, 5);
                // The comparison is exact, so the fractional amount has to come back as the same
                // double as the literal 6.9 in the reply.
                EXPECT_EQ(list[1].amount, 6.9);
            }),
        expectValue<std::vector<PaymentMethod>>(
            "web payment methods, asked for in their own reading",
            noBody("GET", "/recharge/payment-methods", {{"channel", "web"}}),
            MockReply::envelope(
                json::array({{{"id", "alipay"}, {"name", "支付宝"}, {"type", "h5"}, {"icon_url", nullptr}}})),
            [](auto done) { NetworkService::getWebPaymentMethods(done); },
            [](const std::vector<PaymentMethod>& list) {
                // Guards the list[0] reads below against an empty list.
                ASSERT_EQ(list.size(), 1u);
                // Web methods are identified by text. The recharge centre's methods have number
                // ids, and the failing table shows that those are refused when read as this type.
                EXPECT_EQ(list[0].id, "alipay");
                // An icon_url of null is allowed and leaves the field empty.
                EXPECT_FALSE(list[0].iconUrl);
            }),
        expectValue<OrderResponse>(
            "a pay order",
            withBody("POST", "/recharge/order", R"({"package_id":0,"payment_method":"alipay","amount":50.0})"),
            MockReply::envelope({{"order_id", "W1"}, {"pay_url", "https://pay.example/W1"}}),
            [](auto done) { NetworkService::createPayOrder(0, "alipay", 50, done); },
            [](const OrderResponse& order) {
                // The reply spells its keys order_id and pay_url, and both must reach the fields.
                // Package id 0 is sent as it is in this row, together with the amount, and not
                // left out of the body.
                EXPECT_EQ(order.orderId, "W1");
                EXPECT_EQ(order.payUrl, "https://pay.example/W1");
            }),
        expectValue<std::vector<RechargeRecord>>(
            "a records page without a page size", noBody("GET", "/recharge/records", {{"page", "3"}}),
            MockReply::envelope(json::array({{{"id", 1},
                                              {"amount", 99.99},
                                              {"payment_method", "alipay"},
                                              {"status", "success"},
                                              {"created_at", "2024-05-01 08:30"}}})),
            [](auto done) { NetworkService::getRechargeRecordPage(3, done); },
            [](const std::vector<RechargeRecord>& list) { EXPECT_EQ(list.at(0).createdAt, "2024-05-01 08:30"); }),
        expectValue<bool>("send a code for the general purpose",
                          withBody("POST", "/sms/send", R"({"phone":"13800000000","type":"general"})"),
                          MockReply::envelope(nullptr),
                          [](auto done) { NetworkService::sendVerificationCode("13800000000", done); }),
        expectValue<bool>("send a code for a sign-up",
                          withBody("POST", "/sms/send", R"({"phone":"1","type":"register"})"),
                          MockReply::envelope(nullptr),
                          [](auto done) { NetworkService::sendVerificationCode("1", "register", done); }),
        expectValue<Flags>(
            "check a code", withBody("POST", "/sms/verify", R"({"phone":"1","code":"123456","type":"general"})"),
            MockReply::envelope({{"valid", true}}), [](auto done) { NetworkService::verifyCode("1", "123456", done); },
            [](const Flags& flags) {
                // Comparing whole maps also catches a missing or an extra flag, which looking up
                // "valid" alone would not.
                EXPECT_EQ(flags, (Flags{{"valid", true}}));
            }),
    });
}

// Decoding is strict about types: a 1 is not taken for a flag, nor "2" for a number, nor 2 for a
// text status. One bad element fails its whole list, as in the first row, where the entry with id
// 1 is fine and the entry with id 2 is not. A null payUrl fails the pay order even though its
// order id is present.
TEST_F(RechargeEndpointsTest, StrictFlagsAndRequiredDatesFailTheReply) {
    // The last row differs in kind: its reply has HTTP status 429, so the error must be
    // serverError and not decodingError.
    runCases({
        expectError<std::vector<RechargeAmountItem>>(
            "a recommended mark given as a number", noBody("GET", "/recharge/amounts"),
            MockReply::envelope(json::array({{{"id", 1}}, {{"id", 2}, {"is_recommended", 1}}})),
            NetworkError::Kind::decodingError, [](auto done) { NetworkService::getRechargeAmounts(done); }),
        expectError<RechargeOrderItem>(
            "an order whose status is text", noBody("GET", "/recharge/orders/88"), MockReply::envelope([] {
                // The shared order is const, so the row spoils a copy and the other rows keep the
                // good one.
                json order = kRechargeOrder;
                // Only the type changes: the number 2 becomes the text "2", so the status is the
                // one field that can fail the order.
                order["status"] = "2";
                return order;
            }()),
            NetworkError::Kind::decodingError, [](auto done) { NetworkService::getRechargeOrderStatus(88, done); }),
        expectError<std::vector<PaymentMethod>>(
            "the recharge centre's methods, with number ids, read as web methods",
            noBody("GET", "/recharge/payment-methods", {{"channel", "web"}}),
            MockReply::envelope(json::array({{{"id", 1}, {"name", "Apple Pay"}, {"type", "iap"}}})),
            NetworkError::Kind::decodingError, [](auto done) { NetworkService::getWebPaymentMethods(done); }),
        expectError<std::vector<RechargeRecord>>(
            "a record with a number status", noBody("GET", "/recharge/records", {{"page", "1"}}),
            MockReply::envelope(json::array({{{"id", 1},
                                              {"amount", 6},
                                              {"payment_method", "apple"},
                                              {"status", 2},
                                              {"created_at", "2024-05-01"}}})),
            NetworkError::Kind::decodingError, [](auto done) { NetworkService::getRechargeRecordPage(1, done); }),
        expectError<OrderResponse>(
            "a pay order without its page",
            withBody("POST", "/recharge/order", R"({"package_id":3,"payment_method":"x","amount":6.0})"),
            MockReply::envelope({{"orderId", "W1"}, {"payUrl", nullptr}}), NetworkError::Kind::decodingError,
            [](auto done) { NetworkService::createPayOrder(3, "x", 6, done); }),
        expectError<bool>("a refused code", withBody("POST", "/sms/send", R"({"phone":"1","type":"general"})"),
                          MockReply::json({{"code", 429}, {"msg", "发送过于频繁"}}, 429),
                          NetworkError::Kind::serverError,
                          [](auto done) { NetworkService::sendVerificationCode("1", done); }),
    });
}

} // namespace
