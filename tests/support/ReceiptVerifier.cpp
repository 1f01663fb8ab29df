/*
 * Checks a store receipt in layers: the outer JSON must carry a payload and a signature, the
 * signature must match the payload under the key, and only then is the payload parsed for its
 * bundle id and purchases. verify keeps no state, while redeem builds on it and remembers the
 * transactions it has handed out.
 */
#include "support/ReceiptVerifier.h"

#include <nlohmann/json.hpp>
#include <openssl/crypto.h>

#include <algorithm>

#include "platform/core/Base64.h"
#include "platform/core/Bundle.h"
#include "platform/services/StoreReceipt.h"

namespace testsupport {

// A missing setting becomes an empty string, and with an empty key verify refuses every receipt.
ReceiptVerifier::ReceiptVerifier()
    : ReceiptVerifier(core::Bundle::main().string(services::StoreReceipt::keySetting).value_or(""),
                      core::Bundle::main().string("CFBundleIdentifier").value_or("")) {}

ReceiptVerifier::ReceiptVerifier(std::string key, std::string bundleIdentifier)
    : key_(std::move(key)),
      bundleIdentifier_(std::move(bundleIdentifier)) {}

std::expected<std::vector<services::PurchaseRecord>, std::string>
ReceiptVerifier::verify(std::string_view receipt) const {
    // Base64 text cannot begin with a brace, so the first character tells the two forms apart. A
    // failed decode gives empty text, which ends as "not a receipt" below.
    const std::string text =
        receipt.starts_with('{') ? std::string(receipt) : core::Base64::decode(receipt).value_or("");
    const nlohmann::json outer = nlohmann::json::parse(text, nullptr, false);
    if (!outer.is_object() || !outer.contains("payload") || !outer["payload"].is_string() ||
        !outer.contains("signature") || !outer["signature"].is_string()) {
        return std::unexpected("not a receipt");
    }
    const std::string payload = outer["payload"].get<std::string>();
    const std::string signature = outer["signature"].get<std::string>();
    const std::string expected = services::StoreReceipt::signature(payload, key_);
    // The sizes must be compared first, because CRYPTO_memcmp reads expected.size() bytes from
    // both buffers.
    if (key_.empty() || signature.size() != expected.size() ||
        CRYPTO_memcmp(signature.data(), expected.data(), expected.size()) != 0) {
        return std::unexpected("the signature does not match");
    }
    // A missing member, a wrong type or malformed JSON throws in here and is returned as an error
    // instead.
    try {
        const nlohmann::json content = nlohmann::json::parse(payload);
        if (content.at("bundle_id").get<std::string>() != bundleIdentifier_)
            return std::unexpected("another app's receipt");
        std::vector<services::PurchaseRecord> purchases;
        for (const nlohmann::json& entry : content.at("purchases"))
            purchases.push_back(services::purchaseFromJson(entry));
        return purchases;
    } catch (const std::exception&) {
        return std::unexpected("not a receipt");
    }
}

// Each success uses up one transaction. With unused purchases A (time 100) and B (time 200) of the
// product, the first call returns B, the second A, and the third reports that the purchase was
// used before.
std::expected<services::PurchaseRecord, std::string> ReceiptVerifier::redeem(std::string_view receipt,
                                                                             std::string_view productIdentifier) {
    auto purchases = verify(receipt);
    if (!purchases) return std::unexpected(purchases.error());
    std::vector<services::PurchaseRecord> unused;
    bool bought = false;
    for (const auto& purchase : *purchases) {
        if (purchase.productIdentifier != productIdentifier) continue;
        bought = true;
        if (!used_.contains(purchase.transactionIdentifier)) unused.push_back(purchase);
    }
    if (unused.empty()) return std::unexpected(bought ? "the purchase was used before" : "no purchase of that product");
    // unused is not empty here, so the iterator can be dereferenced.
    const auto newest =
        std::ranges::max_element(unused, {}, [](const auto& p) { return p.purchaseDate.timeIntervalSince1970; });
    used_.insert(newest->transactionIdentifier);
    return *newest;
}

} // namespace testsupport
