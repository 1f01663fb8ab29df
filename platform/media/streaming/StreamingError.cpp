/*
 * Builds errors that keep two texts apart: a description chosen by code, in the user's words, and
 * a technical detail that logText joins to it.
 */
#include "platform/media/streaming/StreamingError.h"

#include "platform/ui/system/SystemText.h"

namespace media {

StreamingError StreamingError::make(Code code, const std::string& detail) {
    using ui::systemText;
    std::string text;
    // There is no default branch, so a new Code needs its own case here; without one the
    // description stays empty.
    switch (code) {
    case Code::InvalidAddress: text = systemText("推流地址无效", "The streaming address is invalid"); break;
    case Code::UnsupportedScheme:
        text = systemText("不支持该推流地址", "Only rtmp and rtmps addresses are supported");
        break;
    case Code::ConnectionFailed: text = systemText("无法连接服务器", "Cannot connect to the server"); break;
    case Code::TimedOut: text = systemText("连接超时", "The connection timed out"); break;
    case Code::SecureConnectionFailed: text = systemText("安全连接失败", "The secure connection failed"); break;
    case Code::Rejected: text = systemText("服务器拒绝了连接", "The server refused the connection"); break;
    case Code::NotConnected: text = systemText("尚未连接服务器", "Not connected to the server"); break;
    case Code::PublishFailed: text = systemText("服务器拒绝了推流", "The server refused the stream"); break;
    case Code::ConnectionLost:
        text = systemText("与服务器的连接已断开", "The connection to the server was lost");
        break;
    case Code::NotAuthorized: text = systemText("没有访问该设备的权限", "Access to the device is not allowed"); break;
    case Code::DeviceUnavailable: text = systemText("设备不可用", "The device is not available"); break;
    case Code::EncoderFailed: text = systemText("编码失败", "Encoding failed"); break;
    case Code::InvalidState: text = systemText("当前状态下无法执行", "Not possible in the current state"); break;
    }
    return {code, text, detail};
}

// A publish refused with NetStream.Publish.BadName gives, in English, the description "The server
// refused the stream: the stream's name is not valid or already taken", while the code itself
// stays in detail.
StreamingError StreamingError::withStatus(Code code, const std::string& statusReason, const std::string& detail) {
    StreamingError error = make(code, detail);
    // The separator goes through systemText too, so that its punctuation goes with the language of
    // the texts on either side.
    if (!statusReason.empty()) error.description += ui::systemText("：", ": ") + statusReason;
    return error;
}

std::string StreamingError::logText() const { return detail.empty() ? description : description + " (" + detail + ")"; }

} // namespace media
