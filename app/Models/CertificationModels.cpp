/*
 * Converts certification levels, applications and the personal certification state between JSON
 * and structs, and interprets their raw values. The readers keep the status code and the level
 * name as sent; authStatus, authTypeValue and resolvedStatus translate them later, on request. An
 * unknown code or name therefore does not fail a record, and the writers send back the original
 * value, not the interpreted one.
 */
#include "Models/CertificationModels.h"

#include <utility>

Decoded<AuthLevelItem> readAuthLevelItem(JsonObjectReader& r) {
    AuthLevelItem level;
    r.required("id", level.id);
    r.required("name", level.name);
    r.required("level", level.level);
    r.required("description", level.description);
    // A missing list stays distinct from an empty one: the field is left without a value, and the
    // writer then omits the key.
    r.optional("requirements", level.requirements);
    r.optional("privileges", level.privileges);
    r.optional("badge_color", level.badgeColor);
    r.optional("badge_icon", level.badgeIcon);
    return r.finish(std::move(level));
}

void writeAuthLevelItem(JsonObjectWriter& w, const AuthLevelItem& level) {
    w.always("id", level.id);
    w.always("name", level.name);
    w.always("level", level.level);
    w.always("description", level.description);
    w.whenPresent("requirements", level.requirements);
    w.whenPresent("privileges", level.privileges);
    w.whenPresent("badge_color", level.badgeColor);
    w.whenPresent("badge_icon", level.badgeIcon);
}

// Lists the codes one by one because a plain cast would also accept numbers that name no state.
// Code 3 gives rejected, while 5 or -1 gives no value and leaves the fallback to the caller.
std::optional<AuthApplicationStatus> authApplicationStatusFromRawValue(int64_t rawValue) {
    switch (rawValue) {
    case 0: return AuthApplicationStatus::pending;
    case 1: return AuthApplicationStatus::reviewing;
    case 2: return AuthApplicationStatus::approved;
    case 3: return AuthApplicationStatus::rejected;
    case 4: return AuthApplicationStatus::frozen;
    default: return std::nullopt;
    }
}

// The switch has no default, so a compiler that checks enum switches can point out a state added
// without a text.
const char* displayText(AuthApplicationStatus status) {
    switch (status) {
    case AuthApplicationStatus::pending: return "待审核";
    case AuthApplicationStatus::reviewing: return "审核中";
    case AuthApplicationStatus::approved: return "已通过";
    case AuthApplicationStatus::rejected: return "已驳回";
    case AuthApplicationStatus::frozen: return "已冻结";
    }
    // Reached when the value matches none of the five states, as after a cast from an unchecked
    // number; the text is then the pending one.
    return "待审核";
}

AuthApplicationStatus AuthApplicationItem::authStatus() const {
    // A status of 7 shows as pending here, yet the status field still holds 7 and is written back
    // as 7.
    return authApplicationStatusFromRawValue(status).value_or(AuthApplicationStatus::pending);
}

// Letter case does not matter: "Gold" gives gold. The text "none" has no level of its own in the
// lookup and arrives at AuthType::none through the fallback.
AuthType AuthApplicationItem::authTypeValue() const { return authTypeFromRawValue(authType).value_or(AuthType::none); }

Decoded<AuthApplicationItem> readAuthApplicationItem(JsonObjectReader& r) {
    AuthApplicationItem application;
    r.required("id", application.id);
    r.required("user_id", application.userId);
    r.required("auth_type", application.authType);
    r.required("status", application.status);
    r.optional("status_text", application.statusText);
    r.optional("materials", application.materials);
    r.optional("review_note", application.reviewNote);
    r.optional("reviewer_id", application.reviewerId);
    // Optional because an application need not have been reviewed yet; the creation and update
    // times below are required.
    r.optional("reviewed_at", application.reviewedAt);
    r.required("created_at", application.createdAt);
    r.required("updated_at", application.updatedAt);
    return r.finish(std::move(application));
}

void writeAuthApplicationItem(JsonObjectWriter& w, const AuthApplicationItem& application) {
    w.always("id", application.id);
    w.always("user_id", application.userId);
    w.always("auth_type", application.authType);
    w.always("status", application.status);
    w.whenPresent("status_text", application.statusText);
    w.whenPresent("materials", application.materials);
    w.whenPresent("review_note", application.reviewNote);
    w.whenPresent("reviewer_id", application.reviewerId);
    w.whenPresent("reviewed_at", application.reviewedAt);
    w.always("created_at", application.createdAt);
    w.always("updated_at", application.updatedAt);
}

// The parameters share the members' names: in each initializer the name outside the parentheses is
// the member and the one inside is the parameter. Declaring this constructor removes the implicit
// default one, which the reader needs, hence the defaulted constructor in the class.
CertificationStatusResponse::CertificationStatusResponse(std::optional<std::string> authType,
                                                         std::optional<bool> hasPending,
                                                         std::optional<bool> isCertified,
                                                         std::optional<std::string> pendingAuthType,
                                                         std::optional<std::string> verifiedAt)
    : authType(std::move(authType)),
      hasPending(hasPending),
      isCertified(isCertified),
      pendingAuthType(std::move(pendingAuthType)),
      verifiedAt(std::move(verifiedAt)) {}

// Looks at the two flags alone, with a missing flag counting as false. A reply with
// pending_auth_type but no has_pending is therefore notVerified, and one with both flags true is
// verified because that test comes first.
CertificationStatus CertificationStatusResponse::resolvedStatus() const {
    if (isCertified.value_or(false)) return CertificationStatus::verified;
    if (hasPending.value_or(false)) return CertificationStatus::pending;
    return CertificationStatus::notVerified;
}

Decoded<CertificationStatusResponse> readCertificationStatusResponse(JsonObjectReader& r) {
    CertificationStatusResponse response;
    r.optional("auth_type", response.authType);
    r.optional("has_pending", response.hasPending);
    r.optional("is_certified", response.isCertified);
    r.optional("pending_auth_type", response.pendingAuthType);
    // Stays text, unlike an application's reviewed_at, which is read into a date.
    r.optional("verified_at", response.verifiedAt);
    return r.finish(std::move(response));
}

void writeCertificationStatusResponse(JsonObjectWriter& w, const CertificationStatusResponse& response) {
    w.whenPresent("auth_type", response.authType);
    w.whenPresent("has_pending", response.hasPending);
    w.whenPresent("is_certified", response.isCertified);
    w.whenPresent("pending_auth_type", response.pendingAuthType);
    w.whenPresent("verified_at", response.verifiedAt);
}
