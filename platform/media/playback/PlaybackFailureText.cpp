/*
 * Gives the user's sentence for why playback cannot go on, as a Chinese and an English wording
 * passed to ui::systemText. Reasons the pipeline finds itself have a function each, while
 * forCode() picks a sentence for an FFmpeg error number. Once its retries are used up, the
 * pipeline asks isServerAnswer() whether the last failure was an HTTP status: if so forCode()
 * words it, otherwise connectionLost() does.
 */
#include "platform/media/playback/PlaybackFailureText.h"

extern "C" {
#include <libavutil/error.h>
}

#include <cerrno>

#include "platform/ui/system/SystemText.h"

namespace media::detail::failureText {

std::string refusedAddress() {
    return ui::systemText("不支持播放该地址的媒体", "Only http and https addresses can be played");
}

std::string unsupported() { return ui::systemText("不支持的媒体格式", "The media format is not supported"); }

std::string picturesCannotBeShown() {
    return ui::systemText("无法显示该视频的画面，无法播放", "The video's pictures cannot be shown, so it cannot be played");
}

std::string playlistTooLarge() { return ui::systemText("播放列表过大，无法播放", "The playlist is too large to play"); }

std::string tooManyRequests() {
    return ui::systemText("媒体请求次数过多，无法播放", "The media asks for too many requests to be played");
}

std::string connectionLost() {
    return ui::systemText("与服务器的连接已中断，无法继续播放",
                          "The connection to the server was lost; playback cannot go on");
}

std::string liveStopped() {
    return ui::systemText("直播已中断，暂时无法继续播放", "The live stream has stopped; playback cannot go on now");
}

std::string missingPart() {
    return ui::systemText("视频缺少一部分，无法继续播放", "A part of the video is missing; playback cannot go on");
}

// Said for media that is not live when the player's wait passes its bound again after the source
// was reopened; a live stream gets liveStopped().
std::string noMedia() {
    return ui::systemText("长时间没有收到新的媒体数据，无法继续播放",
                          "No media has come for a long time; playback cannot go on");
}

std::string cannotSeek() {
    return ui::systemText("服务器不支持在该文件中跳转读取，无法播放",
                          "The server cannot seek in this file, so it cannot be played");
}

std::string librariesUnavailable() {
    return ui::systemText("无法加载播放组件，暂时无法播放", "The player's libraries cannot be loaded");
}

std::string certificateRefused() {
    return ui::systemText("服务器的安全证书未通过验证，已拒绝连接", "The server's certificate was refused");
}

// FFmpeg folds statuses without a code of their own into two groups: 410 comes as
// AVERROR_HTTP_OTHER_4XX, 503 as AVERROR_HTTP_SERVER_ERROR. A code not listed gets the general
// sentence, so the result is never left unset.
std::string forCode(int code) {
    switch (code) {
    case AVERROR_HTTP_NOT_FOUND: return ui::systemText("找不到该媒体", "The media was not found");
    case AVERROR_HTTP_UNAUTHORIZED:
    case AVERROR_HTTP_FORBIDDEN: return ui::systemText("没有播放该媒体的权限", "Not allowed to play the media");
    case AVERROR_HTTP_BAD_REQUEST:
    case AVERROR_HTTP_OTHER_4XX: return ui::systemText("服务器无法提供该媒体", "The server cannot provide the media");
    case AVERROR_HTTP_SERVER_ERROR:
        return ui::systemText("服务器出错，暂时无法播放", "The server failed; the media cannot be played now");
    case AVERROR(ECONNREFUSED):
    case AVERROR(EHOSTUNREACH):
    case AVERROR(ENETUNREACH): return ui::systemText("无法连接服务器", "Cannot connect to the server");
    case AVERROR(ETIMEDOUT): return ui::systemText("连接超时", "The connection timed out");
    case AVERROR_INVALIDDATA:
    case AVERROR_DECODER_NOT_FOUND:
    case AVERROR_DEMUXER_NOT_FOUND:
    case AVERROR_STREAM_NOT_FOUND: return unsupported();
    default: return ui::systemText("无法播放该媒体", "The media cannot be played");
    }
}

// Keep these cases in step with the HTTP ones in forCode(): a status listed only there would be
// reported as a lost connection once the retries run out. A code of 0 is no answer either.
bool isServerAnswer(int code) {
    switch (code) {
    case AVERROR_HTTP_BAD_REQUEST:
    case AVERROR_HTTP_UNAUTHORIZED:
    case AVERROR_HTTP_FORBIDDEN:
    case AVERROR_HTTP_NOT_FOUND:
    case AVERROR_HTTP_OTHER_4XX:
    case AVERROR_HTTP_SERVER_ERROR: return true;
    default: return false;
    }
}

} // namespace media::detail::failureText
