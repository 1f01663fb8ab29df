/*
 * Exercises the recharge calls of NetworkService against the sample back end, from offers and
 * orders to receipts, records and web payment. The main path creates an order, buys the product
 * that matches its amount through the PaymentQueue, reads the receipt file, submits it for that
 * order and then checks status and balance. Tests use value where a decoded record is expected and
 * call where the Result itself, often a refusal, has to be examined. They share the signed-in
 * session and the queue that SetUp prepares.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Models/WalletModels.h"
#include "Services/Endpoints/MembershipEndpoints.h"
#include "Services/Endpoints/RechargeEndpoints.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Base64.h"
#include "platform/core/Bundle.h"
#include "platform/services/PaymentQueue.h"
#include "platform/services/StoreReceipt.h"
#include "support/ReceiptVerifier.h"
#include "support/SampleBackendTest.h"

namespace {

using services::PaymentQueue;

// The coin recharge against the sample back end: orders are paid through the store stand-in and
// credited only for a genuine receipt.
class RechargeSampleBackendTest : public testsupport::SampleBackendTest {
protected:
    // The base fixture has to be set up before signing in, and the queue is created last, so each
    // test gets a fresh one. The decider answers every purchase at once with a default
    // BuyerAnswer, so no test waits for a buyer; the purchases here rely on that answer letting
    // them through.
    void SetUp() override {
        SampleBackendTest::SetUp();
        signInAsSample();
        queue = std::make_unique<PaymentQueue>();
        queue->setBuyerDecider([](const auto&, const auto&) { return PaymentQueue::BuyerAnswer{}; });
    }

    // Buys `product` in the store; the receipt as the client sends it (base64 of the file).
    std::string buyAndReadReceipt(const std::string& product) {
        // The receipt file is read only after drain has let the queue work off the purchase; read
        // earlier, it could lack the new transaction.
        queue->add({product, 1});
        drain();
        return core::Base64::encode(core::AtomicFile::read(core::Bundle::main().appStoreReceiptURL().value()).value());
    }

    // The defaults give the order of 30.0 that the completion test expects.
    std::optional<RechargeOrderItem> createOrder(int64_t amountId = 2, int64_t methodId = 1) {
        return value<RechargeOrderItem>(
            [=](auto done) { NetworkService::createRechargeOrder(amountId, methodId, done); });
    }

    // Returns the whole Result, not just the record, because several tests need the code and
    // message of a refusal.
    std::optional<Result<RechargeOrderItem>> verify(int64_t orderId, const std::string& receipt) {
        return call<RechargeOrderItem>([=](auto done) { NetworkService::confirmIAPReceipt(orderId, receipt, done); });
    }

    double balance() {
        auto info = value<BalanceInfoItem>([](auto done) { NetworkService::getBalance(done); });
        // A failed read yields -1 instead of ending the test, so it shows up as a wrong amount in
        // the comparison that follows.
        return info ? info->balance : -1;
    }

    std::unique_ptr<PaymentQueue> queue;
};

TEST_F(RechargeSampleBackendTest, RepliesReadAsTheClientsRecords) {
    const auto amounts =
        value<std::vector<RechargeAmountItem>>([](auto done) { NetworkService::getRechargeAmounts(done); });
    const auto methods =
        value<std::vector<PaymentMethodItem>>([](auto done) { NetworkService::getPaymentMethods(done); });
    ASSERT_TRUE(amounts && methods);
    EXPECT_FALSE(amounts->empty());
    EXPECT_FALSE(methods->empty());
    const auto records =
        value<std::vector<RechargeRecordItem>>([](auto done) { NetworkService::getRechargeRecords(done); });
    ASSERT_TRUE(records);
    EXPECT_FALSE(records->empty());

    // Every amount on offer has its coin product in the store, in each period variant.
    auto catalogue = services::ProductCatalogue::load();
    ASSERT_TRUE(catalogue);
    std::set<std::string> sold;
    for (const auto& product : *catalogue) sold.insert(product.productIdentifier);
    for (const auto& amount : *amounts) {
        // Besides the amount, the method name is all that iapProductIdentifier receives, so the
        // period has to come from its wording. The list mixes Chinese and English names and
        // includes one without a period.
        for (const char* name : {"Apple Pay", "Apple 月卡", "IAP Yearly", "IAP 每周"}) {
            EXPECT_TRUE(sold.contains(PaymentMethodItem::iapProductIdentifier(amount.amount, name)))
                << amount.amount << " " << name;
        }
    }
}

TEST_F(RechargeSampleBackendTest, AGenuineReceiptCompletesTheOrderOnce) {
    // Read before the order exists, so that the later comparisons measure only what this test
    // credits.
    const double before = balance();
    const auto order = createOrder();
    ASSERT_TRUE(order);
    EXPECT_EQ(order->status, 0);
    EXPECT_DOUBLE_EQ(order->amount, 30.0);
    const std::string receipt = buyAndReadReceipt(PaymentMethodItem::iapProductIdentifier(order->amount, "Apple Pay"));
    // Checks the receipt independently of the back end, so that a refusal further down cannot be
    // blamed on a bad receipt.
    testsupport::ReceiptVerifier verifier;
    ASSERT_TRUE(verifier.verify(receipt)) << "what the client sends is genuine";

    SCOPED_TRACE("confirm credits nothing by itself");
    const auto confirmed =
        value<RechargeOrderItem>([&](auto done) { NetworkService::confirmRechargeOrder(order->id, done); });
    ASSERT_TRUE(confirmed);
    // Status 0 is an order still waiting for its payment and 2 a completed one. Confirming must
    // leave both status and balance alone, since only a verified receipt may credit money.
    EXPECT_EQ(confirmed->status, 0);
    EXPECT_DOUBLE_EQ(balance(), before);

    SCOPED_TRACE("the receipt");
    const auto verified = verify(order->id, receipt);
    // The message looks at verified before dereferencing it, because the assertion also fails when
    // there is no result at all.
    ASSERT_TRUE(verified && *verified) << (verified && !*verified ? verified->error().errorDescription() : "");
    EXPECT_EQ((*verified)->status, 2);
    const auto status =
        value<RechargeOrderItem>([&](auto done) { NetworkService::getRechargeOrderStatus(order->id, done); });
    ASSERT_TRUE(status);
    EXPECT_EQ(status->status, 2);
    // The balance is money and the bonus is coins, a hundredth of a yuan each: ¥30 with 3 coins on top.
    EXPECT_NEAR(balance(), before + order->amount + order->bonus / 100, 1e-9);

    SCOPED_TRACE("the same purchase for a second order");
    // The second order has the same amount and therefore the same product, so the only reason left
    // to refuse the old receipt is that its purchase has already been used.
    const auto second = createOrder();
    ASSERT_TRUE(second);
    const auto reused = verify(second->id, receipt);
    ASSERT_TRUE(reused);
    ASSERT_FALSE(*reused);
    EXPECT_EQ(reused->error().code(), 400);
    EXPECT_EQ(reused->error().errorDescription(), "该购买已用于其他订单");

    SCOPED_TRACE("a new purchase pays the second order");
    // Buying the same product again creates a new transaction, which the back end must tell apart
    // from the one already spent. It also shows that the refusal above left the second order
    // payable.
    const std::string newer = buyAndReadReceipt(PaymentMethodItem::iapProductIdentifier(second->amount, "Apple Pay"));
    const auto paid = verify(second->id, newer);
    ASSERT_TRUE(paid && *paid);
    EXPECT_EQ((*paid)->status, 2);
}

TEST_F(RechargeSampleBackendTest, ForgedOrMismatchedReceiptsAreRefused) {
    const auto order = createOrder(1, 1);
    ASSERT_TRUE(order);
    const std::string product = PaymentMethodItem::iapProductIdentifier(order->amount, "Apple Pay");
    // Bought for the 30 product while the order uses amount 1, so the signature is good but the
    // purchase does not fit the order.
    const std::string genuine = buyAndReadReceipt("com.morvexzembra.coin.30");
    // Bundle and product match what the order needs, which leaves the signature as the only thing
    // wrong. The payload is kept as text because the signature is computed over exactly these
    // characters.
    const std::string payload = R"({"app_version":"1.0.0","bundle_id":")" +
                                core::Bundle::main().string("CFBundleIdentifier").value_or("") +
                                R"(","purchases":[{"original_transaction_id":"F1","product_id":")" + product +
                                R"(","purchase_date_ms":1,"quantity":1,"transaction_id":"F1"}]})";
    const nlohmann::json forgedFile = {
        {"payload", payload}, {"signature", services::StoreReceipt::signature(payload, "a key guessed by someone")}};
    const std::string forged = core::Base64::encode(forgedFile.dump());
    struct Case {
        const char* name;
        std::string receipt;
        const char* message;
    };
    // The cases fail at different stages: the signature, the match with the order, and the
    // decoding, as "%" is not in the Base64 alphabet. Distinct messages show which check refused.
    const Case cases[] = {
        {"signed with another key", forged, "收据签名无效"},
        {"a purchase of another product", genuine, "收据中没有该订单的购买"},
        {"not base64", "%%%", "收据格式不正确"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto refused = verify(order->id, c.receipt);
        ASSERT_TRUE(refused);
        ASSERT_FALSE(*refused);
        EXPECT_EQ(refused->error().errorDescription(), c.message);
    }
    // All refusals were aimed at one order, so a single look at the end proves that none of them
    // moved it from status 0.
    const auto status =
        value<RechargeOrderItem>([&](auto done) { NetworkService::getRechargeOrderStatus(order->id, done); });
    ASSERT_TRUE(status);
    EXPECT_EQ(status->status, 0);
}

TEST_F(RechargeSampleBackendTest, TheRecordsScreenAndTheWebRechargeReadTheirOwnShapes) {
    SCOPED_TRACE("the records screen asks without a page size and reads the status as text");
    const auto first =
        value<std::vector<RechargeRecord>>([](auto done) { NetworkService::getRechargeRecordPage(1, done); });
    const auto second =
        value<std::vector<RechargeRecord>>([](auto done) { NetworkService::getRechargeRecordPage(2, done); });
    ASSERT_TRUE(first && second);
    // A full page of 20 followed by a shorter, non-empty one means the sample data must hold
    // between 21 and 39 records; adding or removing samples beyond that range breaks these checks.
    EXPECT_EQ(first->size(), 20u) << "a full first page, so the screen pages on";
    EXPECT_FALSE(second->empty());
    EXPECT_LT(second->size(), 20u);
    std::set<std::string> statuses;
    for (const auto& record : *first) statuses.insert(record.status);
    EXPECT_TRUE(statuses.contains("success"));
    // More than one distinct status shows that the text really varies by record and is not a
    // constant.
    EXPECT_GT(statuses.size(), 1u);

    SCOPED_TRACE("the web recharge");
    const auto packages =
        value<std::vector<RechargePackage>>([](auto done) { NetworkService::getRechargePackages(done); });
    ASSERT_TRUE(packages && !packages->empty());
    EXPECT_EQ(packages->front().coins, 600);
    // Package 0 goes with a free amount, here 50, while the call further down names package 1. The
    // method id is text in this API.
    const auto custom = value<OrderResponse>([](auto done) { NetworkService::createPayOrder(0, "2", 50, done); });
    ASSERT_TRUE(custom);
    EXPECT_EQ(custom->payUrl, backend().origin() + "/pay/recharge/" + custom->orderId) << "served on loopback";
    // Uses call so that a refusal can be told from no result: the optional must be filled and the
    // Result inside it must be an error.
    const auto refused = call<OrderResponse>([](auto done) { NetworkService::createPayOrder(0, "2", -5, done); });
    ASSERT_TRUE(refused);
    EXPECT_FALSE(*refused);
    // The web recharge asks for the methods in its own reading (text ids and a type), the enabled
    // ones, which a pay order takes by their id; the recharge centre still reads number ids.
    const auto webMethods =
        value<std::vector<PaymentMethod>>([](auto done) { NetworkService::getWebPaymentMethods(done); });
    ASSERT_TRUE(webMethods);
    // Asserted, not just expected, because the lines below index both entries.
    ASSERT_EQ(webMethods->size(), 2u);
    EXPECT_EQ(webMethods->at(0).id, "1");
    EXPECT_EQ(webMethods->at(1).name, "支付宝");
    EXPECT_EQ(webMethods->at(1).type, "alipay");
    // Passes the id exactly as the list returned it, which proves that the two web calls agree on
    // its form.
    EXPECT_TRUE(
        value<OrderResponse>([&](auto done) { NetworkService::createPayOrder(1, webMethods->at(1).id, 6, done); }));
    const auto centreMethods =
        value<std::vector<PaymentMethodItem>>([](auto done) { NetworkService::getPaymentMethods(done); });
    ASSERT_TRUE(centreMethods);
    // One more than the web list, so this reading also includes a method that the web recharge
    // leaves out.
    EXPECT_EQ(centreMethods->size(), 3u);
}

} // namespace
