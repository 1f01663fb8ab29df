#include "Services/Network/TokenRenewal.h"

#include <nlohmann/json.hpp>

#include "Models/Coding/JsonDocument.h"
#include "Services/CacheService.h"
#include "Services/Network/ApiResponse.h"
#include "Services/Network/ArrivingTokens.h"
#include "Services/Network/RequestBuilder.h"
#include "Services/Network/Transport.h"
#include "Services/NetworkService.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"

namespace {

struct RefreshResponse {
    std::optional<std::string> token;
    std::optional<std::string> refreshToken;
};

Decoded<RefreshResponse> readRefreshResponse(JsonObjectReader& r) {
    RefreshResponse response;
    r.optional("token", response.token);
    r.optional("refresh_token", response.refreshToken);
    return r.finish(std::move(response));
}

// The renewal's reply: the usual envelope around the new tokens.
using RefreshApiResponse = ApiResponse<RefreshResponse>;

// The back end refuses the refresh token. 408 and 429 say "not now", not "no". A redirect
// answers with no tokens at all, which is a refusal too.
bool refusesRefreshToken(int status) {
    return (status >= 300 && status <= 399) || (status >= 400 && status <= 499 && status != 408 && status != 429);
}

TokenRenewal::Outcome failure(NetworkError error, bool sessionRejected = false) {
    return TokenRenewal::Outcome{std::unexpected(std::move(error)), sessionRejected};
}

// The renewal's session ended before its answer: nothing of it is stored or cleared.
TokenRenewal::Outcome sessionEnded() { return failure(NetworkError::sessionEnded()); }

TokenRenewal::Outcome rejected(CacheService::SessionGeneration generation, NetworkError error) {
    if (!CacheService::shared().clearTokensOf(generation)) return sessionEnded();
    return failure(std::move(error), true);
}

TokenRenewal::Outcome readAnswer(CacheService::SessionGeneration generation, const TransportAnswer& answer) {
    if (answer.error) return failure(NetworkError::transportFailure(*answer.error));
    if (!answer.response) return failure(NetworkError::unknown());
    const int status = answer.response->statusCode;
    if (refusesRefreshToken(status)) return rejected(generation, NetworkError::unauthorized());
    if (status < 200 || status > 299)
        return failure(NetworkError::serverError(status, TokenRenewal::refreshFailedMessage));
    // A 2xx answer that brings no usable tokens refuses the renewal: keeping the session would
    // only send every later request into the same 401.
    if (!answer.data || answer.data->empty())
        return rejected(generation, NetworkError::serverError(status, TokenRenewal::refreshFailedMessage));

    Decoded<JsonDocument> document = JsonDocument::parse(*answer.data, NetworkService::maxReplyValues);
    if (!document) return failure(NetworkError::decodingError(std::move(document.error())));
    // A failure code refuses the refresh token whatever "data" holds.
    if (std::optional<SimpleApiResponse> head = readEnvelopeHead(document->root()); head && !head->isSuccess())
        return rejected(generation,
                        NetworkError::serverError(head->code, head->msg.value_or(TokenRenewal::refreshFailedMessage)));
    Decoded<RefreshApiResponse> envelope =
        envelopeReader<RefreshResponse>(readRefreshResponse)(document->root(), DecodeOptions{}, {});
    if (!envelope) return failure(NetworkError::decodingError(std::move(envelope.error())));
    // An empty token is no token: the renewal failed.
    if (envelope->data && envelope->data->token && !envelope->data->token->empty()) {
        const RefreshResponse& fresh = *envelope->data;
        if (std::optional<DecodeError> unusable = checkArrivingTokens(fresh.token, fresh.refreshToken, "data."))
            return rejected(generation, NetworkError::decodingError(std::move(*unusable)));
        // Both tokens in one write; without a new refresh token the stored one stays. Stored only
        // for the session the renewal was sent for.
        if (!CacheService::shared().renewTokens(generation, *fresh.token, fresh.refreshToken)) return sessionEnded();
        return TokenRenewal::Outcome{*fresh.token, false};
    }
    // A success code without a token: the server's "ok" is no reason to show.
    return rejected(generation, NetworkError::serverError(envelope->code, TokenRenewal::refreshFailedMessage));
}

} // namespace

