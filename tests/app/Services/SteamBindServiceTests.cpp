/*
 * Runs the Steam sign-in from start to outcome against a simulated browser and provider. A test
 * sets a configuration, starts the sign-in, lets the browser deliver a callback to the return
 * address, and then inspects the collected outcomes. An outcome can arrive before the start call
 * returns, after a cancel, or only once the provider has been asked to confirm the assertion, so
 * the tests differ in how they wait. The configuration override is static and must be taken back
 * after each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Services/SteamBindService.h"
#include "platform/ui/controllers/ViewController.h"
#include "support/AppScreenTest.h"
#include "support/MockBackend.h"
#include "support/SteamOpenIDBrowser.h"

namespace {

using testsupport::SteamOpenIDBrowser;

class SteamBindServiceTest : public testsupport::AppScreenTest {
protected:
    void SetUp() override {
        AppScreenTest::SetUp();
        harness->setRoot(screen);
        // Must come before configure(), which takes the endpoint and the back end's origin from
        // the browser.
        browser = std::make_unique<SteamOpenIDBrowser>(*harness);
        configure();
    }
    void TearDown() override {
        // The override outlives the fixture, so it is removed here to keep it from reaching later
        // tests. The browser was built on the harness and is therefore released before the base
        // class tears down.
        SteamBindService::setConfigurationOverride(std::nullopt);
        browser.reset();
        AppScreenTest::TearDown();
    }

    // Each argument left out falls back to a working value, so a test names only the part it wants
    // to change.
    void configure(std::optional<std::string> returnURL = std::nullopt, std::string key = "SAMPLEKEY",
                   std::optional<std::string> endpoint = std::nullopt) {
        SteamBindService::setConfigurationOverride(
            SteamSignInConfiguration{returnURL.value_or(SteamOpenIDBrowser::freeReturnURL()), std::move(key),
                                     endpoint.value_or(browser->endpoint()), browser->backend().origin()});
    }
    void start() {
        // Outcomes are appended in the order in which sign-ins end, so an index stands for a
        // finished sign-in, not for the order of starting.
        SteamBindService::shared().startOAuth(
            *screen, [this](SteamBindService::Outcome outcome) { outcomes.push_back(std::move(outcome)); });
    }
    // True as soon as one outcome exists. A test that starts a second sign-in must clear the list
    // first or wait for a larger count.
    bool finished() {
        return harness->waitUntil([&] { return !outcomes.empty(); });
    }
    // Gives nothing when there is no such outcome, when it succeeded, or when its error is of
    // another type, so comparing with an expected kind fails in each of these cases.
    std::optional<SteamBindError::Kind> failureKind(std::size_t index = 0) const {
        if (index >= outcomes.size() || outcomes[index]) return std::nullopt;
        const auto* ours = std::get_if<SteamBindError>(&outcomes[index].error());
        return ours ? std::optional(ours->kind) : std::nullopt;
    }

    std::shared_ptr<ui::ViewController> screen = std::make_shared<ui::ViewController>();
    std::unique_ptr<SteamOpenIDBrowser> browser;
    std::vector<SteamBindService::Outcome> outcomes;
};

TEST_F(SteamBindServiceTest, ConfigurationFailuresComeAtOnceAndOpenNothing) {
    // The address without a path, to which the cases add their own.
    const std::string port = SteamOpenIDBrowser::freeReturnURL("");
    struct Case {
        const char* name;
        std::string returnURL;
        std::string key;
        std::string endpoint;
        SteamBindError::Kind failure;
    };
    const Case cases[] = {
        {"placeholder key", port + "/cb", "REPLACE_WITH_YOUR_STEAM_API_KEY", browser->endpoint(),
         SteamBindError::Kind::notConfigured},
        {"YOUR_ in the key", port + "/cb", "MY_YOUR_KEY", browser->endpoint(), SteamBindError::Kind::notConfigured},
        {"no key", port + "/cb", "", browser->endpoint(), SteamBindError::Kind::notConfigured},
        {"no return URL", "", "K", browser->endpoint(), SteamBindError::Kind::notConfigured},
        {"custom scheme", "quenvaro://steam/callback", "K", browser->endpoint(), SteamBindError::Kind::invalidRedirect},
        {"no scheme", "127.0.0.1/steam/callback", "K", browser->endpoint(), SteamBindError::Kind::invalidRedirect},
        {"does not parse", "http://127.0.0.1:1/a b", "K", browser->endpoint(), SteamBindError::Kind::invalidRedirect},
        {"endpoint that is no URL", port + "/cb", "K", "steam login", SteamBindError::Kind::invalidAuthorizeURL},
        {"return URL off this machine", "https://quenvaro.example/steam/callback", "K", browser->endpoint(),
         SteamBindError::Kind::cannotOpenSafari},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        outcomes.clear();
        configure(c.returnURL, c.key, c.endpoint);
        start();
        // Nothing has advanced the harness yet, so the outcome must have been reported
        // synchronously.
        ASSERT_EQ(outcomes.size(), 1u) << "reported before startOAuth returns";
        EXPECT_EQ(failureKind(), c.failure);
        // Gives anything deferred a chance to appear before the checks that no page and no sheet
        // was opened.
        harness->advance(1);
        EXPECT_TRUE(harness->openedURLs().empty());
        EXPECT_EQ(screen->presentedViewController(), nullptr);
    }
}

TEST_F(SteamBindServiceTest, RequestNamesTheWholeReturnURLAndAStateOfItsOwn) {
    // The address already has a query, so the state has to be joined to it with "&" and not with a
    // second "?".
    const std::string returnURL = SteamOpenIDBrowser::freeReturnURL("/steam/callback") + "?app=orv";
    configure("HTTP" + returnURL.substr(4));
    start();
    harness->advance(ui::ViewController::transitionDuration);
    ASSERT_EQ(harness->openedURLs().size(), 1u) << "a return URL whose scheme is in capitals passes";
    EXPECT_TRUE(harness->openedURLs()[0].starts_with(browser->endpoint() + "?openid.ns="));
    const auto request = browser->request();
    EXPECT_EQ(request.at("openid.realm"), "HTTP" + returnURL.substr(4));
    const std::string& returnTo = request.at("openid.return_to");
    EXPECT_TRUE(returnTo.starts_with("HTTP" + returnURL.substr(4) + "&state=")) << returnTo;
    // "&state=" takes 7 characters, so exceeding the length by more than 20 needs a state of at
    // least 14.
    EXPECT_GT(returnTo.size(), returnURL.size() + 20) << "a state no other page can guess";
    EXPECT_NE(harness->findById("webAuthentication.waitSheet"), nullptr);

    ASSERT_TRUE(harness->tap("取消"));
    // The outcome is looked at only once the sheet has had the time of its closing transition.
    harness->advance(ui::ViewController::transitionDuration);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(failureKind(), SteamBindError::Kind::userCanceled);
    EXPECT_EQ(localizedDescription(outcomes[0].error()), "已取消 Steam 授权");
}

TEST_F(SteamBindServiceTest, AConfirmedAssertionGivesTheSteamIdAndTheCallback) {
    start();
    // The leading zero shows that the id is handled as text; a trip through a number would lose
    // it.
    const auto fields = browser->assertion("07656119800000001");
    EXPECT_EQ(browser->deliver(fields), 200);
    // The browser has its 200 already, but the provider still has to confirm the assertion before
    // an outcome exists.
    ASSERT_TRUE(finished());
    ASSERT_TRUE(outcomes[0].has_value()) << localizedDescription(outcomes[0].error());
    EXPECT_EQ(outcomes[0]->steam64Id, "07656119800000001");
    EXPECT_EQ(outcomes[0]->claimedURL.path(), "/steam/callback");
    // The signature must stay percent-encoded, here and in the check's body below. A bare "+" in
    // form-encoded data would be read as a space and change the value.
    EXPECT_NE(outcomes[0]->claimedURL.query()->find("openid.sig=W0mDxpz0Y%2BZkO%2F2cWt7vAS3%2Bmzg%3D"),
              std::string::npos);

    const auto checks = browser->backend().requests("POST", SteamOpenIDBrowser::providerPath);
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_NE(checks[0].body.find("openid.mode=check_authentication"), std::string::npos);
    EXPECT_NE(checks[0].body.find("openid.sig=W0mDxpz0Y%2BZkO%2F2cWt7vAS3%2Bmzg%3D"), std::string::npos);
    // The mode must be replaced and not added to: the callback's own value may not travel along
    // with check_authentication.
    EXPECT_EQ(checks[0].body.find("id_res"), std::string::npos);
}

TEST_F(SteamBindServiceTest, AForgedOrReplayedCallbackIsRefusedAndTheRealOneStillCounts) {
    start();
    auto fields = browser->assertion("76561198000000001");
    const std::string returnTo = fields.at("openid.return_to");
    // Cuts off the query and the state with it, leaving an address that reaches the listener but
    // cannot prove which sign-in it belongs to.
    const std::string bare = returnTo.substr(0, returnTo.find('?'));
    EXPECT_EQ(browser->deliver(fields, bare), 400) << "without the state";
    EXPECT_EQ(browser->deliver(fields, bare + "?state=00000000-0000-4000-8000-000000000000"), 400) << "a guessed state";
    // A refused callback must not end the sign-in, or a stray request could cancel it; the genuine
    // callback below still has to succeed.
    harness->advance(1);
    EXPECT_TRUE(outcomes.empty()) << "the sign-in goes on waiting";

    EXPECT_EQ(browser->deliver(fields), 200);
    ASSERT_TRUE(finished());
    ASSERT_TRUE(outcomes[0].has_value());

    SCOPED_TRACE("the same answer replayed into a new sign-in");
    outcomes.clear();
    start();
    // With the new sign-in's return address in place, the callback gets past the state check and
    // is answered with 200. The rest is as in the first answer, so verification has to notice the
    // reuse.
    fields["openid.return_to"] = browser->request().at("openid.return_to");
    EXPECT_EQ(browser->deliver(fields), 200);
    ASSERT_TRUE(finished());
    EXPECT_EQ(failureKind(), SteamBindError::Kind::verificationFailed);
    // The single request is the one from the first sign-in, since the list was not cleared in
    // between.
    EXPECT_EQ(browser->backend().requests("POST", SteamOpenIDBrowser::providerPath).size(), 1u)
        << "refused before the provider is asked";
}

TEST_F(SteamBindServiceTest, EveryVerificationFailureReadsTheSame) {
    struct Case {
        const char* name;
        std::string key;
        std::optional<std::string> value;
        // The defaults describe a willing, reachable provider, so most rows give only the field
        // they spoil.
        bool providerConfirms = true;
        bool providerReachable = true;
    };
    // The first seven rows each replace one field of a good assertion. The last two have an empty
    // key, which leaves the fields alone and varies the provider instead.
    const Case cases[] = {
        {"wrong mode", "openid.mode", "cancel"},
        {"another op_endpoint", "openid.op_endpoint", "https://steamcommunity.example/openid/login"},
        {"return_to of another address", "openid.return_to", "http://127.0.0.1:1/steam/callback"},
        {"claimed_id not identity", "openid.identity", "http://127.0.0.1:1/openid/id/2"},
        {"claimed_id on another host", "openid.claimed_id", "https://evil.example/openid/id/76561198000000001"},
        {"stale nonce", "openid.response_nonce", "2020-01-01T00:00:00Zold"},
        {"a field not signed", "openid.signed", "op_endpoint,claimed_id,identity,response_nonce,assoc_handle"},
        {"is_valid:false", "", std::nullopt, false},
        {"provider unreachable", "", std::nullopt, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        outcomes.clear();
        browser->backend().clearRequests();
        SteamOpenIDBrowser provider(*harness, c.providerConfirms);
        configure(std::nullopt, "K",
                  c.providerReachable ? browser->endpoint() : SteamOpenIDBrowser::freeReturnURL("/openid/login"));
        start();
        auto fields = browser->assertion("76561198000000001");
        if (!c.key.empty()) fields[c.key] = *c.value;
        // The browser gets a 200 although verification fails; the failure reaches the app only
        // through the outcome.
        EXPECT_EQ(browser->deliver(fields), 200);
        ASSERT_TRUE(finished());
        EXPECT_EQ(failureKind(), SteamBindError::Kind::verificationFailed);
        // One shared message means that the text does not give away which of the checks failed.
        EXPECT_EQ(localizedDescription(outcomes[0].error()), "Steam 授权校验失败,请重试");
    }
}

TEST_F(SteamBindServiceTest, ASecondStartCancelsTheFirstWithoutLosingItself) {
    start();
    // Lets the first sign-in get as far as opening its page, so that the second start interrupts
    // one that is really under way.
    harness->advance(ui::ViewController::transitionDuration);
    start();
    harness->advance(ui::ViewController::transitionDuration);
    // Only the first sign-in may have ended by now; the second must not be caught up in its
    // cancellation.
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(failureKind(), SteamBindError::Kind::userCanceled) << "the first sign-in ends";
    EXPECT_EQ(harness->openedURLs().size(), 2u);

    EXPECT_EQ(browser->deliver(browser->assertion("76561198000000009")), 200);
    // finished() would return at once here because of the cancelled outcome, so the wait is for
    // the second one.
    ASSERT_TRUE(harness->waitUntil([&] { return outcomes.size() == 2; }));
    ASSERT_TRUE(outcomes[1].has_value()) << "the newer sign-in still runs after the older one ended";
    EXPECT_EQ(outcomes[1]->steam64Id, "76561198000000009");
}

} // namespace
