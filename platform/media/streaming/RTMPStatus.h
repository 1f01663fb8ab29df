#pragma once

// Internal to platform/media: a server's status code as logs and error texts may show it.

#include <string>
#include <string_view>

namespace media::rtmp {

// `code` when it reads as a status code ("NetStream.Publish.BadName": 1 to 64 letters and dots)
// and does not hold `secret` (the stream key, which a server may echo); else "unexpected status".
// A server's text never reaches a log line or an error text otherwise: it could carry the key, or a
// line break that forges log lines.
std::string shownStatusCode(std::string_view code, std::string_view secret = {});
// What a status code a server answered with means, in the user's words, for an error's
// description ("NetStream.Publish.BadName": the stream's name is taken or not valid); empty for a
// code without a meaning of its own beside the error's words, and for any other text (the code
// itself, in Latin letters, is for the log).
std::string statusReasonForUser(std::string_view code);

} // namespace media::rtmp
