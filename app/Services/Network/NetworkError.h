#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Models/Coding/DecodeError.h"
#include "platform/core/URLError.h"

// The one error of the API client. Each case has a fixed Chinese user message
// (errorDescription()); serverError shows the back end's own message alone.
class NetworkError {
public:
    enum class Kind {
        decodingError,
        serverError,
        networkError,
        invalidURL,
        noData,
        unauthorized,
        sessionEnded,
        unknown
    };

    static NetworkError decodingError(DecodeError error);
    // `status`: the HTTP status of the reply that said it, 0 where none is known.
    static NetworkError serverError(int64_t code, std::string message, int status = 0);
    static NetworkError networkError(core::URLError error);
    // What a send that failed in the transport gives its caller: a networkError, except a reply
    // cut off at the size limit, which is a decodingError (it is the reply that is unusable).
    static NetworkError transportFailure(core::URLError error);
    static NetworkError invalidURL();
    static NetworkError noData();
    static NetworkError unauthorized();
    // The request was begun under a session that has ended since (a sign-out, another sign-in): its
    // answer belongs to no one, and whoever asked drops it without a word.
    static NetworkError sessionEnded();
    // `detail` says what went wrong when the client itself refused to send (shown after the text).
    static NetworkError unknown(std::string detail = {});

    Kind kind() const { return kind_; }
    // serverError only: the envelope's code or the HTTP status, and the message shown; unknown:
    // the detail, if any.
    int64_t code() const { return code_; }
    const std::string& message() const { return message_; }
    // serverError only: the HTTP status of the reply, 0 where none is known.
    int status() const { return status_; }
    const std::optional<DecodeError>& decodingFailure() const { return decodingFailure_; }
    const std::optional<core::URLError>& transportError() const { return transportError_; }

    // "数据解析失败: 数据格式不正确" (what did not decode goes to the log), the server's message, "网络错误: …", "无效的URL", "没有数据返回",
    // "登录已过期，请重新登录", "登录状态已改变，请求已取消" or "未知错误" (with ": " and the detail when
    // there is one).
    std::string errorDescription() const;
    std::string localizedDescription() const { return errorDescription(); }

private:
    explicit NetworkError(Kind kind) : kind_(kind) {}

    Kind kind_;
    int64_t code_ = 0;
    int status_ = 0;
    std::string message_;
    std::optional<DecodeError> decodingFailure_;
    std::optional<core::URLError> transportError_;
};
