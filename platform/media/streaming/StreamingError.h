#pragma once

#include <expected>
#include <functional>
#include <string>

namespace media {

// Why an operation of the streaming component failed. The description is in the user's words and
// is what a screen shows: it never carries an address, a stream key or the system's own (English)
// reasons, which go in the detail, for the log alone.
struct StreamingError {
    enum class Code {
        InvalidAddress,
        UnsupportedScheme,
        ConnectionFailed,
        TimedOut,
        SecureConnectionFailed,
        Rejected,
        NotConnected,
        PublishFailed,
        ConnectionLost,
        NotAuthorized,
        DeviceUnavailable,
        EncoderFailed,
        InvalidState,
    };

    Code code;
    std::string description;
    std::string detail;

    static StreamingError make(Code code, const std::string& detail = {});
    // With what the server's status code means (rtmp::statusReasonForUser; none: the words alone)
    // after the words.
    static StreamingError withStatus(Code code, const std::string& statusReason, const std::string& detail = {});
    // The description and the detail, for a log line.
    std::string logText() const;
};

using StreamingResult = std::expected<void, StreamingError>;
using StreamingCompletion = std::function<void(StreamingResult result)>;

} // namespace media
