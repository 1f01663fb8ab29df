#pragma once

// Internal to platform/media: what the reading thread keeps of the server's commands until the
// calls waiting on them take it: the reply (_result or _error) of a transaction, and the status
// (onStatus) of a stream.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "platform/media/streaming/AMF0.h"
#include "platform/media/streaming/RTMPChunkReader.h"

namespace media::rtmp {

// A command message as the client reads it: every value, the name (a string) and the transaction
// first.
struct Command {
    std::uint32_t streamId = 0;
    std::vector<AMFValue> values;

    const std::string& name() const { return values[0].string; }
    // The transaction a reply answers: a whole number; none for anything else.
    std::optional<double> transaction() const;
    // Reads a command message (type 20); none for another type or a payload that is no command.
    static std::optional<Command> read(const Message& message);
};

// The stream a createStream reply names; none for a reply that names none, or no whole number a
// stream id holds.
std::optional<std::uint32_t> createdStreamId(const std::vector<AMFValue>& reply);

// What a server sends is kept until the calls take it, within bounds: the reply to a transaction a
// call waits for; up to maxUnaskedReplies others (a server may answer before it is asked; the
// oldest give way); statuses of every stream up to maxStatuses (the oldest give way).
// Not thread-safe: its owner holds its lock around every call.
class CommandInbox {
public:
    static constexpr std::size_t maxUnaskedReplies = 16;
    // Statuses kept, of every stream together.
    static constexpr std::size_t maxStatuses = 64;

    // A call waits for the reply to `transaction` (a whole number), until it takes it.
    void expectReply(double transaction);
    // Keeps a reply or a status; true when the command was kept.
    bool keep(Command command);

    bool hasReply(double transaction) const { return replies_.contains(transaction); }
    // The reply, if it came; the transaction is no longer waited for either way.
    std::optional<std::vector<AMFValue>> takeReply(double transaction);
    bool hasStatus(std::uint32_t streamId) const;
    // The stream's oldest status kept.
    std::optional<AMFValue> takeStatus(std::uint32_t streamId);
    void clear();

    // What it holds now.
    std::size_t replies() const { return replies_.size(); }
    std::size_t statuses() const { return statuses_.size(); }

private:
    std::set<double> awaited_;
    std::map<double, std::vector<AMFValue>> replies_;
    // The transactions of the replies kept that no call waited for, oldest first.
    std::deque<double> unasked_;
    std::deque<std::pair<std::uint32_t, AMFValue>> statuses_;
};

} // namespace media::rtmp
