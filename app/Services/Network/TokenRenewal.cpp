#include "Services/Network/TokenRenewal.h"

#include <nlohmann/json.hpp>

#include "Models/Coding/JsonDocument.h"
#include "Services/CacheService.h"
#include "Services/Network/ApiResponse.h"
#include "Services/Network/RequestBuilder.h"
#include "Services/Network/Transport.h"
#include "Services/NetworkService.h"

namespace {

struct RefreshResponse {
    std::optional<std::string> token;
    std::optional<std::string> refreshToken;
};

Decoded<RefreshResponse> readRefreshResponse(JsonObjectReader& r)
{
    RefreshResponse response;
    r.optional("token", response.token);
    r.optional("refresh_token", response.refreshToken);
    return r.finish(std::move(response));
}

// The renewal's reply: the usual envelope around the new tokens.
using RefreshApiResponse = ApiResponse<RefreshResponse>;

bool rejectsSession(int64_t code)
{
    return code == 401 || code == 403;
}

TokenRenewal::Outcome failure(NetworkError error, bool sessionRejected = false)
{
    return TokenRenewal::Outcome{std::unexpected(std::move(error)), sessionRejected};
}

TokenRenewal::Outcome readAnswer(const TransportAnswer& answer)
{
    if (answer.error)
        return failure(NetworkError::networkError(*answer.error));
    if (!answer.response)
        return failure(NetworkError::unknown());
    const int status = answer.response->statusCode;
    if (rejectsSession(status)) {
        CacheService::shared().setToken(std::nullopt);
        CacheService::shared().setRefreshToken(std::nullopt);
        return failure(NetworkError::unauthorized(), true);
    }
    if (status < 200 || status > 299 || !answer.data || answer.data->empty())
        return failure(NetworkError::serverError(status, TokenRenewal::refreshFailedMessage));

    Decoded<RefreshApiResponse> envelope =
        decodeJson(*answer.data, envelopeReader<RefreshResponse>(readRefreshResponse));
    if (!envelope)
        return failure(NetworkError::decodingError(std::move(envelope.error())));
    if (envelope->isSuccess() && envelope->data && envelope->data->token) {
        CacheService::shared().setToken(*envelope->data->token);
        if (envelope->data->refreshToken)
            CacheService::shared().setRefreshToken(*envelope->data->refreshToken);
        return TokenRenewal::Outcome{*envelope->data->token, false};
    }
    const bool rejected = !envelope->isSuccess() && rejectsSession(envelope->code);
    if (rejected) {
        CacheService::shared().setToken(std::nullopt);
        CacheService::shared().setRefreshToken(std::nullopt);
    }
    return failure(NetworkError::serverError(envelope->code, envelope->msg.value_or(TokenRenewal::refreshFailedMessage)),
                   rejected);
}

} // namespace

TokenRenewal& TokenRenewal::shared()
{
    static TokenRenewal instance;
    return instance;
}

void TokenRenewal::renew(Waiter waiter)
{
    std::unique_lock lock(mutex_);
    if (inFlight_) {
        waiters_.push_back(std::move(waiter));
        return;
    }
    const std::optional<std::string> refreshToken = CacheService::shared().refreshToken();
    if (!refreshToken) {
        lock.unlock();
        waiter(failure(NetworkError::unauthorized(), true));
        return;
    }
    std::expected<core::URL, NetworkError> url = RequestBuilder::composeURL("/auth/refresh");
    if (!url) {
        lock.unlock();
        waiter(failure(std::move(url.error())));
        return;
    }
    inFlight_ = true;
    waiters_.push_back(std::move(waiter));
    lock.unlock();

    core::URLRequest request(*url, NetworkService::timeoutInterval);
    request.httpMethod = "POST";
    request.setValue("application/json", "Content-Type");
    RequestBuilder::setBearerToken(request, *refreshToken);
    Transport::send(request, [this](TransportAnswer answer) { finish(readAnswer(answer)); });
}

void TokenRenewal::finish(const Outcome& outcome)
{
    std::vector<Waiter> waiters;
    {
        std::lock_guard lock(mutex_);
        waiters.swap(waiters_);
        inFlight_ = false;
    }
    for (const Waiter& waiter : waiters)
        waiter(outcome);
}
