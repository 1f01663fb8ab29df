#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/URLError.h"
#include "platform/core/URLRequest.h"

namespace core {

class DispatchQueue;

// What a WebSocket connection holds and waits for before it gives up on its peer.
struct WebSocketLimits {
    // Messages received but not yet read: beyond either bound the connection is dropped with
    // dataLengthExceedsMaximum (a peer flooding a client that is not reading cannot fill memory).
    std::size_t maxQueuedMessages = 1000;
    std::size_t maxQueuedBytes = 8u * 1024u * 1024u;
    // One message larger than this drops the connection the same way.
    std::size_t maxMessageBytes = 4u * 1024u * 1024u;
    // Seconds without anything from the peer before the connection counts as dead (timedOut); a
    // ping goes out after half of it, and any frame, its pong included, counts as life.
    double idleTimeout = 60.0;
};

// A WebSocket client connection (ws or wss; wss verifies the certificate and the host name).
// Created suspended; resume() opens it with the request's URL and header fields; connecting and
// the opening handshake must finish within the request's timeout (else timedOut). Control pings
// from the peer are answered by the transport; the limits bound what waits unread and how long
// the peer may stay silent. Every completion runs on the task's callback queue, in the order the
// events happened.
class WebSocketTask : public std::enable_shared_from_this<WebSocketTask> {
public:
    struct Message {
        enum class Kind { text, data };
        Kind kind = Kind::text;
        std::string payload;

        static Message text(std::string payload) { return {Kind::text, std::move(payload)}; }
        static Message data(std::string bytes) { return {Kind::data, std::move(bytes)}; }
        bool operator==(const Message&) const = default;
    };
    enum class State { suspended, connecting, open, closing, completed };

    static constexpr std::uint16_t closeNormal = 1000;
    static constexpr std::uint16_t closeGoingAway = 1001;

    using ReceiveCompletion = std::function<void(std::expected<Message, URLError>)>;
    using SendCompletion = std::function<void(std::optional<URLError>)>;

    // Callbacks run on `callbackQueue`, or on a serial queue of the task's own when it is empty.
    static std::shared_ptr<WebSocketTask> make(URLRequest request, std::shared_ptr<DispatchQueue> callbackQueue = {},
                                               WebSocketLimits limits = {});
    // Closes the connection at once (no closing handshake) if it is still open.
    ~WebSocketTask();
    WebSocketTask(const WebSocketTask&) = delete;
    WebSocketTask& operator=(const WebSocketTask&) = delete;

    void resume();
    // Queued until the connection is open; completes with an error if it never opens or fails.
    void send(Message message, SendCompletion completion = {});
    // Completes once with the next message, or with the error that ended the connection (a refused
    // opening handshake carries its HTTP status; a peer's close, its code in closeCode()).
    void receive(ReceiveCompletion completion);
    // A control ping; the completion runs when the pong arrives, or with an error.
    void sendPing(SendCompletion pongReceived);
    // Sends a close frame with the code and reason, then ends the connection. Outstanding and
    // later receives and sends fail with cancelled.
    void cancel(std::uint16_t closeCode = closeNormal, std::string reason = {});

    State state() const;
    // The code and reason of the close frame the peer sent, once it has closed.
    std::optional<std::uint16_t> closeCode() const;
    std::string closeReason() const;
    const URLRequest& originalRequest() const;

    struct Impl;

private:
    explicit WebSocketTask(std::shared_ptr<Impl> impl);
    std::shared_ptr<Impl> impl_;
};

} // namespace core
