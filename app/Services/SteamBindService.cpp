/*
 * Runs a Steam sign-in from the login page to a confirmed SteamID64. startOAuth checks the
 * configuration and opens the web session, sessionEnded reads and checks the callback, and
 * confirmWithProvider posts the answer back to the provider and reports. An Attempt is copied into
 * the session's handler, so the later steps judge the answer by the values the request was built
 * from, even if the configuration changes in between. The session, the window, the counter and the
 * seen nonces are shared between sign-ins without a lock.
 */
#include "Services/SteamBindService.h"

#include <string_view>

#include "Constants/AppConstants.h"
#include "platform/core/Date.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/URLSession.h"
#include "platform/core/UUID.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Window.h"

namespace {

std::optional<SteamSignInConfiguration>& configurationOverride() {
    static std::optional<SteamSignInConfiguration> value;
    return value;
}

// The scheme as the configuration writes it (the URL reader lower-cases it).
std::string schemeAsWritten(std::string_view url) { return std::string(url.substr(0, url.find(':'))); }

SteamBindError failure(SteamBindError::Kind kind) { return SteamBindError::of(kind); }

} // namespace

SteamSignInConfiguration SteamSignInConfiguration::fromBundle() {
    // Filled by position: the four members are all strings, so reordering them in the struct would
    // still compile and mix up the values.
    return {AppConstants::Steam::oauthRedirect(), AppConstants::Steam::apiKey(), AppConstants::Steam::authorizeBase(),
            AppConstants::Steam::webAPIBase()};
}

SteamBindService::SteamBindService() = default;
SteamBindService::~SteamBindService() = default;

SteamBindService& SteamBindService::shared() {
    // Owned by a shared_ptr because startOAuth calls weak_from_this(); the private constructor
    // rules out make_shared.
    static const std::shared_ptr<SteamBindService> instance(new SteamBindService());
    return *instance;
}

SteamSignInConfiguration SteamBindService::configuration() {
    return configurationOverride().value_or(SteamSignInConfiguration::fromBundle());
}

void SteamBindService::setConfigurationOverride(std::optional<SteamSignInConfiguration> configuration) {
    configurationOverride() = std::move(configuration);
}

void SteamBindService::startOAuth(ui::ViewController& from, Completion completion) {
    const auto fail = [&](SteamBindError::Kind kind) {
        if (completion) completion(std::unexpected(SteamSignInError(failure(kind))));
    };

    Attempt attempt;
    attempt.configuration = configuration();
    const SteamSignInConfiguration& config = attempt.configuration;
    if (!AppConstants::Steam::isConfigured(config.returnURL, config.apiKey))
        return fail(SteamBindError::Kind::notConfigured);
    const std::optional<core::URL> returnURL = core::URL::parse(config.returnURL);
    if (!returnURL || !returnURL->isAbsolute() || (returnURL->scheme() != "http" && returnURL->scheme() != "https"))
        return fail(SteamBindError::Kind::invalidRedirect);

    // The state makes the return address this sign-in's own: the catcher answers any other call 400.
    const std::string state = core::UUID::random().uuidString();
    // Kept as the exact text sent, because checkAssertion compares openid.return_to with it
    // character by character. The realm below is the return URL without the state.
    attempt.returnTo = SteamOpenID::returnAddress(config.returnURL, state);
    const std::optional<core::URL> request =
        SteamOpenID::authorizeURL(config.providerEndpoint, attempt.returnTo, config.returnURL);
    if (!request) return fail(SteamBindError::Kind::invalidAuthorizeURL);

    ui::Window* window = from.view()->window();
    // Weak, so a sign-in does not keep the window alive; without a window the anchor is empty and
    // presentationAnchor gives null.
    anchor = window ? std::static_pointer_cast<ui::Window>(window->shared_from_this()) : std::weak_ptr<ui::Window>();

    // One sign-in at a time: the one still running ends as cancelled, and its end cannot touch this one.
    if (session) session->cancel();
    // sessionEnded compares this number with the counter: when sign-in 1 ends after sign-in 2 has
    // begun, 1 differs from 2 and the new session is left in place.
    attempt.id = ++attempts;
    // The service owns the session and the session is given the handler, so a strong pointer here
    // could form a cycle. If the service is gone, the completion is not called.
    std::weak_ptr<SteamBindService> weakSelf = weak_from_this();
    session = std::make_unique<services::WebAuthenticationSession>(
        *request, schemeAsWritten(config.returnURL), *returnURL,
        [weakSelf, attempt, completion](services::WebAuthenticationSession::Result result) {
            if (auto self = weakSelf.lock()) self->sessionEnded(attempt, std::move(result), completion);
        });
    session->setPresentationContextProvider(weak_from_this());
    session->setPrefersEphemeralWebBrowserSession(false);
    session->setExpectedState(state);
    if (!session->start()) {
        session.reset();
        return fail(SteamBindError::Kind::cannotOpenSafari);
    }
}

