#pragma once

#include <expected>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Services/CacheService.h"
#include "Services/Network/NetworkError.h"
#include "Services/Network/Transport.h"

// Renews the session with the stored refresh token (POST /auth/refresh). One renewal of a session is
// in flight at a time: whoever of that session asks meanwhile waits for its outcome. New tokens are
// stored before anyone is told. The session is given up (`sessionRejected`) when there is no
// refresh token or the back end refuses it: a 3xx or 4xx status (but 408 and 429, which only say
// "not now"), an envelope with a failure code, or a 2xx answer without usable tokens (no body, no
// token, or tokens that could not be sent back). A network failure, a time-out, a 5xx or a reply
// that cannot be read leave the stored session as it was.
//
// A renewal belongs to the session it was started for (CacheService::sessionGeneration): it stores,
// clears and signs out only while that session is still in hand. One that answers after the
// session ended (a sign-out, another sign-in) changes nothing, tells no one the session ended, and
// its waiters hear sessionEnded; a session begun meanwhile renews on its own, never waiting for it.
class TokenRenewal {
public:
    struct Outcome {
        std::expected<std::string, NetworkError> token;
        bool sessionRejected = false;
    };
    using Waiter = std::function<void(const Outcome&)>;

    static TokenRenewal& shared();

    // Renews the session in hand. With no refresh token or no valid URL nothing is sent and the
    // outcome is returned at once; otherwise nullopt, and `waiter` hears later, on the transport's
    // delivery queue.
    std::optional<Outcome> renew(Waiter waiter);

    // What every road (carriers and uploads) does when its request, begun under session
    // `generation`, met a 401 while carrying `sentToken`: a token that session renewed through
    // another request since then is used at once; otherwise the road joins (or starts) that
    // session's renewal. `resend` receives the token to send again with; `fail` the error to
    // report: sessionEnded once the session has ended under the request; unauthorized when the
    // session was rejected, after the stored user was cleared (the session then ended here, and
    // `endedHere` is true). Either runs on the calling thread or on the transport's delivery queue.
    void renewForRoad(CacheService::SessionGeneration generation, const std::optional<std::string>& sentToken,
                      std::function<void(std::string token)> resend,
                      std::function<void(NetworkError error, bool endedHere)> fail);

    // What a road tells its caller of an answer that came after the session its request was begun
    // under had ended: nothing of it is read. A 401 while no session is in hand says what is so
    // (unauthorized: signed out, a sign-in is needed); anything else is sessionEnded, for no one.
    static NetworkError answerOfEndedSession(const TransportAnswer& answer);

    static constexpr const char* refreshFailedMessage = "Token刷新失败";
    // Posted on the main queue when the back end refused a renewal that was sent, so the session
    // has ended under the user's feet; `sessionEndedMessageKey` holds the renewal's message.
    static constexpr std::string_view sessionEndedNotification = "TokenRenewalSessionEnded";
    static constexpr std::string_view sessionEndedMessageKey = "message";

private:
    // Holding `lock`: sends the renewal of session `generation`, or returns the outcome when
    // nothing can be sent.
    std::optional<Outcome> start(std::unique_lock<std::mutex>& lock, CacheService::SessionGeneration generation,
                                 Waiter waiter);
    void finish(CacheService::SessionGeneration generation, const Outcome& outcome);

    std::mutex mutex_;
    // The renewal in flight of each session that has one, with those who wait for it.
    std::map<CacheService::SessionGeneration, std::vector<Waiter>> inFlight_;
};
