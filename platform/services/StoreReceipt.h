#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/services/TransactionStore.h"

namespace services {

// The app's proof of purchase, which the back end checks before it credits an order.
//
// The receipt file is a JSON object {"payload": P, "signature": S}: P is the text of a JSON object
// {"bundle_id", "app_version", "purchases": [{"transaction_id", "original_transaction_id",
// "product_id", "quantity", "purchase_date_ms"}]}, S the lower-case hex HMAC-SHA256 of P's bytes.
// The key is the bundle's "STORE_RECEIPT_KEY" setting, which the back end is given too; it is
// never written into code or logs. The receipt lists every purchase of this installation.
class StoreReceipt {
public:
    static constexpr const char* keySetting = "STORE_RECEIPT_KEY";

    // The receipt's text for these purchases, signed with `key` (empty key: an empty signature,
    // which no verifier accepts).
    static std::string make(const std::vector<PurchaseRecord>& purchases, const std::string& bundleIdentifier,
                            const std::string& appVersion, std::string_view key);
    // Lower-case hex HMAC-SHA256 of `payload` under `key`.
    static std::string signature(std::string_view payload, std::string_view key);
};

} // namespace services
