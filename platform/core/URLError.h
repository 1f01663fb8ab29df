#pragma once

#include <optional>
#include <string>

namespace core {

// A transport failure of a data or WebSocket task.
struct URLError {
    enum class Code {
        unknown,
        cancelled,
        badURL,
        unsupportedURL,
        timedOut,
        cannotFindHost,
        cannotConnectToHost,
        networkConnectionLost,
        notConnectedToInternet,
        badServerResponse,
        dataLengthExceedsMaximum,
        httpTooManyRedirects,
        // The server redirected somewhere the request's policy does not let it follow.
        redirectRefused,
        secureConnectionFailed,
        serverCertificateUntrusted,
    };

    Code code = Code::unknown;
    // True when no byte of the request reached the server: the name did not resolve, the
    // connection was refused or timed out, the TLS handshake failed, or the URL was refused before
    // any I/O. Only then may a non-idempotent request be sent again safely.
    bool connectionNeverMade = false;
    // The HTTP status of a refused WebSocket opening handshake (e.g. 401).
    std::optional<int> httpStatus;
    // Extra words from the transport (the library's own message), for the log.
    std::string detail;

    static URLError make(Code code, bool connectionNeverMade, std::string detail = {});

    // The user-facing text: a fixed sentence for the code in the app's language
    // (core::Locale::current(): Chinese when it is Chinese, English otherwise), without the
    // transport's technical words.
    std::string localizedDescription() const;
    // For the log: the English sentence, then the HTTP status and the detail in parentheses.
    std::string technicalDescription() const;
};

// The English sentence of a code.
const char* describe(URLError::Code code);

} // namespace core