ui::Window* SteamBindService::presentationAnchor(const services::WebAuthenticationSession&) {
    return anchor.lock().get();
}

void SteamBindService::sessionEnded(const Attempt& attempt, services::WebAuthenticationSession::Result result,
                                    const Completion& completion) {
    if (attempt.id == attempts) session.reset();
    const auto report = [&](Outcome outcome) {
        if (completion) completion(std::move(outcome));
    };
    if (!result) {
        // A code has meaning only within its domain, so both must match before the failure counts
        // as the user's cancel.
        if (result.error().domain == services::WebAuthenticationSessionError::errorDomain &&
            result.error().code == services::WebAuthenticationSessionError::canceledLogin)
            return report(std::unexpected(SteamSignInError(failure(SteamBindError::Kind::userCanceled))));
        return report(std::unexpected(SteamSignInError(result.error())));
    }
    const core::URL& callback = *result;
    // Read before the assertion check so that a missing or non-numeric ID gets its own error; the
    // digits count for nothing until the later checks pass.
    std::expected<std::string, SteamBindError> steam64Id = SteamOpenID::extractSteamID(callback);
    if (!steam64Id) return report(std::unexpected(SteamSignInError(steam64Id.error())));

    const std::optional<SteamOpenID::Fields> fields = SteamOpenID::fields(callback);
    const core::Date now = core::Date::now();
    const SteamOpenID::AssertionExpectations expected{attempt.configuration.providerEndpoint, attempt.returnTo,
                                                      callback, now};
    if (!fields || SteamOpenID::checkAssertion(*fields, expected, seenNonces))
        return report(std::unexpected(SteamSignInError(failure(SteamBindError::Kind::verificationFailed))));
    // Passing checkAssertion proves that the nonce is present and its time parses, so at() and the
    // dereference below find a value.
    const std::string& nonce = fields->at("openid.response_nonce");
    // Recorded before the provider is asked: the same answer is refused a second time even if the
    // confirmation fails, and a retry needs a new sign-in.
    seenNonces.record(expected.endpoint, nonce, *SteamOpenID::nonceTime(nonce), now);
    confirmWithProvider(attempt, *fields, SignIn{std::move(*steam64Id), callback}, completion);
}

void SteamBindService::confirmWithProvider(const Attempt& attempt, const SteamOpenID::Fields& fields, SignIn signIn,
                                           Completion completion) {
    // authorizeURL already parsed this same text in startOAuth, so the dereference below finds a
    // value.
    const std::optional<core::URL> endpoint = core::URL::parse(attempt.configuration.providerEndpoint);
    core::URLRequest request(*endpoint, verificationTimeout);
    request.httpMethod = "POST";
    request.setValue("application/x-www-form-urlencoded", "Content-Type");
    request.httpBody = SteamOpenID::checkAuthenticationBody(fields);
    // The confirmation has to come from the configured endpoint itself, not from an address it
    // redirects to.
    request.redirectPolicy = core::RedirectPolicy::none;
    request.resourceTimeoutInterval = verificationTimeout;
    request.maxResponseBytes = maxVerificationReplyBytes;
    auto task = core::URLSession::shared().dataTask(
        std::move(request), [signIn = std::move(signIn), completion = std::move(completion)](
                                std::optional<std::string> data, std::optional<core::HTTPURLResponse> response,
                                std::optional<core::URLError>) mutable {
            const bool confirmed =
                data && response && response->statusCode == 200 && SteamOpenID::confirmsAssertion(*data);
            // Completions are promised on the main queue. The service is not captured, so the
            // outcome is delivered even if the service is gone.
            core::DispatchQueue::main().async([confirmed, signIn = std::move(signIn),
                                               completion = std::move(completion)] {
                if (!completion) return;
                if (confirmed) completion(signIn);
                else completion(std::unexpected(SteamSignInError(failure(SteamBindError::Kind::verificationFailed))));
            });
        });
    task->resume();
}
