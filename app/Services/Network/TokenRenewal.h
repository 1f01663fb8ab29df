#pragma once

#include <expected>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Services/Network/NetworkError.h"

// Renews the session with the stored refresh token (POST /auth/refresh). One renewal is in flight
// at a time: whoever asks meanwhile waits for its outcome. New tokens are stored before anyone is
// told. The session is given up (`sessionRejected`) only when there is no refresh token or the
// back end refuses it (401 or 403, as the HTTP status or the envelope's code); a network failure,
// a time-out or a server error leave the stored session as it was.
class TokenRenewal {
public:
    struct Outcome {
        std::expected<std::string, NetworkError> token;
        bool sessionRejected = false;
    };
    using Waiter = std::function<void(const Outcome&)>;

    static TokenRenewal& shared();

    // Calls back on the main queue; with no refresh token or no valid URL, at once on the calling
    // thread.
    void renew(Waiter waiter);

    static constexpr const char* refreshFailedMessage = "Token刷新失败";

private:
    void start(const std::string& refreshToken);
    void finish(const Outcome& outcome);

    std::mutex mutex_;
    bool inFlight_ = false;
    std::vector<Waiter> waiters_;
};
