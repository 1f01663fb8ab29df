#include "Services/NetworkService.h"

#include <mutex>
#include <utility>

#include "Constants/AppConstants.h"
#include "Services/CacheService.h"
#include "Services/Network/ReplyReader.h"
#include "Services/Network/RequestBuilder.h"
#include "Services/Network/RetryPolicy.h"
#include "Services/Network/TokenRenewal.h"
#include "Services/Network/Transport.h"
#include "platform/core/DispatchQueue.h"

namespace NetworkService {

namespace {

std::mutex baseURLMutex;
std::optional<std::string> baseURLOverride;

enum class Carrier { plain, paged, simple };

// One carrier call from its start until its completion runs. Answers are read on the transport's
// delivery queue; only the result goes to the main queue.
//
// A call belongs to the session it was begun under: once that session has ended (a sign-out,
// another sign-in), its answer is no one's. It is not renewed, not sent again, and its caller hears
// sessionEnded in place of whatever it brought; the one exception is the unauthorized of a renewal
// the back end refused, which ended the session itself.
struct Call : std::enable_shared_from_this<Call> {
    Carrier carrier = Carrier::plain;
    std::string method;
    detail::PayloadSink sink;
    Completion<bool> simpleCompletion;
    CacheService::SessionGeneration session = 0;
    // The call has had its one renewal (or resend with a token renewed meanwhile).
    bool renewed = false;

    bool sessionInHand() const { return CacheService::shared().sessionGeneration() == session; }

    // The result reaches the caller on the main queue. `whateverTheSession`: the call's own renewal
    // ended its session, and the caller hears it as it is.
    void deliver(std::optional<NetworkError> error, bool whateverTheSession = false) {
        Transport::toMain([self = shared_from_this(), error = std::move(error), whateverTheSession]() mutable {
            if (!whateverTheSession && !self->sessionInHand()) error = NetworkError::sessionEnded();
            self->deliverHere(std::move(error));
        });
    }

