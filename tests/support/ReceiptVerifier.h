#pragma once

#include <expected>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/TransactionStore.h"

namespace testsupport {

// The back end's check of a store receipt, for tests that must know whether what a client sent is
// genuine: the signature under the receipt key, the bundle id, and (redeem) a purchase of the
// product that was not used before. Key and bundle id come from the bundle's Info.json, which the
// sample back end reads too.
class ReceiptVerifier {
public:
    ReceiptVerifier();
    ReceiptVerifier(std::string key, std::string bundleIdentifier);

    // The purchases of a genuine receipt, given as the client sends it (base64) or as the file
    // holds it; why not otherwise.
    std::expected<std::vector<services::PurchaseRecord>, std::string> verify(std::string_view receipt) const;
    // The newest purchase of `productIdentifier` in a genuine receipt that this verifier has not
    // redeemed before, now marked used.
    std::expected<services::PurchaseRecord, std::string> redeem(std::string_view receipt,
                                                                std::string_view productIdentifier);

private:
    std::string key_;
    std::string bundleIdentifier_;
    std::set<std::string> used_;
};

} // namespace testsupport
