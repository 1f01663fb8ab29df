/*
 * Checks the app's side of a Steam OpenID 2.0 sign-in, from the request that opens the provider's
 * page to the reading of the provider's last word on the answer. A return address carrying a state
 * goes into the request; the assertion that comes back is compared with that address, the endpoint
 * and a fixed clock, and its fields are then turned into the body of a direct check. The fixture
 * supplies an assertion that passes, and the table tests alter it row by row, so that a row fails
 * for the reason it names. A ledger of nonces, created by the test, is what one check shares with
 * the next.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Services/SteamOpenID.h"
#include "platform/core/URL.h"

namespace {

using SteamOpenID::AssertionProblem;
using SteamOpenID::Fields;

// Uses EXPECT rather than ASSERT because gtest's fatal checks return without a value and so need a
// void function. On text that does not parse, the test is marked failed and goes on with an empty
// URL instead of dereferencing nullopt.
core::URL url(const std::string& text) {
    std::optional<core::URL> parsed = core::URL::parse(text);
    EXPECT_TRUE(parsed) << text;
    return parsed.value_or(core::URL());
}

TEST(SteamOpenIDTest, RequestCarriesTheSixItemsInOrder) {
    const std::string returnURL = "http://127.0.0.1:38917/steam/callback?from=me&x=a%20b";
    const std::string returnTo = SteamOpenID::returnAddress(returnURL, "S-1");
    // The state is joined according to how the address ends: `&` after an existing query, `?`
    // where there is none, and nothing extra after a bare trailing `?`. What was there stays byte
    // for byte, so `x=a%20b` is not encoded again, while the state itself is escaped: `S 1`
    // becomes `S%201`.
    EXPECT_EQ(returnTo, returnURL + "&state=S-1");
    EXPECT_EQ(SteamOpenID::returnAddress("http://127.0.0.1:1/cb", "S-1"), "http://127.0.0.1:1/cb?state=S-1");
    EXPECT_EQ(SteamOpenID::returnAddress("http://127.0.0.1:1/cb?", "S 1"), "http://127.0.0.1:1/cb?state=S%201");

    // The endpoint is given with a query of its own, `old=1`. The comparison below covers the
    // complete list in order, so that item has to be gone from the request and not merely followed
    // by the new ones.
    const std::optional<core::URL> request =
        SteamOpenID::authorizeURL("https://provider.example/openid/login?old=1", returnTo, returnURL);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->host(), "provider.example");
    EXPECT_EQ(request->path(), "/openid/login");
    const std::vector<core::URLQueryItem> expected = {
        {"openid.ns", "http://specs.openid.net/auth/2.0"},
        {"openid.mode", "checkid_setup"},
        {"openid.return_to", returnTo},
        {"openid.realm", returnURL},
        {"openid.identity", "http://specs.openid.net/auth/2.0/identifier_select"},
        {"openid.claimed_id", "http://specs.openid.net/auth/2.0/identifier_select"},
    };
    EXPECT_EQ(request->queryItems(), expected);
    EXPECT_FALSE(SteamOpenID::authorizeURL("not a url", returnTo, returnURL));
    // A path alone may parse as a relative address, but it names no host to send the user to, so
    // it gives nullopt just as unreadable text does.
    EXPECT_FALSE(SteamOpenID::authorizeURL("/openid/login", returnTo, returnURL));
}

TEST(SteamOpenIDTest, ReadsTheSteamIdFromTheClaimedId) {
    const std::string cb = "http://127.0.0.1:38917/steam/callback";
    struct Case {
        const char* name;
        std::string callback;
        std::optional<std::string> steamId;
        // Rows that leave this out expect "not found", and rows with a steamId don't read it.
        // `carried` is the text a parse failure has to quote, and it is looked at for that kind
        // alone.
        SteamBindError::Kind failure = SteamBindError::Kind::steamIDNotFound;
        std::string carried = {};
    };
    // The id is what follows the last slash of the decoded claimed_id: `x%2F11` decodes to `x/11`
    // and gives `11`. A missing or empty claimed_id is "not found"; one that is present but ends
    // in nothing, or in something with a letter, is "parse failed". Length is not judged here,
    // since `000765` passes with its zeros; the digit count is a matter for checkAssertion.
    const Case cases[] = {
        {"no query", cb, std::nullopt},
        {"no claimed_id", cb + "?openid.mode=id_res", std::nullopt},
        {"empty claimed_id", cb + "?openid.claimed_id=", std::nullopt},
        {"claimed_id without =", cb + "?openid.claimed_id&x=1", std::nullopt},
        {"trailing slash", cb + "?openid.claimed_id=https%3A%2F%2Fp.example%2Fopenid%2Fid%2F", std::nullopt,
         SteamBindError::Kind::steamIDParseFailed, "https://p.example/openid/id/"},
        {"a letter", cb + "?openid.claimed_id=https%3A%2F%2Fp.example%2Fopenid%2Fid%2F7656a", std::nullopt,
         SteamBindError::Kind::steamIDParseFailed, "https://p.example/openid/id/7656a"},
        {"leading zeros kept", cb + "?openid.claimed_id=https%3A%2F%2Fp.example%2Fopenid%2Fid%2F000765", "000765"},
        {"no slash at all", cb + "?openid.claimed_id=76561198000000001", "76561198000000001"},
        {"repeated name: the first counts", cb + "?openid.claimed_id=x%2F11&openid.claimed_id=x%2F22", "11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = SteamOpenID::extractSteamID(url(c.callback));
        if (c.steamId) {
            // The fatal form guards the dereference below. It also leaves the test at once, so
            // rows after a failing one are not run.
            ASSERT_TRUE(result.has_value());
            EXPECT_EQ(*result, *c.steamId);
        } else {
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error().kind, c.failure);
            if (c.failure == SteamBindError::Kind::steamIDParseFailed) {
                // The message quotes the decoded claimed_id, not the escaped form found in the
                // callback.
                EXPECT_EQ(result.error().errorDescription(), "SteamID 解析失败:" + c.carried);
            }
        }
    }
}

TEST(SteamOpenIDTest, ErrorTextsAreTheScreensOwn) {
    using Kind = SteamBindError::Kind;
    EXPECT_EQ(SteamBindError::of(Kind::userCanceled).errorDescription(), "已取消 Steam 授权");
    EXPECT_EQ(SteamBindError::of(Kind::verificationFailed).errorDescription(), "Steam 授权校验失败,请重试");
    EXPECT_EQ(SteamBindError::of(Kind::notConfigured).errorDescription(),
              "Steam 绑定未配置,请在 xcconfig 中填入 STEAM_OAUTH_REDIRECT 与 STEAM_API_KEY");
    // A browser-session error wrapped in a sign-in error has to show its own text unchanged. Both
    // sides are built from the same error, so the wording can change without touching this check.
    EXPECT_EQ(localizedDescription(SteamSignInError(services::WebAuthenticationSessionError::make(
                  services::WebAuthenticationSessionError::browserUnavailable))),
              services::WebAuthenticationSessionError::make(services::WebAuthenticationSessionError::browserUnavailable)
                  .localizedDescription());
}

// Holds one consistent sign-in: the endpoint it was sent to, the return address with its state,
// and the moment of checking. gtest builds the fixture anew for each test, and the constants keep
// the clock out of the results.
class SteamAssertionTest : public ::testing::Test {
protected:
    const std::string endpoint = "http://127.0.0.1:4100/openid/login";
    const std::string returnTo = "http://127.0.0.1:38917/steam/callback?state=S-1";
    // 2026-12-14T15:00:00Z
    const core::Date now{1'797'260'400.0};

    // Builds the assertion that passes, as a new copy on each call, so callers may change it
    // freely. Its parts depend on one another: op_endpoint and return_to repeat the fixture's
    // values, claimed_id equals identity and ends in 17 digits under the endpoint's host, and the
    // nonce is 30 seconds older than `now`. Change one of these and most rows of the table below
    // would report the wrong problem.
    Fields valid() const {
        return {
            {"openid.ns", "http://specs.openid.net/auth/2.0"},
            {"openid.mode", "id_res"},
            {"openid.op_endpoint", endpoint},
            {"openid.claimed_id", "http://127.0.0.1:4100/openid/id/76561198000000001"},
            {"openid.identity", "http://127.0.0.1:4100/openid/id/76561198000000001"},
            {"openid.return_to", returnTo},
            {"openid.response_nonce", "2026-12-14T14:59:30Zab12"},
            {"openid.assoc_handle", "1234567890"},
            {"openid.signed", "signed,op_endpoint,claimed_id,identity,return_to,response_nonce,assoc_handle"},
            {"openid.sig", "c2lnbmF0dXJl"},
        };
    }
    // An empty callback stands for the usual one: the return address with `openid.mode=id_res`
    // added. The provider appends its own items in this way, so a callback with more query items
    // than return_to still has to match.
    SteamOpenID::AssertionExpectations expectations(const std::string& callback = {}) const {
        return {endpoint, returnTo, url(callback.empty() ? returnTo + "&openid.mode=id_res" : callback), now};
    }
};

TEST_F(SteamAssertionTest, OnlyAPositiveAssertionMadeForThisSignInPasses) {
    SteamOpenID::NonceLedger seen;
    ASSERT_EQ(SteamOpenID::checkAssertion(valid(), expectations(), seen), std::nullopt);
    // Only the part up to `Z` is the time; `ab12` is the provider's unique tail. 14:59:30 against
    // 15:00:00 gives the 30 seconds.
    EXPECT_EQ(SteamOpenID::nonceTime("2026-12-14T14:59:30Zab12")->timeIntervalSince1970,
              now.timeIntervalSince1970 - 30);

    const std::string other = "http://127.0.0.1:38917";
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::optional<std::string>>> changes; // nullopt removes the field
        AssertionProblem problem;
        std::string callback = {};
    };
    const Case cases[] = {
        {"cancelled mode", {{"openid.mode", "cancel"}}, AssertionProblem::wrongMode},
        {"setup_needed", {{"openid.mode", "setup_needed"}}, AssertionProblem::wrongMode},
        {"OpenID 1.1", {{"openid.ns", std::nullopt}}, AssertionProblem::wrongNamespace},
        {"another op_endpoint",
         {{"openid.op_endpoint", "https://evil.example/openid/login"}},
         AssertionProblem::otherEndpoint},
        {"no op_endpoint", {{"openid.op_endpoint", std::nullopt}}, AssertionProblem::otherEndpoint},
        {"return_to of another sign-in",
         {{"openid.return_to", other + "/steam/callback?state=S-2"}},
         AssertionProblem::returnToMismatch},
        {"return_to without state",
         {{"openid.return_to", other + "/steam/callback"}},
         AssertionProblem::returnToMismatch},
        {"callback on another path", {}, AssertionProblem::returnToMismatch, other + "/other?state=S-1"},
        {"callback without the state", {}, AssertionProblem::returnToMismatch, other + "/steam/callback?x=1"},
        {"callback on another port",
         {},
         AssertionProblem::returnToMismatch,
         "http://127.0.0.1:38918/steam/callback?state=S-1"},
        {"claimed_id differs from identity",
         {{"openid.identity", "http://127.0.0.1:4100/openid/id/76561198000000002"}},
         AssertionProblem::identityMismatch},
        {"claimed_id on another host",
         {{"openid.claimed_id", "https://evil.example/openid/id/7656"},
          {"openid.identity", "https://evil.example/openid/id/7656"}},
         AssertionProblem::foreignIdentity},
        {"claimed_id on another path",
         {{"openid.claimed_id", "http://127.0.0.1:4100/id/7656"}, {"openid.identity", "http://127.0.0.1:4100/id/7656"}},
         AssertionProblem::foreignIdentity},
        {"claimed_id with Arabic-Indic digits",
         {{"openid.claimed_id", "http://127.0.0.1:4100/openid/id/\xD9\xA7"},
          {"openid.identity", "http://127.0.0.1:4100/openid/id/\xD9\xA7"}},
         AssertionProblem::foreignIdentity},
        {"claimed_id of one digit",
         {{"openid.claimed_id", "http://127.0.0.1:4100/openid/id/1"},
          {"openid.identity", "http://127.0.0.1:4100/openid/id/1"}},
         AssertionProblem::foreignIdentity},
        {"claimed_id of 16 digits",
         {{"openid.claimed_id", "http://127.0.0.1:4100/openid/id/7656119800000000"},
          {"openid.identity", "http://127.0.0.1:4100/openid/id/7656119800000000"}},
         AssertionProblem::foreignIdentity},
        {"claimed_id of 18 digits",
         {{"openid.claimed_id", "http://127.0.0.1:4100/openid/id/765611980000000011"},
          {"openid.identity", "http://127.0.0.1:4100/openid/id/765611980000000011"}},
         AssertionProblem::foreignIdentity},
        {"claimed_id of 5,000 digits",
         {{"openid.claimed_id", "http://127.0.0.1:4100/openid/id/" + std::string(5000, '7')},
          {"openid.identity", "http://127.0.0.1:4100/openid/id/" + std::string(5000, '7')}},
         AssertionProblem::foreignIdentity},
        {"claimed_id on the host as a prefix",
         {{"openid.claimed_id", "http://127.0.0.1:41000/openid/id/7656"},
          {"openid.identity", "http://127.0.0.1:41000/openid/id/7656"}},
         AssertionProblem::foreignIdentity},
        {"no nonce", {{"openid.response_nonce", std::nullopt}}, AssertionProblem::badNonce},
        {"nonce without a time", {{"openid.response_nonce", "abcdefghijklmnopqrstuvwxyz"}}, AssertionProblem::badNonce},
        {"nonce with a space", {{"openid.response_nonce", "2026-12-14T14:59:30Z a"}}, AssertionProblem::badNonce},
        {"stale nonce", {{"openid.response_nonce", "2026-12-14T14:54:59Zx"}}, AssertionProblem::staleNonce},
        {"nonce from the future", {{"openid.response_nonce", "2026-12-14T15:01:01Zx"}}, AssertionProblem::staleNonce},
        {"return_to not signed",
         {{"openid.signed", "signed,op_endpoint,claimed_id,identity,response_nonce,assoc_handle"}},
         AssertionProblem::unsignedField},
        {"claimed_id not signed",
         {{"openid.signed", "op_endpoint,identity,return_to,response_nonce,assoc_handle"}},
         AssertionProblem::unsignedField},
        {"a near name is not the name",
         {{"openid.signed", "op_endpoint,claimed_id,identity,return_to,response_nonce,assoc_handles"}},
         AssertionProblem::unsignedField},
        {"no assoc_handle", {{"openid.assoc_handle", std::nullopt}}, AssertionProblem::unsignedField},
        {"no signature", {{"openid.sig", std::nullopt}}, AssertionProblem::unsignedField},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from the passing assertion again, so that no row inherits the changes of the one
        // before.
        Fields fields = valid();
        for (const auto& [name, value] : c.changes) {
            if (value) fields[name] = *value;
            else fields.erase(name);
        }
        // The ledger is the one used by the passing check above, and many rows carry that same
        // nonce. Each still has to report its own problem and not a replay.
        EXPECT_EQ(SteamOpenID::checkAssertion(fields, expectations(c.callback), seen), c.problem);
    }
}

TEST_F(SteamAssertionTest, ANonceCountsOncePerProvider) {
    SteamOpenID::NonceLedger seen;
    const Fields fields = valid();
    // Puts the nonce in the ledger directly, under the endpoint that issued it, so the otherwise
    // valid assertion can fail for nothing but the replay.
    seen.record(endpoint, fields.at("openid.response_nonce"),
                *SteamOpenID::nonceTime(fields.at("openid.response_nonce")), now);
    EXPECT_EQ(SteamOpenID::checkAssertion(fields, expectations(), seen), AssertionProblem::replayedNonce);
    EXPECT_TRUE(seen.contains(endpoint, fields.at("openid.response_nonce")));
    // The key is the provider together with the nonce, since two providers may issue the same text
    // independently.
    EXPECT_FALSE(seen.contains("https://other.example/openid/login", fields.at("openid.response_nonce")));

    // The second nonce is recorded with a clock 20 minutes on. By then the first, from 14:59:30,
    // is 20 and a half minutes old and would be refused as stale anyway, so dropping it loses no
    // protection and keeps the ledger from growing: one entry is left of two.
    seen.record(endpoint, "2026-12-14T15:20:00Zlater", *SteamOpenID::nonceTime("2026-12-14T15:20:00Zlater"),
                now.addingTimeInterval(20 * 60));
    EXPECT_EQ(seen.size(), 1u) << "nonces too old to pass again are forgotten";
}

TEST(SteamOpenIDTest, DirectVerificationSendsEveryFieldAndTrustsOnlyIsValidTrue) {
    const Fields fields = {{"openid.mode", "id_res"},
                           {"openid.sig", "a+b/c="},
                           {"openid.return_to", "http://127.0.0.1:1/cb?state=S&x=1"},
                           {"state", "S"}};
    // The mode is replaced by `check_authentication`, the other openid fields go back with their
    // values, and the app's own `state` is left out. The items come in order of name, return_to
    // before sig. Escaping matters most for the signature: a bare `+` in a form body is read as a
    // space, so `a+b/c=` has to travel as `a%2Bb%2Fc%3D`.
    EXPECT_EQ(SteamOpenID::checkAuthenticationBody(fields),
              "openid.mode=check_authentication&openid.return_to=http%3A%2F%2F127.0.0.1%3A1%2Fcb%3Fstate%3DS%26x%3D1"
              "&openid.sig=a%2Bb%2Fc%3D");

    struct Case {
        const char* reply;
        bool confirms;
    };
    // The reply is read as lines of `key:value`, ended by LF, CRLF or the end of the text. The
    // value must be exactly `true`, so capitals or a space after the colon refuse it. A reply that
    // says both true and false is refused, as are an empty one and a page that merely contains the
    // words.
    const Case cases[] = {
        {"ns:http://specs.openid.net/auth/2.0\nis_valid:true\n", true},
        {"ns:http://specs.openid.net/auth/2.0\r\nis_valid:true\r\n", true},
        {"is_valid:true", true},
        {"ns:http://specs.openid.net/auth/2.0\nis_valid:false\n", false},
        {"is_valid:true\nis_valid:false\n", false},
        {"is_valid:TRUE\n", false},
        {"is_valid: true\n", false},
        {"<html>is_valid:true</html>", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(SteamOpenID::confirmsAssertion(c.reply), c.confirms) << c.reply;
}

} // namespace
