// Feeds arbitrary bytes as the command messages (AMF0) an RTMP server sends once connected, to what
// the connection reads of them: each command decoded, the replies its calls read (the connect
// reply's status code, the stream a createStream reply names) and the status codes shown, then kept
// for the calls waiting on them. The input is a run of messages, each a stream id byte, a
// big-endian length of two bytes and the payload. Nothing may crash, leak, read out of bounds or
// convert a number out of range, and what is kept stays bounded: the replies awaited and a few
// others, statuses up to the inbox's bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzStats.h"
#include "platform/media/streaming/RTMPCommandInbox.h"
#include "platform/media/streaming/RTMPSession.h"
#include "platform/media/streaming/RTMPStatus.h"

using media::rtmp::AMFValue;
using media::rtmp::Command;
using media::rtmp::CommandInbox;
using media::rtmp::createdStreamId;
using media::rtmp::Message;
using media::rtmp::shownStatusCode;
using media::rtmp::statusReasonForUser;

namespace {

// connect (1), then createStream and what follows.
constexpr double awaited[] = {1, 2, 3, 4};
fuzzing::ReachedCount streamsCreated("a createStream reply naming a stream");
fuzzing::ReachedCount keptAny("a command kept");
bool createdAny = false;

void readAsTheCallsDo(const Command& command) {
    const std::vector<AMFValue>& reply = command.values;
    const std::string status = reply.size() > 3 ? reply[3].stringProperty("code") : std::string();
    (void)shownStatusCode(status);
    (void)statusReasonForUser(status);
    if (createdStreamId(reply)) createdAny = true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    CommandInbox inbox;
    bool kept = false;
    createdAny = false;
    for (double transaction : awaited) inbox.expectReply(transaction);
    while (rest.size() >= 3) {
        Message message;
        message.type = media::rtmp::CommandAMF0;
        message.streamId = static_cast<std::uint8_t>(rest[0]);
        const std::size_t length = static_cast<std::uint8_t>(rest[1]) << 8 | static_cast<std::uint8_t>(rest[2]);
        rest.remove_prefix(3);
        message.payload = std::string(rest.substr(0, length));
        rest.remove_prefix(std::min(length, rest.size()));
        std::optional<Command> command = Command::read(message);
        if (!command) continue;
        readAsTheCallsDo(*command);
        kept = inbox.keep(std::move(*command)) || kept;
        if (inbox.replies() > std::size(awaited) + CommandInbox::maxUnaskedReplies ||
            inbox.statuses() > CommandInbox::maxStatuses)
            std::abort();
    }
    if (kept) keptAny.add();
    if (createdAny) streamsCreated.add();
    if (std::optional<AMFValue> status = inbox.takeStatus(1)) (void)status->stringProperty("code");
    for (double transaction : awaited) (void)inbox.takeReply(transaction);
    return 0;
}
