/*
 * Turns the confirmation of a QR sign-in into JSON and back, and sorts the answer's status word
 * into confirmed, expired or invalid. Each reader fills a local struct key by key and moves it
 * into finish(), which gives the decoded result. The writers repeat the readers' keys, so a key
 * renamed on one side must be renamed on the other.
 */
#include "Models/QRLoginModels.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace {

// The status words are ASCII, so ASCII lower-casing is the whole comparison.
bool statusIsOneOf(const std::string& status, std::initializer_list<std::string_view> words) {
    // Lowers a copy, so the stored status keeps the spelling it was read with and is written back
    // unchanged.
    std::string lowered = status;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    // The whole word has to match: "SUCCESS" is found as "success", but "success!" is not.
    return std::find(words.begin(), words.end(), lowered) != words.end();
}

} // namespace

Decoded<QrCodeConfirmRequest> readQrCodeConfirmRequest(JsonObjectReader& r) {
    QrCodeConfirmRequest request;
    r.required("qr_token", request.qrToken);
    return r.finish(std::move(request));
}

void writeQrCodeConfirmRequest(JsonObjectWriter& w, const QrCodeConfirmRequest& request) {
    w.always("qr_token", request.qrToken);
}

bool QrCodeConfirmResponse::isConfirmed() const { return statusIsOneOf(status, {"confirmed", "success"}); }

bool QrCodeConfirmResponse::isExpired() const { return statusIsOneOf(status, {"expired", "timeout"}); }

// A word added here must be in neither of the other two lists, or two tests would hold for one
// status.
bool QrCodeConfirmResponse::isInvalid() const { return statusIsOneOf(status, {"invalid", "not_found", "used"}); }

Decoded<QrCodeConfirmResponse> readQrCodeConfirmResponse(JsonObjectReader& r) {
    QrCodeConfirmResponse response;
    r.required("status", response.status);
    r.optional("zembra_uid", response.zembraUid);
    r.optional("steam_bind_status", response.steamBindStatus);
    r.optional("need_bind_pc", response.needBindPc);
    r.optional("token", response.token);
    return r.finish(std::move(response));
}

void writeQrCodeConfirmResponse(JsonObjectWriter& w, const QrCodeConfirmResponse& response) {
    w.always("status", response.status);
    w.whenPresent("zembra_uid", response.zembraUid);
    w.whenPresent("steam_bind_status", response.steamBindStatus);
    w.whenPresent("need_bind_pc", response.needBindPc);
    w.whenPresent("token", response.token);
}
