// Feeds arbitrary bytes as the request target the browser brings back to the sign-in catcher at the
// end of an OpenID sign-in, and as the provider's answer to check_authentication: the callback's
// fields, the SteamID read from it, the assertion checked against one sign-in's expectations, the
// confirmation body made of it, and the provider's key-value answer. Nothing may crash, leak or
// read out of bounds; an assertion that passes names an identity of the provider, and its nonce,
// once recorded, is refused.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzStats.h"
#include "Services/SteamOpenID.h"

namespace {

const std::string endpoint = "https://provider.test/openid/login";
const std::string callbackOrigin = "http://127.0.0.1:41791";
fuzzing::ReachedCount accepted("assertions accepted for confirmation");
fuzzing::ReachedCount confirmed("provider answers read as confirming");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    static const std::string returnTo = SteamOpenID::returnAddress(callbackOrigin + "/steam/callback", "S");
    // The seeds' nonces were issued at this time.
    static const core::Date now = *SteamOpenID::nonceTime("2026-01-02T03:04:05Z");

    if (SteamOpenID::confirmsAssertion(text)) confirmed.add();
    (void)SteamOpenID::nonceTime(text);
    // The catcher hands over the target as the browser sent it; the session puts its origin before it.
    const std::optional<core::URL> callback = core::URL::parse(callbackOrigin + std::string(text));
    if (!callback) return 0;
    (void)SteamOpenID::extractSteamID(*callback);
    const std::optional<SteamOpenID::Fields> fields = SteamOpenID::fields(*callback);
    if (!fields) return 0;
    SteamOpenID::NonceLedger seen;
    const SteamOpenID::AssertionExpectations expected{endpoint, returnTo, *callback, now};
    if (SteamOpenID::checkAssertion(*fields, expected, seen)) return 0;

    accepted.add();
    const auto steam64 = SteamOpenID::extractSteamID(*callback);
    if (!steam64 || steam64->size() != 17) std::abort();
    (void)SteamOpenID::checkAuthenticationBody(*fields);
    const std::string& nonce = fields->at("openid.response_nonce");
    seen.record(endpoint, nonce, *SteamOpenID::nonceTime(nonce), now);
    if (SteamOpenID::checkAssertion(*fields, expected, seen) != SteamOpenID::AssertionProblem::replayedNonce)
        std::abort();
    return 0;
}
