#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Services/SteamBindError.h"
#include "Services/SteamOpenID.h"
#include "platform/core/URL.h"
#include "platform/services/WebAuthenticationSession.h"

namespace core {
class URLSessionDataTask;
}

namespace ui {
class ViewController;
class Window;
} // namespace ui

// Where the Steam sign-in goes and what it may use: the app's return URL, the Web API key, the
// OpenID provider endpoint and the Web API's scheme and host.
struct SteamSignInConfiguration {
    std::string returnURL;
    std::string apiKey;
    std::string providerEndpoint;
    std::string webAPIBase;

    // From the bundle (AppConstants::Steam).
    static SteamSignInConfiguration fromBundle();
};

// The Steam sign-in that names the Steam account to bind: the provider's login page in the web
// authentication session, back on the loopback return address, the SteamID64 read from the answer,
// and the answer checked as an OpenID 2.0 positive assertion and confirmed by the provider
// (check_authentication) before it counts. Sends nothing to our back end and stores nothing but
// the response nonces it has seen. Main thread only; completions run on the main queue.
class SteamBindService final : public services::WebAuthenticationPresentationContextProviding,
                               public std::enable_shared_from_this<SteamBindService> {
public:
    struct SignIn {
        // Decimal digits, leading zeros kept.
        std::string steam64Id;
        // The callback exactly as the browser sent it (its query is the provider's whole answer).
        core::URL claimedURL;
    };
    using Outcome = std::expected<SignIn, SteamSignInError>;
    using Completion = std::function<void(Outcome outcome)>;

    // Seconds the provider has to confirm an assertion, and the most its answer may hold.
    static constexpr double verificationTimeout = 15;
    static constexpr std::size_t maxVerificationReplyBytes = 64 * 1024;

    static SteamBindService& shared();

    // The configuration in force: the bundle's unless overridden.
    static SteamSignInConfiguration configuration();
    // Replaces the bundle's configuration (tests: loopback stand-ins); nullopt restores it.
    static void setConfigurationOverride(std::optional<SteamSignInConfiguration> configuration);

    // Starts a sign-in over `from` and returns at once; `completion` runs once with the outcome.
    // Configuration failures and a sheet that cannot start are reported before this returns. A
    // sign-in still running is cancelled first (its caller hears userCanceled).
    void startOAuth(ui::ViewController& from, Completion completion);

    ui::Window* presentationAnchor(const services::WebAuthenticationSession& session) override;

    SteamBindService(const SteamBindService&) = delete;
    SteamBindService& operator=(const SteamBindService&) = delete;
    ~SteamBindService() override;

private:
    SteamBindService();

    struct Attempt {
        std::uint64_t id = 0;
        SteamSignInConfiguration configuration;
        std::string returnTo;
    };
    void sessionEnded(const Attempt& attempt, services::WebAuthenticationSession::Result result,
                      const Completion& completion);
    void confirmWithProvider(const Attempt& attempt, const SteamOpenID::Fields& fields, SignIn signIn,
                             Completion completion);

    std::unique_ptr<services::WebAuthenticationSession> session;
    std::weak_ptr<ui::Window> anchor;
    std::uint64_t attempts = 0;
    SteamOpenID::NonceLedger seenNonces;
};
