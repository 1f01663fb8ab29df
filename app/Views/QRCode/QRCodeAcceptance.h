#pragma once

#include <string>
#include <string_view>

namespace QRCodeScanner {

// Where the desktop sign-in stands on the scanner.
enum class QRScanState { scanning, confirming, success, expired, invalid };

// Whether a scanned text (already trimmed) is a desktop sign-in code: 10 or more user-perceived
// characters in one of four forms, tried in order: "cs_qr_" and letters or digits; a link of
// either custom scheme with a "token" query item; 32 or more hexadecimal digits. Case counts.
bool isValidCsQrCode(std::string_view text);

// How a failed confirmation reads: an expired code, an invalid one, or neither (an error line).
// Decided by the words of the failure's message; expired wins.
enum class FailureKind { expired, invalid, other };
FailureKind failureKind(const std::string& message);

} // namespace QRCodeScanner
