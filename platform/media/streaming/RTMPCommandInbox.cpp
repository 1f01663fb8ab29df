/*
 * Checks and sorts the server's commands, then holds them until a waiting call asks. Command::read
 * turns a message into values, keep files it as a reply by transaction or as a status by stream,
 * and the take methods move it out again. A call announces its transaction with expectReply before
 * sending, which exempts the reply from the bound on unasked ones.
 */
#include "platform/media/streaming/RTMPCommandInbox.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/media/streaming/RTMPSession.h"

namespace media::rtmp {

std::optional<Command> Command::read(const Message& message) {
    if (message.type != CommandAMF0) return std::nullopt;
    auto values = decodeAll(message.payload);
    // Two values and a string name are what name() and transaction() index without checking.
    if (!values || values->size() < 2 || (*values)[0].type != AMFValue::Type::String) return std::nullopt;
    return Command{message.streamId, std::move(*values)};
}

namespace {

// A number that is whole and between the bounds: what a server's number must be to name a
// transaction or a stream.
bool isWholeBetween(const AMFValue& value, double lowest, double highest) {
    return value.type == AMFValue::Type::Number && std::isfinite(value.number) &&
           value.number == std::trunc(value.number) && value.number >= lowest && value.number <= highest;
}

// Above it, a double no longer holds every whole number.
constexpr double largestTransaction = 9007199254740992.0;

} // namespace

// Replies are kept in a map ordered by this number, and a NaN would break that order.
std::optional<double> Command::transaction() const {
    if (!isWholeBetween(values[1], 0, largestTransaction)) return std::nullopt;
    return values[1].number;
}

std::optional<std::uint32_t> createdStreamId(const std::vector<AMFValue>& reply) {
    // A reply holds name, transaction, command object and then the stream id. The upper bound is
    // the largest 32-bit value, so the cast below loses nothing: 5 gives 5, while 1.5 or -1 gives
    // none.
    if (reply.size() < 4 || reply[0].string != "_result" || !isWholeBetween(reply[3], 0, 4294967295.0))
        return std::nullopt;
    return static_cast<std::uint32_t>(reply[3].number);
}

void CommandInbox::expectReply(double transaction) { awaited_.insert(transaction); }

bool CommandInbox::keep(Command command) {
    const std::string& name = command.name();
    if (name == "_result" || name == "_error") {
        const std::optional<double> transaction = command.transaction();
        if (!transaction) return false;
        // A repeated unasked reply replaces the one held without a second entry in the queue.
        if (!awaited_.contains(*transaction) && !replies_.contains(*transaction)) {
            if (unasked_.size() >= maxUnaskedReplies) {
                // The seventeenth unasked reply pushes out the first.
                replies_.erase(unasked_.front());
                unasked_.pop_front();
            }
            unasked_.push_back(*transaction);
        }
        replies_[*transaction] = std::move(command.values);
        return true;
    }
    // The fourth value carries the status details; a status without it is not kept.
    if (name == "onStatus" && command.values.size() > 3) {
        if (statuses_.size() >= maxStatuses) statuses_.pop_front();
        statuses_.emplace_back(command.streamId, std::move(command.values[3]));
        return true;
    }
    return false;
}

std::optional<std::vector<AMFValue>> CommandInbox::takeReply(double transaction) {
    // Done even when no reply came, so that one arriving late counts as unasked and stays bounded.
    awaited_.erase(transaction);
    // A number left behind here could later evict a newer reply to the same transaction.
    std::erase(unasked_, transaction);
    const auto found = replies_.find(transaction);
    if (found == replies_.end()) return std::nullopt;
    std::vector<AMFValue> reply = std::move(found->second);
    replies_.erase(found);
    return reply;
}

bool CommandInbox::hasStatus(std::uint32_t streamId) const {
    return std::ranges::any_of(statuses_, [&](const auto& kept) { return kept.first == streamId; });
}

std::optional<AMFValue> CommandInbox::takeStatus(std::uint32_t streamId) {
    // Statuses are appended at the back, so the first match is the stream's oldest.
    const auto found = std::ranges::find_if(statuses_, [&](const auto& kept) { return kept.first == streamId; });
    if (found == statuses_.end()) return std::nullopt;
    AMFValue status = std::move(found->second);
    statuses_.erase(found);
    return status;
}

void CommandInbox::clear() {
    awaited_.clear();
    replies_.clear();
    unasked_.clear();
    statuses_.clear();
}

} // namespace media::rtmp
