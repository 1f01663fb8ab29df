/*
 * Turns error codes into sentences for two audiences. localizedDescription picks Chinese or
 * English by the current locale and gives the bare sentence, while technicalDescription is in
 * English whatever the locale and adds the HTTP status and detail. Both rest on tables that map a
 * code to a string literal, so the returned pointers stay valid for the whole run.
 */
#include "platform/core/URLError.h"

#include "platform/core/Locale.h"

namespace core {

namespace {

// Must be kept in step with describe: a code added to one table needs its sentence in the other.
const char* describeInChinese(URLError::Code code) {
    using Code = URLError::Code;
    switch (code) {
    case Code::unknown: return "请求失败，原因不明";
    case Code::cancelled: return "请求已取消";
    case Code::badURL: return "地址无效";
    case Code::unsupportedURL: return "不支持该地址";
    case Code::timedOut: return "服务器响应超时";
    case Code::cannotFindHost: return "找不到服务器";
    case Code::cannotConnectToHost: return "无法连接到服务器";
    case Code::networkConnectionLost: return "与服务器的连接已中断";
    case Code::notConnectedToInternet: return "网络未连接";
    case Code::badServerResponse: return "服务器返回的内容无法读取";
    case Code::dataLengthExceedsMaximum: return "服务器返回的内容过大";
    case Code::httpTooManyRedirects: return "服务器重定向次数过多";
    case Code::redirectRefused: return "服务器重定向到了不允许访问的地址";
    case Code::secureConnectionFailed: return "无法与服务器建立安全连接";
    case Code::serverCertificateUntrusted: return "服务器的证书不受信任";
    }
    // Reached for a value outside the listed codes, which then reads like unknown. With no default
    // label, a compiler can warn about an enumerator that has no case.
    return "请求失败，原因不明";
}

} // namespace

// Leaves httpStatus untouched; a caller that has a status sets it on the result.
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
    // Matches by prefix, so "zh", "zh-Hans" and "zh_TW" all get the same Chinese text. Every other
    // locale gets English.
    if (Locale::current().identifier().starts_with("zh")) return describeInChinese(code);
    return describe(code);
}

// Each addition has its own brackets and is left out when absent. badServerResponse with status
// 502 and detail "empty body" gives "The server sent an answer that could not be read. (HTTP 502)
// (empty body)".
std::string URLError::technicalDescription() const {
    std::string text = describe(code);
    if (httpStatus) text += " (HTTP " + std::to_string(*httpStatus) + ")";
    if (!detail.empty()) text += " (" + detail + ")";
    return text;
}

} // namespace core
