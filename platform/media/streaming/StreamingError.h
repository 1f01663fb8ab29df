#pragma once

#include <expected>
#include <functional>
#include <string>

namespace media {

// Why an operation of the streaming component failed. Descriptions are in the user's language and
// never carry a stream key or the query of an address.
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

    static StreamingError make(Code code, const std::string& detail = {});
};

using StreamingResult = std::expected<void, StreamingError>;
using StreamingCompletion = std::function<void(StreamingResult result)>;

} // namespace media
