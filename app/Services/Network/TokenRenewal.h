#pragma once

#include <expected>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Services/Network/NetworkError.h"

// Renews the session with the stored refresh token (POST /auth/refresh). One renewal is in flight
// at a time: whoever asks meanwhile waits for its outcome. New tokens are stored before anyone is
// told. The session is given up (`sessionRejected`) when there is no refresh token or the back end
// refuses it: a 3xx or 4xx status (but 408 and 429, which only say "not now"), an envelope with a
// failure code, or a 2xx answer without usable tokens (no body, no token, or tokens that could
// not be sent back). A network failure, a time-out, a 5xx or a reply that cannot be read leave the
// stored session as it was.
class TokenRenewal {
public:
    struct Outcome {
        std::expected<std::string, NetworkError> token;
        bool sessionRejected = false;
    };
    using Waiter = std::function<void(const Outcome&)>;

    static TokenRenewal& shared();

    // With no refresh token or no valid URL nothing is sent and the outcome is returned at once;
    // otherwise nullopt, and `waiter` hears later, on the transport's delivery queue.
    std::optional<Outcome> renew(Waiter waiter);

    // What every road (carriers and uploads) does when its request met a 401 while carrying
    // `sentToken`: a token renewed by another request since then is used at once; otherwise the
    // road joins (or starts) the one renewal in flight. `resend` receives the token to send again
    // with; `fail` the error to report, after the stored user was cleared if the session was
    // rejected (then the error is unauthorized). Either runs on the calling thread or on the
    // transport's delivery queue.
    void renewForRoad(const std::optional<std::string>& sentToken, std::function<void(std::string token)> resend,
                      std::function<void(NetworkError error)> fail);

    static constexpr const char* refreshFailedMessage = "Token刷新失败";
    // Posted on the main queue when the back end refused a renewal that was sent, so the session
    // has ended under the user's feet; `sessionEndedMessageKey` holds the renewal's message.
    static constexpr std::string_view sessionEndedNotification = "TokenRenewalSessionEnded";
    static constexpr std::string_view sessionEndedMessageKey = "message";

private:
    // Holding `lock`: sends the renewal, or returns the outcome when nothing can be sent.
    std::optional<Outcome> start(std::unique_lock<std::mutex>& lock, Waiter waiter);
    void finish(const Outcome& outcome);

    std::mutex mutex_;
    bool inFlight_ = false;
    std::vector<Waiter> waiters_;
};
