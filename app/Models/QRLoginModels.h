#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Models/Coding/Coding.h"

// Confirming a desktop-client sign-in from a scanned QR code.

// The confirmation body: the token read from the QR code.
struct QrCodeConfirmRequest {
    std::string qrToken;
};

Decoded<QrCodeConfirmRequest> readQrCodeConfirmRequest(JsonObjectReader& r);
void writeQrCodeConfirmRequest(JsonObjectWriter& w, const QrCodeConfirmRequest& request);

// The back end's answer. `needBindPc` is a plain optional boolean: a number there fails the answer.
// The scanner asks isConfirmed(), isExpired() and isInvalid() in that order; each compares the
// lower-cased status whole, so at most one is true and an unknown status makes all three false.
struct QrCodeConfirmResponse {
    std::string status;
    std::optional<int64_t> zembraUid;
    std::optional<int64_t> steamBindStatus;
    std::optional<bool> needBindPc;
    std::optional<std::string> token;

    bool isConfirmed() const;
    bool isExpired() const;
    bool isInvalid() const;
};

Decoded<QrCodeConfirmResponse> readQrCodeConfirmResponse(JsonObjectReader& r);
void writeQrCodeConfirmResponse(JsonObjectWriter& w, const QrCodeConfirmResponse& response);
