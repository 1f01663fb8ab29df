#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Models/AuthType.h"
#include "Models/Coding/Coding.h"
#include "platform/core/Date.h"

// The badge certification centre: the levels the back end offers and the user's applications;
// and the personal certification by identity card, with its state.

// One certification level as the back end describes it.
struct AuthLevelItem {
    int64_t id = 0;
    std::string name;
    int64_t level = 0;
    std::string description;
    std::optional<std::vector<std::string>> requirements;
    std::optional<std::vector<std::string>> privileges;
    std::optional<std::string> badgeColor;
    std::optional<std::string> badgeIcon;
};

Decoded<AuthLevelItem> readAuthLevelItem(JsonObjectReader& r);
void writeAuthLevelItem(JsonObjectWriter& w, const AuthLevelItem& level);

// The review state of an application.
enum class AuthApplicationStatus : int64_t { pending = 0, reviewing = 1, approved = 2, rejected = 3, frozen = 4 };

std::optional<AuthApplicationStatus> authApplicationStatusFromRawValue(int64_t rawValue);
const char* displayText(AuthApplicationStatus status);

// One certification application of the signed-in user. `statusText` is kept as sent and takes no
// part in `authStatus()`.
struct AuthApplicationItem {
    int64_t id = 0;
    int64_t userId = 0;
    std::string authType;
    int64_t status = 0;
    std::optional<std::string> statusText;
    std::optional<std::map<std::string, std::string>> materials;
    std::optional<std::string> reviewNote;
    std::optional<int64_t> reviewerId;
    std::optional<core::Date> reviewedAt;
    core::Date createdAt;
    core::Date updatedAt;

    // The review note, whatever the status.
    std::optional<std::string> rejectReason() const { return reviewNote; }
    // The state of `status`; a code outside 0 to 4 is taken as pending.
    AuthApplicationStatus authStatus() const;
    // The badge level `authType` names; a text that names no level gives none.
    AuthType authTypeValue() const;
};

Decoded<AuthApplicationItem> readAuthApplicationItem(JsonObjectReader& r);
void writeAuthApplicationItem(JsonObjectWriter& w, const AuthApplicationItem& application);

// Where the user's personal certification stands.
enum class CertificationStatus { notVerified, pending, verified, rejected };

// The personal certification's state as the back end reports it; every field may be missing.
// A value of the wrong kind (a number for a yes/no) fails the whole record.
struct CertificationStatusResponse {
    std::optional<std::string> authType;
    std::optional<bool> hasPending;
    std::optional<bool> isCertified;
    std::optional<std::string> pendingAuthType;
    std::optional<std::string> verifiedAt;

    CertificationStatusResponse() = default;
    CertificationStatusResponse(std::optional<std::string> authType, std::optional<bool> hasPending,
                                std::optional<bool> isCertified, std::optional<std::string> pendingAuthType,
                                std::optional<std::string> verifiedAt);

    // Certified wins over pending; neither is "not verified", also when the status leaves both out.
    // Nothing reads as rejected.
    CertificationStatus resolvedStatus() const;
};

Decoded<CertificationStatusResponse> readCertificationStatusResponse(JsonObjectReader& r);
void writeCertificationStatusResponse(JsonObjectWriter& w, const CertificationStatusResponse& response);
