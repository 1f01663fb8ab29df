#pragma once

#include <cstddef>
#include <expected>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "Services/SteamBindError.h"
#include "platform/core/Date.h"
#include "platform/core/URL.h"

// The relying party's side of a Steam OpenID 2.0 sign-in, as pure functions: the request that
// sends the browser to the provider, reading the SteamID64 from the answer, and checking that the
// answer is a positive assertion made for this sign-in, before the provider is asked to confirm
// its signature (check_authentication).
namespace SteamOpenID {

inline constexpr const char* namespaceURI = "http://specs.openid.net/auth/2.0";
inline constexpr const char* identifierSelect = "http://specs.openid.net/auth/2.0/identifier_select";
// The path of an identity on the provider's host: <scheme>://<host>/openid/id/<SteamID64>.
inline constexpr const char* identityPath = "/openid/id/";
// How old a response nonce may be, and how far ahead of our clock the provider's may run.
inline constexpr double maxNonceAge = 300;
inline constexpr double maxNonceSkew = 60;
// The name of the item the return address carries for the sign-in catcher.
inline constexpr const char* stateItem = "state";

// The request URL: the provider endpoint with exactly the six items of a checkid_setup request,
// in order (any query of the endpoint replaced); none when the endpoint is no absolute URL.
std::optional<core::URL> authorizeURL(std::string_view endpoint, std::string_view returnTo, std::string_view realm);

// The return URL with the sign-in's state as one more query item ("...?state=" or "...&state=").
std::string returnAddress(std::string_view returnURL, std::string_view state);

// The callback's query items, name to value, the first value of a repeated name counting; an item
// written without "=" is empty text. None when the callback has no query.
using Fields = std::map<std::string, std::string>;
std::optional<Fields> fields(const core::URL& callback);

// The SteamID64 of a callback: the text behind the last "/" of openid.claimed_id, when it is all
// decimal digits (leading zeros kept).
std::expected<std::string, SteamBindError> extractSteamID(const core::URL& callback);

// Response nonces seen, per provider endpoint, for as long as they could still count as fresh.
class NonceLedger {
public:
    bool contains(const std::string& endpoint, const std::string& nonce) const;
    // Keeps the nonce and forgets those too old to be accepted again at `now`.
    void record(const std::string& endpoint, const std::string& nonce, core::Date issued, core::Date now);
    std::size_t size() const { return issued_.size(); }

private:
    std::map<std::pair<std::string, std::string>, core::Date> issued_;
};

// The time a response nonce starts with ("2026-12-14T15:04:05Z" followed by up to 235 printable
// ASCII characters); none when it is not of that form.
std::optional<core::Date> nonceTime(std::string_view nonce);

enum class AssertionProblem {
    wrongMode,        // openid.mode is not "id_res"
    wrongNamespace,   // openid.ns is not the 2.0 namespace
    otherEndpoint,    // openid.op_endpoint is not the configured endpoint
    returnToMismatch, // openid.return_to is not what was sent, or the callback came elsewhere
    identityMismatch, // openid.claimed_id differs from openid.identity
    foreignIdentity,  // openid.claimed_id is not <provider scheme and host>/openid/id/<17 digits>
    badNonce,         // openid.response_nonce is missing or malformed
    staleNonce,       // its time is too old or too far ahead
    replayedNonce,    // it was seen before
    unsignedField,    // openid.signed leaves out a field that must be signed, or sig is missing
};

struct AssertionExpectations {
    std::string endpoint;
    // The return address exactly as sent in the request (with its state).
    std::string returnTo;
    // The address the callback reached.
    core::URL callback;
    core::Date now;
};

// The first thing wrong with the assertion, in the order of the enumeration; none when it may go
// to the provider for confirmation.
std::optional<AssertionProblem> checkAssertion(const Fields& fields, const AssertionExpectations& expected,
                                               const NonceLedger& seen);

// The check_authentication request body: every openid field received, form-encoded, with
// openid.mode replaced by "check_authentication".
std::string checkAuthenticationBody(const Fields& fields);

// Whether the provider's key-value answer to check_authentication confirms the assertion: an
// "is_valid:true" line and no other is_valid line.
bool confirmsAssertion(std::string_view replyBody);

} // namespace SteamOpenID
