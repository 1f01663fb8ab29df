/*
 * Serialises purchases into a receipt and signs it. make() dumps the payload to text once, and
 * signature() runs over that same text.
 */
#include "platform/services/StoreReceipt.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace services {

std::string StoreReceipt::make(const std::vector<PurchaseRecord>& purchases, const std::string& bundleIdentifier,
                               const std::string& appVersion, std::string_view key) {
    nlohmann::json payload = {{"bundle_id", bundleIdentifier}, {"app_version", appVersion}, {"purchases", nlohmann::json::array()}};
    for (const PurchaseRecord& p : purchases) payload["purchases"].push_back(purchaseToJson(p));
    const std::string text = payload.dump();
    // The payload goes in as a string, not a nested object, so a verifier can hash the exact bytes
    // that were signed without having to reproduce key order or spacing.
    const nlohmann::json receipt = {{"payload", text}, {"signature", key.empty() ? std::string() : signature(text, key)}};
    return receipt.dump();
}

std::string StoreReceipt::signature(std::string_view payload, std::string_view key) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(payload.data()),
              payload.size(), digest, &length)) {
        return {};
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    // The high half goes first: byte 0xA7 gives 'a' then '7', so the 32-byte digest becomes 64
    // characters.
    for (unsigned int i = 0; i < length; ++i) {
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 0x0F]);
    }
    return out;
}

} // namespace services
