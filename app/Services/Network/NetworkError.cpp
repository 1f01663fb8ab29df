/*
 * Builds each kind of API error through a named factory and turns it into the user's message. A
 * factory starts from the private constructor, which sets only the kind, then fills the fields
 * that kind carries; the others keep their defaults. errorDescription() later chooses its text by
 * kind.
 */
#include "Services/Network/NetworkError.h"

#include "platform/core/Log.h"

NetworkError NetworkError::decodingError(DecodeError error) {
    // What did not decode is for the log; the user reads that the data was not in shape.
    core::log("[NetworkService] reply not decodable: " + error.description());
    NetworkError e(Kind::decodingError);
    // The log line has to come before this move, which leaves the parameter's contents
    // unspecified.
    e.decodingFailure_ = std::move(error);
    return e;
}

NetworkError NetworkError::serverError(int64_t code, std::string message, int status) {
    NetworkError e(Kind::serverError);
    e.code_ = code;
    e.status_ = status;
    e.message_ = std::move(message);
    return e;
}

NetworkError NetworkError::networkError(core::URLError error) {
    NetworkError e(Kind::networkError);
    e.transportError_ = std::move(error);
    return e;
}

NetworkError NetworkError::transportFailure(core::URLError error) {
    // The transport error is dropped in this case: transportError() stays empty and
    // decodingFailure() holds the reason.
    if (error.code == core::URLError::Code::dataLengthExceedsMaximum)
        return decodingError(
            DecodeError{DecodeError::Kind::dataCorrupted, {}, "the reply is larger than the client reads"});
    return networkError(std::move(error));
}

NetworkError NetworkError::invalidURL() { return NetworkError(Kind::invalidURL); }
NetworkError NetworkError::noData() { return NetworkError(Kind::noData); }
NetworkError NetworkError::unauthorized() { return NetworkError(Kind::unauthorized); }
NetworkError NetworkError::sessionEnded() { return NetworkError(Kind::sessionEnded); }
NetworkError NetworkError::unknown(std::string detail) {
    NetworkError e(Kind::unknown);
    e.message_ = std::move(detail);
    return e;
}

std::string NetworkError::errorDescription() const {
    switch (kind_) {
    case Kind::decodingError: return "数据解析失败: 数据格式不正确";
    // Shown as given, so an empty server message yields an empty description.
    case Kind::serverError: return message_;
    case Kind::networkError:
        return "网络错误: " + (transportError_ ? transportError_->localizedDescription() : std::string());
    case Kind::invalidURL: return "无效的URL";
    case Kind::noData: return "没有数据返回";
    case Kind::unauthorized: return "登录已过期，请重新登录";
    case Kind::sessionEnded: return "登录状态已改变，请求已取消";
    case Kind::unknown: break;
    }
    // With the detail "x" this gives "未知错误: x"; without one there is no trailing colon.
    return message_.empty() ? "未知错误" : "未知错误: " + message_;
}