NetworkError TokenRenewal::answerOfEndedSession(const TransportAnswer& answer) {
    if (answer.response && answer.response->statusCode == 401 && !CacheService::shared().isLoggedIn())
        return NetworkError::unauthorized();
    return NetworkError::sessionEnded();
}

TokenRenewal& TokenRenewal::shared() {
    static TokenRenewal instance;
    return instance;
}

std::optional<TokenRenewal::Outcome> TokenRenewal::renew(Waiter waiter) {
    const CacheService::SessionGeneration generation = CacheService::shared().sessionGeneration();
    std::unique_lock lock(mutex_);
    if (const auto flight = inFlight_.find(generation); flight != inFlight_.end()) {
        flight->second.push_back(std::move(waiter));
        return std::nullopt;
    }
    return start(lock, generation, std::move(waiter));
}

void TokenRenewal::renewForRoad(CacheService::SessionGeneration generation, const std::optional<std::string>& sentToken,
                                std::function<void(std::string token)> resend,
                                std::function<void(NetworkError error, bool endedHere)> fail) {
    Waiter waiter = [generation, resend = std::move(resend), fail = std::move(fail)](const Outcome& outcome) {
        if (outcome.token) {
            resend(*outcome.token);
            return;
        }
        if (outcome.sessionRejected) {
            // The first road told of the refusal signs the session out; any other of its roads
            // finds it ended already, by the same refusal.
            CacheService::shared().clearUserOf(generation);
            fail(NetworkError::unauthorized(), true);
            return;
        }
        fail(outcome.token.error(), false);
    };
    std::unique_lock lock(mutex_);
    if (const auto flight = inFlight_.find(generation); flight != inFlight_.end()) {
        flight->second.push_back(std::move(waiter));
        return;
    }
    if (CacheService::shared().sessionGeneration() != generation) {
        lock.unlock();
        waiter(sessionEnded());
        return;
    }
    // Tokens are stored before a renewal stops being in flight, so a stored token of the same
    // session other than the one sent is a renewal that has already finished.
    if (std::optional<std::string> stored = CacheService::shared().tokenOf(generation); stored && stored != sentToken) {
        lock.unlock();
        waiter(Outcome{std::move(*stored), false});
        return;
    }
    std::optional<Outcome> atOnce = start(lock, generation, waiter);
    if (lock.owns_lock()) lock.unlock();
    if (atOnce) waiter(*atOnce);
}

std::optional<TokenRenewal::Outcome> TokenRenewal::start(std::unique_lock<std::mutex>& lock,
                                                         CacheService::SessionGeneration generation, Waiter waiter) {
    if (CacheService::shared().sessionGeneration() != generation) return sessionEnded();
    const std::optional<std::string> refreshToken = CacheService::shared().refreshTokenOf(generation);
    if (!refreshToken) {
        if (CacheService::shared().sessionGeneration() != generation) return sessionEnded();
        return failure(NetworkError::unauthorized(), true);
    }
    std::expected<core::URL, NetworkError> url = RequestBuilder::composeURL("/auth/refresh");
    if (!url) return failure(std::move(url.error()));
    inFlight_[generation].push_back(std::move(waiter));
    lock.unlock();

    core::URLRequest request(*url, NetworkService::timeoutInterval);
    request.resourceTimeoutInterval = NetworkService::requestDeadline;
    request.httpMethod = "POST";
    request.setValue("application/json", "Content-Type");
    RequestBuilder::setBearerToken(request, *refreshToken);
    Transport::send(request,
                    [this, generation](TransportAnswer answer) { finish(generation, readAnswer(generation, answer)); });
    return std::nullopt;
}

void TokenRenewal::finish(CacheService::SessionGeneration generation, const Outcome& outcome) {
    std::vector<Waiter> waiters;
    {
        std::lock_guard lock(mutex_);
        if (const auto flight = inFlight_.find(generation); flight != inFlight_.end()) {
            waiters = std::move(flight->second);
            inFlight_.erase(flight);
        }
    }
    for (const Waiter& waiter : waiters) waiter(outcome);
    // Only a session that was still in hand when its tokens were cleared has ended under the user.
    if (outcome.sessionRejected && !outcome.token) {
        core::DispatchQueue::main().async([message = outcome.token.error().localizedDescription()] {
            core::NotificationCenter::defaultCenter().post(
                core::Notification{std::string(sessionEndedNotification), nullptr,
                                   core::NotificationUserInfo{{std::string(sessionEndedMessageKey), message}}});
        });
    }
}
