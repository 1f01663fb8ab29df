#pragma once

// The state of one WebSocketTask, shared by the task and the connection that serves it. Only the
// task's own sources include this; it brings in the I/O context but no WebSocket or TLS code, which
// lives in one source per kind of connection (WebSocketTaskPlain.cpp, WebSocketTaskTls.cpp).

#include "platform/core/WebSocketTask.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <deque>
#include <mutex>
#include <thread>

namespace core {

// The write side of one connection, whatever its stream type.
class WebSocketConnection {
public:
    virtual ~WebSocketConnection() = default;
    virtual void pumpWrites() = 0;
    virtual void abort() = 0;
};

struct WebSocketTask::Impl : std::enable_shared_from_this<WebSocketTask::Impl> {
    struct Outgoing {
        enum class Kind { message, ping, close } kind;
        Message message;
        SendCompletion completion;
        std::uint16_t closeCode = 0;
        std::string closeReason;
    };

    URLRequest request;
    std::shared_ptr<DispatchQueue> callbackQueue;
    WebSocketLimits limits;
    std::unique_ptr<boost::asio::io_context> ioc = std::make_unique<boost::asio::io_context>();
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work{ioc->get_executor()};
    std::thread thread;

    mutable std::mutex mutex;
    State state = State::suspended;
    std::optional<std::uint16_t> peerCloseCode;
    std::string peerCloseReason;

    // Owned by the I/O thread.
    std::shared_ptr<WebSocketConnection> connection;
    bool opened = false;
    bool cancelling = false;
    std::optional<URLError> failure;
    std::deque<Message> inbox;
    std::size_t inboxBytes = 0;
    std::deque<ReceiveCompletion> receivers;
    std::deque<Outgoing> outbox;
    std::deque<SendCompletion> pongWaiters;

    Impl(URLRequest r, std::shared_ptr<DispatchQueue> queue, WebSocketLimits l);

    void setState(State s);
    void deliver(ReceiveCompletion completion, std::expected<Message, URLError> result);
    void complete(SendCompletion completion, std::optional<URLError> error);
    // I/O thread: a message arrived. Unread messages beyond the limits end the connection.
    void received(Message message);
    // I/O thread: the oldest unread message, if any.
    std::optional<Message> takeFromInbox();
    void pongReceived();
    // I/O thread: the connection ended. Messages already received stay readable; after them every
    // receive gets the error.
    void failed(URLError error);
};

// I/O thread: creates the connection for the task's URL (ws or wss), stores it in the state and
// starts opening it. Each is defined in the source of its kind of connection.
void openPlainWebSocket(const std::shared_ptr<WebSocketTask::Impl>& impl);
void openTlsWebSocket(const std::shared_ptr<WebSocketTask::Impl>& impl);

} // namespace core
