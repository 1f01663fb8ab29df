#pragma once

// Internal to platform/media: the user's words for why a pipeline cannot play (FFmpeg's own,
// English, text goes to the log only).

#include <string>

namespace media::detail::failureText {

std::string refusedAddress();
std::string unsupported();
// The media has pictures that this build cannot decode.
std::string picturesCannotBeShown();
std::string playlistTooLarge();
std::string tooManyRequests();
std::string connectionLost();
std::string liveStopped();
std::string missingPart();
std::string noMedia();
std::string cannotSeek();
std::string librariesUnavailable();
std::string certificateRefused();
// Why opening or reading failed with FFmpeg's error `code`.
std::string forCode(int code);
// `code` is a server's answer (an HTTP error status), which asking again would get again.
bool isServerAnswer(int code);

} // namespace media::detail::failureText
