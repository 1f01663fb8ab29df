#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Services/Network/Result.h"
#include "support/ManualClockTest.h"
#include "support/SampleBackend.h"
#include "support/TempHome.h"

namespace testsupport {

// A fixture for running the API client against the sample back end: a private ORV_HOME, a fresh
// back end process (its own state) the client is pointed at, and the manual clock.
class SampleBackendTest : public ManualClockTest {
protected:
    static constexpr const char* samplePhone = SampleBackend::samplePhone;
    static constexpr const char* samplePassword = SampleBackend::samplePassword;

    void SetUp() override;
    void TearDown() override;
    // The back end's command-line options; going live is answered with an RTMP address on loopback
    // (nothing listens there unless a test starts an RTMP server).
    virtual std::vector<std::string> backendArguments() const { return {"--rtmp", "rtmp://127.0.0.1:1935/live"}; }

    SampleBackend& backend() { return *backend_; }
    // Signs in with the sample account and stores the session as the sign-in screen does.
    void signInAsSample();
    // What the browser brings back from the provider stand-in's "以示例账号登录" for a sign-in that
    // returns to `returnTo` (the app's own return address unless a test says otherwise): the
    // callback's query, with the provider's signed answer for the sample Steam account.
    std::string sampleSteamAssertion(const std::string& returnTo = "http://127.0.0.1:38917/steam/callback?state=S-1");

    // Runs the operation and waits (bounded, real time for loopback) until its completion ran.
    template <class T>
    std::optional<Result<T>> call(const std::function<void(Completion<T>)>& operation, double timeoutSeconds = 10.0) {
        auto result = std::make_shared<std::optional<Result<T>>>();
        operation([result](Result<T> value) { *result = std::move(value); });
        waitUntil([result] { return result->has_value(); }, timeoutSeconds);
        return *result;
    }

    // The value of a call that must succeed; fails the test (and returns nullopt) otherwise.
    template <class T>
    std::optional<T> value(const std::function<void(Completion<T>)>& operation) {
        std::optional<Result<T>> result = call<T>(operation);
        if (!result) return std::nullopt;
        if (!*result) {
            ADD_FAILURE() << "the call failed: " << result->error().errorDescription();
            return std::nullopt;
        }
        return std::move(**result);
    }

    bool waitUntil(const std::function<bool()>& done, double timeoutSeconds = 10.0);

private:
    std::unique_ptr<TempHome> home_;
    std::unique_ptr<SampleBackend> backend_;
};

} // namespace testsupport
