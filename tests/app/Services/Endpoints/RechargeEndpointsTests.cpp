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

class RechargeEndpointsTest : public testsupport::OperationTable {};

const json kRechargeOrder = {{"id", 88},      {"order_no", "R1"},    {"user_id", 7},
                     {"amount", 6},   {"bonus", 0.5},        {"payment_method", "apple"},
                     {"status", 2},   {"created_at", "2024-05-01 08:30:00"}};

TEST_F(RechargeEndpointsTest, EveryOperationSendsItsRequestAndReadsItsReply)
{
    runCases({
        expectValue<std::vector<RechargeAmountItem>>(
            "amounts", noBody("GET", "/recharge/amounts"),
            MockReply::envelope(json::array({{{"id", 1}, {"amount", 6}}, {{"id", 2}}})),
            [](auto done) { NetworkService::getRechargeAmounts(done); },
            [](const std::vector<RechargeAmountItem>& list) {
                ASSERT_EQ(list.size(), 2u);
                EXPECT_EQ(list[0].amount, 6.0);
                EXPECT_EQ(list[1].amount, 0.0);
            }),
        expectValue<std::vector<PaymentMethodItem>>(
            "payment methods", noBody("GET", "/recharge/payment-methods"),
            MockReply::envelope(json::array({{{"id", 1}, {"name", "Apple Pay"}}})),
            [](auto done) { NetworkService::getPaymentMethods(done); },
            [](const std::vector<PaymentMethodItem>& list) { EXPECT_TRUE(list.at(0).isEnabled); }),
        expectValue<RechargeOrderItem>("create an order",
                                       withBody("POST", "/recharge/orders", R"({"amount_id":1,"payment_method_id":2})"),
                                       MockReply::envelope(kRechargeOrder),
                                       [](auto done) { NetworkService::createRechargeOrder(1, 2, done); },
                                       [](const RechargeOrderItem& order) { EXPECT_EQ(order.id, 88); }),
        expectValue<std::vector<RechargeRecordItem>>(
            "records", noBody("GET", "/recharge/records", {{"page", "1"}, {"page_size", "20"}}),
            MockReply::envelope(json::array()), [](auto done) { NetworkService::getRechargeRecords(done); }),
        expectValue<RechargeOrderItem>("order state", noBody("GET", "/recharge/orders/88"), MockReply::envelope(kRechargeOrder),
                                       [](auto done) { NetworkService::getRechargeOrderStatus(88, done); },
                                       [](const RechargeOrderItem& order) { EXPECT_EQ(order.status, 2); }),
        expectValue<RechargeOrderItem>("confirm without a body", noBody("POST", "/recharge/orders/88/confirm"),
                                       MockReply::envelope(kRechargeOrder),
                                       [](auto done) { NetworkService::confirmRechargeOrder(88, done); }),
        expectValue<bool>("send a code for the general purpose",
                          withBody("POST", "/sms/send", R"({"phone":"13800000000","type":"general"})"),
                          MockReply::envelope(nullptr),
                          [](auto done) { NetworkService::sendVerificationCode("13800000000", done); }),
        expectValue<bool>("send a code for a sign-up",
                          withBody("POST", "/sms/send", R"({"phone":"1","type":"register"})"),
                          MockReply::envelope(nullptr),
                          [](auto done) { NetworkService::sendVerificationCode("1", "register", done); }),
        expectValue<Flags>("check a code", withBody("POST", "/sms/verify", R"({"phone":"1","code":"123456","type":"general"})"),
                           MockReply::envelope({{"valid", true}}),
                           [](auto done) { NetworkService::verifyCode("1", "123456", done); },
                           [](const Flags& flags) { EXPECT_EQ(flags, (Flags{{"valid", true}})); }),
    });
}

TEST_F(RechargeEndpointsTest, StrictFlagsAndRequiredDatesFailTheReply)
{
    runCases({
        expectError<std::vector<RechargeAmountItem>>(
            "a recommended mark given as a number", noBody("GET", "/recharge/amounts"),
            MockReply::envelope(json::array({{{"id", 1}}, {{"id", 2}, {"is_recommended", 1}}})),
            NetworkError::Kind::decodingError, [](auto done) { NetworkService::getRechargeAmounts(done); }),
        expectError<RechargeOrderItem>("an order whose status is text", noBody("GET", "/recharge/orders/88"),
                                       MockReply::envelope([] {
                                           json order = kRechargeOrder;
                                           order["status"] = "2";
                                           return order;
                                       }()),
                                       NetworkError::Kind::decodingError,
                                       [](auto done) { NetworkService::getRechargeOrderStatus(88, done); }),
        expectError<bool>("a refused code", withBody("POST", "/sms/send", R"({"phone":"1","type":"general"})"),
                          MockReply::json({{"code", 429}, {"msg", "发送过于频繁"}}, 429), NetworkError::Kind::serverError,
                          [](auto done) { NetworkService::sendVerificationCode("1", done); }),
    });
}

} // namespace
