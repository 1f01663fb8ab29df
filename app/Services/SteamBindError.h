#pragma once

#include <string>
#include <variant>

#include "platform/services/WebAuthenticationSession.h"

// Why a Steam sign-in gave no SteamID64, with the text the binding screen shows for it.
struct SteamBindError {
    enum class Kind {
        notConfigured,
        invalidRedirect,
        invalidAuthorizeURL,
        noCallbackURL,
        steamIDNotFound,
        // Carries the whole openid.claimed_id value in `claimedId`.
        steamIDParseFailed,
        userCanceled,
        cannotOpenSafari,
        // The provider's answer did not hold up as an OpenID 2.0 assertion, or the provider did
        // not confirm it.
        verificationFailed,
    };

    Kind kind = Kind::notConfigured;
    std::string claimedId;

    static SteamBindError of(Kind kind) { return {kind, {}}; }
    static SteamBindError steamIDParseFailed(std::string claimedId) {
        return {Kind::steamIDParseFailed, std::move(claimedId)};
    }

    std::string errorDescription() const;
    std::string localizedDescription() const { return errorDescription(); }

    bool operator==(const SteamBindError&) const = default;
};

// The failure of a sign-in: one of ours, or the web authentication session's own, passed on.
using SteamSignInError = std::variant<SteamBindError, services::WebAuthenticationSessionError>;

std::string localizedDescription(const SteamSignInError& error);
