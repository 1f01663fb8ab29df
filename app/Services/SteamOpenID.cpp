/*
 * Builds the OpenID request, reads the provider's answer and decides whether that answer may
 * count. A sign-in uses returnAddress and authorizeURL first; when the callback arrives, fields
 * turns its query into a table that checkAssertion tests against what was sent. The signature
 * itself is not computed here: checkAuthenticationBody prepares the question to the provider and
 * confirmsAssertion reads the reply. Seen nonces live in a NonceLedger that the caller holds.
 */
#include "Services/SteamOpenID.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/core/DateFormatter.h"
#include "platform/core/Text.h"

namespace SteamOpenID {

namespace {

constexpr std::size_t nonceTimeLength = 20; // "2026-12-14T15:04:05Z"
constexpr std::size_t maxNonceLength = 255;

const std::string* field(const Fields& fields, const std::string& name) {
    const auto found = fields.find(name);
    return found == fields.end() ? nullptr : &found->second;
}

bool fieldEquals(const Fields& fields, const std::string& name, std::string_view expected) {
    const std::string* value = field(fields, name);
    return value && *value == expected;
}

// The port appears only if the URL has one, so an endpoint written with port 8080 requires
// identities that carry :8080 too.
std::string origin(const core::URL& url) {
    std::string text = url.scheme() + "://" + url.host();
    if (url.port()) text += ":" + std::to_string(*url.port());
    return text;
}

// The Z in the pattern is quoted text and sets no zone, so GMT is set explicitly; the POSIX locale
// keeps the user's regional settings out of the parse.
const core::DateFormatter& nonceTimeFormat() {
    struct Format {
        core::DateFormatter formatter{"yyyy-MM-dd'T'HH:mm:ss'Z'", core::Locale::posix()};
        Format() { formatter.setTimeZone(core::TimeZone::gmt()); }
    };
    static const Format format;
    return format.formatter;
}

// A SteamID64 is written with exactly 17 decimal digits.
constexpr std::size_t steamID64Digits = 17;

bool isSteamID64(std::string_view text) {
    return text.size() == steamID64Digits &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The callback reached the return address: same scheme, host, port and path, and every query item
// of the return address present with the same value.
bool reachedReturnAddress(const core::URL& callback, const core::URL& returnTo) {
    if (callback.scheme() != returnTo.scheme() || callback.host() != returnTo.host() ||
        callback.effectivePort() != returnTo.effectivePort() || callback.path() != returnTo.path())
        return false;
    const std::vector<core::URLQueryItem> received = callback.queryItems();
    // Extra items in the callback are allowed, since the provider adds its openid ones: with
    // ?state=A sent, ?state=A&openid.mode=id_res passes and ?state=B fails.
    for (const core::URLQueryItem& item : returnTo.queryItems()) {
        const auto same = std::find_if(received.begin(), received.end(),
                                       [&](const core::URLQueryItem& other) { return other.name == item.name; });
        if (same == received.end() || same->value.value_or("") != item.value.value_or("")) return false;
    }
    return true;
}

bool returnToHolds(const Fields& fields, const AssertionExpectations& expected) {
    // Two separate tests: the field the provider returned must equal the text that was sent, and
    // the address the browser reached must agree with it.
    if (!fieldEquals(fields, "openid.return_to", expected.returnTo)) return false;
    const std::optional<core::URL> returnTo = core::URL::parse(expected.returnTo);
    return returnTo && reachedReturnAddress(expected.callback, *returnTo);
}

bool signsWhatMustBeSigned(const Fields& fields) {
    const std::string* signedList = field(fields, "openid.signed");
    const std::string* signature = field(fields, "openid.sig");
    if (!signedList || !signature || signature->empty()) return false;
    std::vector<std::string> names;
    for (std::size_t start = 0; start <= signedList->size();) {
        // Without a further comma, min turns npos into the end of the text. For "a,b" start goes
        // 0, 2, 4 and the loop ends.
        const std::size_t comma = std::min(signedList->find(',', start), signedList->size());
        names.push_back(signedList->substr(start, comma - start));
        start = comma + 1;
    }
    // openid.signed lists names without the openid. prefix. A field left out of it is not covered
    // by the signature, so the provider's confirmation would say nothing about it.
    static constexpr std::array required{"op_endpoint",  "return_to",  "response_nonce",
                                         "assoc_handle", "claimed_id", "identity"};
    return std::all_of(required.begin(), required.end(), [&](const char* name) {
        const std::string* value = field(fields, std::string("openid.") + name);
        return value && !value->empty() && std::find(names.begin(), names.end(), name) != names.end();
    });
}

} // namespace

std::optional<core::URL> authorizeURL(std::string_view endpoint, std::string_view returnTo, std::string_view realm) {
    const std::optional<core::URL> base = core::URL::parse(endpoint);
    if (!base || !base->isAbsolute() || !base->hasAuthority() || base->host().empty()) return std::nullopt;
    return base->settingQueryItems(std::vector<core::URLQueryItem>{
        {"openid.ns", namespaceURI},
        {"openid.mode", "checkid_setup"},
        {"openid.return_to", std::string(returnTo)},
        {"openid.realm", std::string(realm)},
        {"openid.identity", identifierSelect},
        {"openid.claimed_id", identifierSelect},
    });
}

std::string returnAddress(std::string_view returnURL, std::string_view state) {
    std::string text(returnURL);
    const std::size_t fragment = text.find('#');
    // The state has to go before the fragment, or it would not be part of the query: /cb?x=1#top
    // becomes /cb?x=1&state=S#top.
    const std::string tail = fragment == std::string::npos ? std::string() : text.substr(fragment);
    text.resize(std::min(fragment, text.size()));
    const std::size_t query = text.find('?');
    // A text without a question mark gets one; a text ending in a bare ? or in & needs nothing,
    // marked by the null character; otherwise & separates the items.
    const char joiner =
        query == std::string::npos ? '?' : (query + 1 == text.size() || text.ends_with('&') ? '\0' : '&');
    if (joiner) text += joiner;
    return text + stateItem + "=" + core::percentEncodeQueryComponent(state) + tail;
}

std::optional<Fields> fields(const core::URL& callback) {
    if (!callback.query()) return std::nullopt;
    Fields table;
    // try_emplace leaves an existing name alone, so the first value stands, the same one
    // reachedReturnAddress compares.
    for (core::URLQueryItem& item : callback.queryItems())
        table.try_emplace(std::move(item.name), item.value.value_or(""));
    return table;
}

std::expected<std::string, SteamBindError> extractSteamID(const core::URL& callback) {
    const std::optional<Fields> table = fields(callback);
    if (!table) return std::unexpected(SteamBindError::of(SteamBindError::Kind::steamIDNotFound));
    const std::string* claimed = field(*table, "openid.claimed_id");
    if (!claimed || claimed->empty()) return std::unexpected(SteamBindError::of(SteamBindError::Kind::steamIDNotFound));
    // Digits are asked for here, but not 17 of them: /openid/id/123 gives 123, which
    // checkAssertion later turns down as a foreign identity.
    const std::size_t slash = claimed->rfind('/');
    const std::string last = slash == std::string::npos ? *claimed : claimed->substr(slash + 1);
    if (!core::Text::isDecimalDigits(last)) return std::unexpected(SteamBindError::steamIDParseFailed(*claimed));
    return last;
}

bool NonceLedger::contains(const std::string& endpoint, const std::string& nonce) const {
    return issued_.contains({endpoint, nonce});
}

void NonceLedger::record(const std::string& endpoint, const std::string& nonce, core::Date issued, core::Date now) {
    // Uses the same limit as checkAssertion, so an entry goes only once its age alone would have
    // it refused. A nonce dated 60 seconds ahead therefore stays for at least 360 seconds.
    std::erase_if(issued_, [&](const auto& entry) { return now.timeIntervalSince(entry.second) > maxNonceAge; });
    issued_[{endpoint, nonce}] = issued;
}

std::optional<core::Date> nonceTime(std::string_view nonce) {
    if (nonce.size() < nonceTimeLength || nonce.size() > maxNonceLength) return std::nullopt;
    if (!std::all_of(nonce.begin(), nonce.end(), [](char c) { return c >= 33 && c <= 126; })) return std::nullopt;
    return nonceTimeFormat().parse(nonce.substr(0, nonceTimeLength));
}

std::optional<AssertionProblem> checkAssertion(const Fields& fields, const AssertionExpectations& expected,
                                               const NonceLedger& seen) {
    if (!fieldEquals(fields, "openid.mode", "id_res")) return AssertionProblem::wrongMode;
    if (!fieldEquals(fields, "openid.ns", namespaceURI)) return AssertionProblem::wrongNamespace;
    if (!fieldEquals(fields, "openid.op_endpoint", expected.endpoint)) return AssertionProblem::otherEndpoint;
    if (!returnToHolds(fields, expected)) return AssertionProblem::returnToMismatch;

    const std::string* claimed = field(fields, "openid.claimed_id");
    const std::string* identity = field(fields, "openid.identity");
    if (!claimed || !identity || *claimed != *identity) return AssertionProblem::identityMismatch;
    const std::optional<core::URL> endpoint = core::URL::parse(expected.endpoint);
    const std::string prefix = endpoint ? origin(*endpoint) + identityPath : std::string();
    // The empty prefix needs its own test, as every text starts with an empty one. starts_with
    // also has to come before substr, which throws when the prefix is longer than the text.
    if (prefix.empty() || !claimed->starts_with(prefix) ||
        !isSteamID64(std::string_view(*claimed).substr(prefix.size())))
        return AssertionProblem::foreignIdentity;

    const std::string* nonce = field(fields, "openid.response_nonce");
    const std::optional<core::Date> issued = nonce ? nonceTime(*nonce) : std::nullopt;
    if (!issued) return AssertionProblem::badNonce;
    // Positive for a nonce from the past. Ages from -60 to 300 seconds pass, both ends included;
    // 301 is stale.
    const double age = expected.now.timeIntervalSince(*issued);
    if (age > maxNonceAge || age < -maxNonceSkew) return AssertionProblem::staleNonce;
    // The ledger is only read here; the caller must record the nonce once the check passes, or a
    // replay would go unnoticed.
    if (seen.contains(expected.endpoint, *nonce)) return AssertionProblem::replayedNonce;

    if (!signsWhatMustBeSigned(fields)) return AssertionProblem::unsignedField;
    return std::nullopt;
}

std::string checkAuthenticationBody(const Fields& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        if (!name.starts_with("openid.")) continue;
        if (!body.empty()) body += '&';
        // Values other than the mode go back as received, since a changed signed field would no
        // longer match the signature.
        body += core::percentEncodeQueryComponent(name) + "=" +
                core::percentEncodeQueryComponent(name == "openid.mode" ? "check_authentication" : value);
    }
    return body;
}

bool confirmsAssertion(std::string_view replyBody) {
    bool confirmed = false;
    for (std::size_t start = 0; start < replyBody.size();) {
        const std::size_t end = std::min(replyBody.find('\n', start), replyBody.size());
        std::string_view line = replyBody.substr(start, end - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.starts_with("is_valid:")) {
            // One contradicting line settles it, even after a true one. The comparison is exact,
            // so "is_valid: true" with a space is refused.
            if (line != "is_valid:true") return false;
            confirmed = true;
        }
        start = end + 1;
    }
    return confirmed;
}

} // namespace SteamOpenID
