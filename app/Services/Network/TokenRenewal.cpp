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

TokenRenewal::Outcome rejected(NetworkError error) {
    CacheService::shared().setToken(std::nullopt);
    CacheService::shared().setRefreshToken(std::nullopt);
    return failure(std::move(error), true);
}

TokenRenewal::Outcome readAnswer(const TransportAnswer& answer) {
    if (answer.error) return failure(NetworkError::transportFailure(*answer.error));
    if (!answer.response) return failure(NetworkError::unknown());
    const int status = answer.response->statusCode;
    if (refusesRefreshToken(status)) return rejected(NetworkError::unauthorized());
    if (status < 200 || status > 299)
        return failure(NetworkError::serverError(status, TokenRenewal::refreshFailedMessage));
    // A 2xx answer that brings no usable tokens refuses the renewal: keeping the session would
    // only send every later request into the same 401.
    if (!answer.data || answer.data->empty())
        return rejected(NetworkError::serverError(status, TokenRenewal::refreshFailedMessage));

    Decoded<JsonDocument> document = JsonDocument::parse(*answer.data, NetworkService::maxReplyValues);
    if (!document) return failure(NetworkError::decodingError(std::move(document.error())));
    // A failure code refuses the refresh token whatever "data" holds.
    if (std::optional<SimpleApiResponse> head = readEnvelopeHead(document->root()); head && !head->isSuccess())
        return rejected(NetworkError::serverError(head->code, head->msg.value_or(TokenRenewal::refreshFailedMessage)));
    Decoded<RefreshApiResponse> envelope =
        envelopeReader<RefreshResponse>(readRefreshResponse)(document->root(), DecodeOptions{}, {});
    if (!envelope) return failure(NetworkError::decodingError(std::move(envelope.error())));
    // An empty token is no token: the renewal failed.
    if (envelope->data && envelope->data->token && !envelope->data->token->empty()) {
        const RefreshResponse& fresh = *envelope->data;
        if (std::optional<DecodeError> unusable = checkArrivingTokens(fresh.token, fresh.refreshToken, "data."))
            return rejected(NetworkError::decodingError(std::move(*unusable)));
        // Both tokens in one write; without a new refresh token the stored one stays.
        if (fresh.refreshToken) CacheService::shared().setSession(*fresh.token, fresh.refreshToken);
        else CacheService::shared().setToken(*fresh.token);
        return TokenRenewal::Outcome{*fresh.token, false};
    }
    // A success code without a token: the server's "ok" is no reason to show.
    return rejected(NetworkError::serverError(envelope->code, TokenRenewal::refreshFailedMessage));
}

} // namespace

TokenRenewal& TokenRenewal::shared() {
    static TokenRenewal instance;
    return instance;
}

std::optional<TokenRenewal::Outcome> TokenRenewal::renew(Waiter waiter) {
    std::unique_lock lock(mutex_);
    if (inFlight_) {
        waiters_.push_back(std::move(waiter));
        return std::nullopt;
    }
    return start(lock, std::move(waiter));
}

void TokenRenewal::renewForRoad(const std::optional<std::string>& sentToken,
                                std::function<void(std::string token)> resend,
                                std::function<void(NetworkError error)> fail) {
    Waiter waiter = [resend = std::move(resend), fail = std::move(fail)](const Outcome& outcome) {
        if (outcome.token) {
            resend(*outcome.token);
            return;
        }
        if (outcome.sessionRejected) {
            CacheService::shared().clearUser();
            fail(NetworkError::unauthorized());
            return;
        }
        fail(outcome.token.error());
    };
    std::unique_lock lock(mutex_);
    if (inFlight_) {
        waiters_.push_back(std::move(waiter));
        return;
    }
    // Tokens are stored before a renewal stops being in flight, so a stored token other than the
    // one sent is a renewal that has already finished.
    if (std::optional<std::string> stored = CacheService::shared().token(); stored && stored != sentToken) {
        lock.unlock();
        waiter(Outcome{std::move(*stored), false});
        return;
    }
    std::optional<Outcome> atOnce = start(lock, waiter);
    if (lock.owns_lock()) lock.unlock();
    if (atOnce) waiter(*atOnce);
}

std::optional<TokenRenewal::Outcome> TokenRenewal::start(std::unique_lock<std::mutex>& lock, Waiter waiter) {
    const std::optional<std::string> refreshToken = CacheService::shared().refreshToken();
    if (!refreshToken) return failure(NetworkError::unauthorized(), true);
    std::expected<core::URL, NetworkError> url = RequestBuilder::composeURL("/auth/refresh");
    if (!url) return failure(std::move(url.error()));
    inFlight_ = true;
    waiters_.push_back(std::move(waiter));
    lock.unlock();

    core::URLRequest request(*url, NetworkService::timeoutInterval);
    request.resourceTimeoutInterval = NetworkService::requestDeadline;
    request.httpMethod = "POST";
    request.setValue("application/json", "Content-Type");
    RequestBuilder::setBearerToken(request, *refreshToken);
    Transport::send(request, [this](TransportAnswer answer) { finish(readAnswer(answer)); });
    return std::nullopt;
}

void TokenRenewal::finish(const Outcome& outcome) {
    std::vector<Waiter> waiters;
    {
        std::lock_guard lock(mutex_);
        waiters.swap(waiters_);
        inFlight_ = false;
    }
    for (const Waiter& waiter : waiters) waiter(outcome);
    if (outcome.sessionRejected && !outcome.token) {
        core::DispatchQueue::main().async([message = outcome.token.error().localizedDescription()] {
            core::NotificationCenter::defaultCenter().post(
                core::Notification{std::string(sessionEndedNotification), nullptr,
                                   core::NotificationUserInfo{{std::string(sessionEndedMessageKey), message}}});
        });
    }
}
