#pragma once

// Internal to platform/media: the inside of an RTMP connection, shared with its streams.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/DispatchQueue.h"
#include "platform/media/streaming/AMF0.h"
#include "platform/media/streaming/RTMPCommandInbox.h"
#include "platform/media/streaming/RTMPConnection.h"
#include "platform/media/streaming/RTMPSession.h"
#include "platform/media/streaming/RTMPSocket.h"

namespace media {

struct RTMPConnection::Impl {
    using Deadline = rtmp::RTMPSocket::Clock::time_point;

    std::shared_ptr<core::DispatchQueue> queue = core::DispatchQueue::makeSerial("media.rtmp.connection");

    mutable std::mutex mutex;
    std::condition_variable changed;
    double timeout = defaultTimeout;
    bool connected = false;
    bool lost = false;
    std::string endpoint; // scheme, host, port and application: what log lines and errors may name
    // Shared with operations in flight on other threads, so that closing never pulls them away
    // from under a send: it aborts the socket and they fail at once.
    std::shared_ptr<rtmp::RTMPSession> session;
    std::thread reader;
    double nextTransaction = 2; // 1 is the connect command's
    rtmp::CommandInbox inbox;
    // Who hears that the connection was lost: the owner (on the main queue) and the streams
    // publishing on it (on the thread that found out).
    LostHandler lostHandler;
    std::map<std::uint64_t, LostHandler> lossListeners;
    std::uint64_t nextLossListener = 1;

    ~Impl();

    Deadline deadline() const;
    StreamingResult connect(const std::string& url);
    void close();

    // Sends a command and waits for its _result or _error (the whole reply).
    std::expected<std::vector<rtmp::AMFValue>, StreamingError> call(const std::string& name,
                                                                    std::vector<rtmp::AMFValue> arguments,
                                                                    std::uint32_t streamId,
                                                                    std::optional<rtmp::AMFValue> commandObject);
    // Sends a command that has no reply.
    StreamingResult notify(const std::string& name, std::vector<rtmp::AMFValue> arguments, std::uint32_t streamId);
    // The next onStatus information object for a stream.
    std::expected<rtmp::AMFValue, StreamingError> waitForStatus(std::uint32_t streamId);
    StreamingResult send(std::uint32_t chunkStream, std::uint8_t type, std::uint32_t timestamp, std::uint32_t streamId,
                         std::string_view payload);
    bool isConnected() const;
    std::uint64_t addLossListener(LostHandler listener);
    void removeLossListener(std::uint64_t listener);

private:
    // An open connection went away without close(): it is closed for good, and the owner and the
    // streams hear of it once.
    void connectionLost(const rtmp::SocketError& error);
    std::shared_ptr<rtmp::RTMPSession> currentSession() const;
    void readLoop(std::shared_ptr<rtmp::RTMPSession> reading);
    StreamingError lostError() const;
};

// Hands a connection's or stream's outcome to its caller on the main queue.
inline void completeOnMain(const StreamingCompletion& completion, StreamingResult result) {
    if (!completion) return;
    core::DispatchQueue::main().async([completion, result = std::move(result)] { completion(result); });
}

} // namespace media