    // The caller's completion is let go of once it has run: what it holds (a view model) must not
    // live on in the transport's last reference to this call, released later on another thread.
    void deliverHere(std::optional<NetworkError> error) {
        if (carrier != Carrier::simple) {
            const auto done = std::exchange(sink, {}).deliver;
            if (done) done(std::move(error));
            return;
        }
        if (const Completion<bool> done = std::exchange(simpleCompletion, {})) {
            if (error) done(std::unexpected(std::move(*error)));
            else done(true);
        }
    }
};

void executeRequest(std::shared_ptr<Call> call, core::URLRequest request, int retriesRemaining);

void sendAgainLater(std::shared_ptr<Call> call, core::URLRequest request, int retriesRemaining) {
    const double delay = RetryPolicy::calculateRetryDelay(maxRetries - retriesRemaining);
    core::DispatchQueue::global().asyncAfter(
        delay, [call = std::move(call), request = std::move(request), retriesRemaining]() mutable {
            if (!call->sessionInHand()) call->deliver(NetworkError::sessionEnded());
            else executeRequest(std::move(call), std::move(request), retriesRemaining - 1);
        });
}

// A 401: resend once with a renewed token (one renewal of the call's session shared by every road).
void renewAndResend(std::shared_ptr<Call> call, core::URLRequest request) {
    call->renewed = true;
    const std::optional<std::string> sent = RequestBuilder::bearerToken(request);
    TokenRenewal::shared().renewForRoad(
        call->session, sent,
        [call, request](std::string token) mutable {
            if (!call->sessionInHand()) {
                call->deliver(NetworkError::sessionEnded());
                return;
            }
            RequestBuilder::setBearerToken(request, token);
            executeRequest(std::move(call), std::move(request), 0);
        },
        [call](NetworkError error, bool endedHere) { call->deliver(std::move(error), endedHere); });
}

void onAnswer(std::shared_ptr<Call> call, core::URLRequest request, int retriesRemaining, TransportAnswer answer) {
    // Nothing of an answer whose session ended is read, renewed or sent again. A 401 while no
    // session is in hand says what is so (signed out: a sign-in is needed), and is told as it is.
    if (!call->sessionInHand()) {
        NetworkError ended = TokenRenewal::answerOfEndedSession(answer);
        const bool signedOut = ended.kind() == NetworkError::Kind::unauthorized;
        call->deliver(std::move(ended), signedOut);
        return;
    }
    if (answer.error) {
        if (retriesRemaining > 0 && RetryPolicy::mayResendAfter(call->method, *answer.error))
            sendAgainLater(std::move(call), std::move(request), retriesRemaining);
        else call->deliver(NetworkError::transportFailure(std::move(*answer.error)));
        return;
    }
    if (!answer.response) {
        if (retriesRemaining > 0 && RetryPolicy::mayResendWithoutResponse(call->method))
            sendAgainLater(std::move(call), std::move(request), retriesRemaining);
        else call->deliver(NetworkError::unknown());
        return;
    }
    const int status = answer.response->statusCode;
    if (status == 401) {
        if (call->renewed) call->deliver(NetworkError::unauthorized());
        else renewAndResend(std::move(call), std::move(request));
        return;
    }
    if (status >= 500 && status <= 599 && retriesRemaining > 0 &&
        RetryPolicy::mayResendAfterServerError(call->method)) {
        sendAgainLater(std::move(call), std::move(request), retriesRemaining);
        return;
    }
    switch (call->carrier) {
    case Carrier::plain: call->deliver(ReplyReader::readPlain(status, answer.data, call->sink)); break;
    case Carrier::paged: call->deliver(ReplyReader::readPaged(status, answer.data, call->sink)); break;
    case Carrier::simple: call->deliver(ReplyReader::readSimple(status, answer.data)); break;
    }
}

void executeRequest(std::shared_ptr<Call> call, core::URLRequest request, int retriesRemaining) {
    core::URLRequest sent = request;
    Transport::send(
        sent, [call = std::move(call), request = std::move(request), retriesRemaining](TransportAnswer answer) mutable {
            onAnswer(std::move(call), std::move(request), retriesRemaining, std::move(answer));
        });
}

void start(std::shared_ptr<Call> call, const std::string& endpoint, const std::optional<Params>& params, int retries) {
    std::expected<core::URL, NetworkError> url = RequestBuilder::composeURL(endpoint);
    if (!url) {
        // The one result given at once, on the caller's thread.
        call->deliverHere(std::move(url.error()));
        return;
    }
    // The session in hand and its token, read together: the call carries both from here on.
    CacheService::Session session = CacheService::shared().session();
    call->session = session.generation;
    core::URLRequest request = RequestBuilder::buildRequest(*url, call->method, params, timeoutInterval, session.token);
    executeRequest(std::move(call), std::move(request), retries);
}

} // namespace

std::string baseURL() {
    {
        std::lock_guard lock(baseURLMutex);
        if (baseURLOverride) return *baseURLOverride;
    }
    return AppConstants::baseURL();
}

void setBaseURLOverride(std::optional<std::string> baseURL) {
    std::lock_guard lock(baseURLMutex);
    baseURLOverride = std::move(baseURL);
}

namespace detail {

void startRequest(std::string endpoint, std::string method, std::optional<Params> params, PayloadSink sink) {
    auto call = std::make_shared<Call>();
    call->carrier = Carrier::plain;
    call->method = std::move(method);
    call->sink = std::move(sink);
    start(std::move(call), endpoint, params, maxRetries);
}

void startPagedRequest(std::string endpoint, std::string method, std::optional<Params> params, PayloadSink sink) {
    auto call = std::make_shared<Call>();
    call->carrier = Carrier::paged;
    call->method = std::move(method);
    call->sink = std::move(sink);
    // A page is asked for once: no repeats after a transport failure or a server error.
    start(std::move(call), endpoint, params, 0);
}

} // namespace detail

void requestSimple(std::string endpoint, std::string method, std::optional<Params> params,
                   Completion<bool> completion) {
    auto call = std::make_shared<Call>();
    call->carrier = Carrier::simple;
    call->method = std::move(method);
    call->simpleCompletion = std::move(completion);
    start(std::move(call), endpoint, params, maxRetries);
}

void refreshToken(Completion<std::string> completion) {
    auto shared = std::make_shared<Completion<std::string>>(std::move(completion));
    std::optional<TokenRenewal::Outcome> atOnce =
        TokenRenewal::shared().renew([shared](const TokenRenewal::Outcome& outcome) {
            Transport::toMain([shared, token = outcome.token] {
                if (*shared) (*shared)(token);
            });
        });
    if (atOnce && *shared) (*shared)(atOnce->token);
}

} // namespace NetworkService
