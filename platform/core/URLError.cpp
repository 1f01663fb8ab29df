#include "platform/core/URLError.h"

namespace core {

URLError URLError::make(Code code, bool connectionNeverMade, std::string detail) {
    URLError error;
    error.code = code;
    error.connectionNeverMade = connectionNeverMade;
    error.detail = std::move(detail);
    return error;
}

const char* describe(URLError::Code code) {
    using Code = URLError::Code;
    switch (code) {
    case Code::unknown: return "The request failed for an unknown reason.";
    case Code::cancelled: return "The request was cancelled.";
    case Code::badURL: return "The address is not valid.";
    case Code::unsupportedURL: return "The address uses a scheme that is not supported.";
    case Code::timedOut: return "The server did not answer in time.";
    case Code::cannotFindHost: return "The server name could not be resolved.";
    case Code::cannotConnectToHost: return "The server refused or did not accept the connection.";
    case Code::networkConnectionLost: return "The connection to the server broke off.";
    case Code::notConnectedToInternet: return "There is no network connection.";
    case Code::badServerResponse: return "The server sent an answer that could not be read.";
    case Code::dataLengthExceedsMaximum: return "The answer is larger than allowed.";
    case Code::httpTooManyRedirects: return "The server redirected too many times.";
    case Code::redirectRefused: return "The server redirected to an address the request may not follow.";
    case Code::secureConnectionFailed: return "No secure connection to the server could be set up.";
    case Code::serverCertificateUntrusted: return "The server's certificate is not trusted.";
    }
    return "The request failed for an unknown reason.";
}

std::string URLError::localizedDescription() const {
    std::string text = describe(code);
    if (httpStatus) text += " (HTTP " + std::to_string(*httpStatus) + ")";
    if (!detail.empty()) text += " (" + detail + ")";
    return text;
}

} // namespace core
