/*
 * Gives a test its own server process, points the client at it, and undoes both afterwards.
 * SetUp() starts the back end before it overrides the base URL, and TearDown() takes the override
 * back before the process goes, so the client is not left aimed at a stopped server. Client calls
 * are waited for by turning the main run loop in waitUntil(), which the call helpers and the
 * sign-in build on.
 */
#include "support/SampleBackendTest.h"

#include "Models/UserModels.h"
#include "Services/CacheService.h"
#include "Services/Endpoints/AccountEndpoints.h"
#include "Services/NetworkService.h"
#include "platform/core/URL.h"
#include "platform/core/URLSession.h"

namespace testsupport {

void SampleBackendTest::SetUp() {
    ManualClockTest::SetUp();
    home_ = std::make_unique<TempHome>();
    backend_ = std::make_unique<SampleBackend>(backendArguments());
    // A fatal failure leaves SetUp() here; GoogleTest then skips the test body but still runs
    // TearDown().
    ASSERT_TRUE(backend_->running()) << backend_->failure();
    NetworkService::setBaseURLOverride(backend_->baseURL());
    // The cached user is cleared on both sides of a test, so a session does not carry over to the
    // next.
    CacheService::shared().clearUser();
}

void SampleBackendTest::TearDown() {
    NetworkService::setBaseURLOverride(std::nullopt);
    CacheService::shared().clearUser();
    backend_.reset();
    home_.reset();
    ManualClockTest::TearDown();
}

void SampleBackendTest::signInAsSample() {
    std::optional<UserItem> user = value<UserItem>(
        [](Completion<UserItem> done) { NetworkService::login(samplePhone, samplePassword, std::move(done)); });
    ASSERT_TRUE(user && user->token && user->refreshToken) << "the sample account cannot sign in";
    CacheService::shared().setToken(*user->token);
    CacheService::shared().setRefreshToken(*user->refreshToken);
}

std::string SampleBackendTest::sampleSteamAssertion(const std::string& returnTo) {
    const core::URL login =
        core::URL::parse(backend().origin() + "/openid/login")
            ->settingQueryItems(std::vector<core::URLQueryItem>{{"openid.ns", "http://specs.openid.net/auth/2.0"},
                                                                {"openid.mode", "checkid_setup"},
                                                                {"openid.return_to", returnTo},
                                                                {"openid.realm", returnTo},
                                                                {"sample_login", "1"}});
    core::URLRequest request(login);
    // The signed answer is in the redirect's Location header, so the redirect must not be
    // followed.
    request.redirectPolicy = core::RedirectPolicy::none;
    // Unset means no answer yet; an empty string means an answer without a Location, or a failed
    // request. Both of those end the wait, and the check on the query then reports the problem.
    auto location = std::make_shared<std::optional<std::string>>();
    core::URLSession::shared()
        .dataTask(request,
                  [location](std::optional<std::string>, std::optional<core::HTTPURLResponse> response,
                             std::optional<core::URLError>) {
                      *location = response ? response->value("Location").value_or("") : "";
                  })
        ->resume();
    EXPECT_TRUE(waitUntil([location] { return location->has_value(); }));
    const std::optional<core::URL> callback = core::URL::parse(location->value_or(""));
    EXPECT_TRUE(callback && callback->query()) << location->value_or("");
    return callback && callback->query() ? *callback->query() : std::string();
}

bool SampleBackendTest::waitUntil(const std::function<bool()>& done, double timeoutSeconds) {
    const bool finished = core::RunLoop::main().runUntil(done, timeoutSeconds);
    // The failure is recorded without ending the test, so callers still have to handle a result
    // that did not come.
    EXPECT_TRUE(finished) << "the call did not complete within " << timeoutSeconds << " s";
    return finished;
}

} // namespace testsupport
