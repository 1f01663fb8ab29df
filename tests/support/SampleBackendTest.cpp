#include "support/SampleBackendTest.h"

#include "Models/UserModels.h"
#include "Services/CacheService.h"
#include "Services/Endpoints/AccountEndpoints.h"
#include "Services/NetworkService.h"

namespace testsupport {

void SampleBackendTest::SetUp()
{
    ManualClockTest::SetUp();
    home_ = std::make_unique<TempHome>();
    backend_ = std::make_unique<SampleBackend>(backendArguments());
    ASSERT_TRUE(backend_->running()) << backend_->failure();
    NetworkService::setBaseURLOverride(backend_->baseURL());
    CacheService::shared().clearUser();
}

void SampleBackendTest::TearDown()
{
    NetworkService::setBaseURLOverride(std::nullopt);
    CacheService::shared().clearUser();
    backend_.reset();
    home_.reset();
    ManualClockTest::TearDown();
}

void SampleBackendTest::signInAsSample()
{
    std::optional<UserItem> user = value<UserItem>(
        [](Completion<UserItem> done) { NetworkService::login(samplePhone, samplePassword, std::move(done)); });
    ASSERT_TRUE(user && user->token && user->refreshToken) << "the sample account cannot sign in";
    CacheService::shared().setToken(*user->token);
    CacheService::shared().setRefreshToken(*user->refreshToken);
}

bool SampleBackendTest::waitUntil(const std::function<bool()>& done, double timeoutSeconds)
{
    const bool finished = core::RunLoop::main().runUntil(done, timeoutSeconds);
    EXPECT_TRUE(finished) << "the call did not complete within " << timeoutSeconds << " s";
    return finished;
}

} // namespace testsupport
