/*
 * Runs a WebSocket task as a state object that is worked on by one I/O thread, to which the public
 * calls post their work through onIO(). Outgoing messages, pings and the close frame wait in
 * outbox for the connection to write them; incoming messages go to a waiting receiver or else into
 * inbox. Errors and cancellation end in failed(), which settles whatever is still waiting.
 * Completions are handed to callbackQueue, so user code does not run on the I/O thread. The mutex
 * covers what other threads read directly, such as the state and the peer's close code.
 */
#include "platform/core/WebSocketTask.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/WebSocketTaskState.h"

#include <boost/asio/post.hpp>

// The task's state and its calls; the connections themselves (the WebSocket protocol, plain and
// over TLS) are in WebSocketTaskPlain.cpp and WebSocketTaskTls.cpp.

namespace core {

namespace asio = boost::asio;

namespace {

// Runs `f` on the task's I/O thread, keeping the state alive until it has run.
template <typename F>
void onIO(WebSocketTask::Impl& impl, F f) {
    // post never runs the handler inside the call, even from the I/O thread itself, so callers
    // return before `f` runs. With one thread running the context, posted calls run one at a time.
    asio::post(*impl.ioc, [self = impl.shared_from_this(), f = std::move(f)]() mutable { f(*self); });
}

} // namespace

WebSocketTask::Impl::Impl(URLRequest r, std::shared_ptr<DispatchQueue> queue, WebSocketLimits l)
    : request(std::move(r)), callbackQueue(std::move(queue)), limits(l) {
    // Started in the constructor body, once the members are built, because run() may pick up
    // handlers at once. It starts before resume(), so calls on a suspended task are processed too.
    thread = std::thread([this] { ioc->run(); });
}

void WebSocketTask::Impl::setState(State s) {
    std::lock_guard lock(mutex);
    state = s;
}

void WebSocketTask::Impl::deliver(ReceiveCompletion completion, std::expected<Message, URLError> result) {
    // An empty completion loses the result: receive() with one still uses up a queued message.
    if (!completion) return;
    callbackQueue->async([completion = std::move(completion), result = std::move(result)]() mutable {
        completion(std::move(result));
    });
}

void WebSocketTask::Impl::complete(SendCompletion completion, std::optional<URLError> error) {
    if (!completion) return;
    callbackQueue->async([completion = std::move(completion), error = std::move(error)]() mutable {
        completion(std::move(error));
    });
}

void WebSocketTask::Impl::received(Message message) {
    // After cancel() or a failure the receivers have been answered already, so late messages are
    // dropped.
    if (cancelling || failure) return;
    if (!receivers.empty()) {
        auto receiver = std::move(receivers.front());
        receivers.pop_front();
        deliver(std::move(receiver), std::move(message));
        return;
    }
    // Tested before storing, so the limits themselves are allowed: with the default of 1000, the
    // 1000th unread message is kept and the 1001st ends the connection.
    if (inbox.size() + 1 > limits.maxQueuedMessages || inboxBytes + message.payload.size() > limits.maxQueuedBytes) {
        return failed(URLError::make(URLError::Code::dataLengthExceedsMaximum, false,
                                     "more than " + std::to_string(limits.maxQueuedMessages) + " messages or " +
                                         std::to_string(limits.maxQueuedBytes) +
                                         " bytes arrived unread; the connection was dropped"));
    }
    inboxBytes += message.payload.size();
    inbox.push_back(std::move(message));
}

std::optional<WebSocketTask::Message> WebSocketTask::Impl::takeFromInbox() {
    if (inbox.empty()) return std::nullopt;
    Message message = std::move(inbox.front());
    inbox.pop_front();
    // The size is read from the moved-out message, as the queue entry is gone. inboxBytes must
    // stay the sum of the queued payloads, or the byte limit would drift.
    inboxBytes -= message.payload.size();
    return message;
}

void WebSocketTask::Impl::pongReceived() {
    // Pongs are matched to pings by order alone: the oldest waiter is completed, and a pong nobody
    // waits for is ignored.
    if (pongWaiters.empty()) return;
    auto waiter = std::move(pongWaiters.front());
    pongWaiters.pop_front();
    complete(std::move(waiter), std::nullopt);
}

void WebSocketTask::Impl::failed(URLError error) {
    // The first error stays, and later calls do not replace it. Once cancel() has been called,
    // whatever the connection reports is recorded as cancelled, so a deliberate close does not
    // look like a network fault.
    if (!failure) failure = cancelling ? URLError::make(URLError::Code::cancelled, false) : std::move(error);
    opened = false;
    setState(State::completed);
    // Messages that arrived before the failure go out ahead of the error. Those left over stay in
    // inbox for later receive() calls.
    while (!receivers.empty() && !inbox.empty()) {
        deliver(std::move(receivers.front()), *takeFromInbox());
        receivers.pop_front();
    }
    for (auto& receiver : receivers) deliver(std::move(receiver), std::unexpected(*failure));
    receivers.clear();
    for (auto& out : outbox) complete(std::move(out.completion), *failure);
    outbox.clear();
    for (auto& waiter : pongWaiters) complete(std::move(waiter), *failure);
    pongWaiters.clear();
    if (connection) connection->abort();
}

std::shared_ptr<WebSocketTask> WebSocketTask::make(URLRequest request, std::shared_ptr<DispatchQueue> callbackQueue,
                                                   WebSocketLimits limits) {
    if (!callbackQueue) callbackQueue = DispatchQueue::makeSerial("WebSocketTask.callbacks");
    // The constructor is private, which rules out make_shared for the task itself.
    return std::shared_ptr<WebSocketTask>(
        new WebSocketTask(std::make_shared<Impl>(std::move(request), std::move(callbackQueue), limits)));
}

WebSocketTask::WebSocketTask(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

WebSocketTask::~WebSocketTask() {
    onIO(*impl_, [](Impl& impl) {
        if (impl.connection) impl.connection->abort();
    });
    impl_->work.reset();
    // stop() makes run() return without waiting for pending handlers, so the join below is not
    // held up by an idle connection.
    impl_->ioc->stop();
    // The last reference may be dropped on the I/O thread, and a thread cannot join itself.
    if (impl_->thread.get_id() == std::this_thread::get_id()) {
        impl_->thread.detach();
        return;
    }
    impl_->thread.join();
    // Suspended operations hold the state; destroying the context releases them.
    impl_->connection.reset();
    // The state owns the context while the context's pending handlers own the state; this breaks
    // that cycle.
    impl_->ioc.reset();
}

void WebSocketTask::resume() {
    {
        // Test and change happen under one lock, so of two simultaneous resume() calls only one
        // opens a connection. On a completed task the call does nothing.
        std::lock_guard lock(impl_->mutex);
        if (impl_->state != State::suspended) return;
        impl_->state = State::connecting;
    }
    onIO(*impl_, [](Impl& impl) {
        const auto& scheme = impl.request.url.scheme();
        if (scheme != "ws" && scheme != "wss") {
            // Request errors are not returned from resume(); they reach the caller through the
            // completions of sends, receives and pings.
            return impl.failed(URLError::make(URLError::Code::unsupportedURL, true, "only ws and wss are spoken"));
        }
        if (impl.request.url.host().empty()) return impl.failed(URLError::make(URLError::Code::badURL, true, "no host"));
        for (const auto& [name, value] : impl.request.headers.fields()) {
            // A line break would end the field early and turn the rest into another header line,
            // and a colon would cut the name short. The explicit length 3 keeps the NUL in the
            // search set; as a plain C string the set would stop before it.
            if (name.empty() || name.find_first_of(":\r\n") != std::string::npos ||
                value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
                return impl.failed(URLError::make(URLError::Code::badURL, true, "invalid header field"));
            }
        }
        if (scheme == "wss") {
            openTlsWebSocket(impl.shared_from_this());
        } else {
            openPlainWebSocket(impl.shared_from_this());
        }
    });
}

void WebSocketTask::send(Message message, SendCompletion completion) {
    onIO(*impl_, [message = std::move(message), completion = std::move(completion)](Impl& impl) mutable {
        if (impl.failure || impl.cancelling) {
            return impl.complete(std::move(completion),
                                 impl.failure.value_or(URLError::make(URLError::Code::cancelled, false)));
        }
        // Without a connection the entry just waits in outbox, so messages may be sent before
        // resume().
        impl.outbox.push_back({Impl::Outgoing::Kind::message, std::move(message), std::move(completion), 0, {}});
        if (impl.connection) impl.connection->pumpWrites();
    });
}

void WebSocketTask::receive(ReceiveCompletion completion) {
    onIO(*impl_, [completion = std::move(completion)](Impl& impl) mutable {
        // The inbox is looked at before the failure: if two messages arrived and then the
        // connection broke, two calls get the messages and the third gets the error.
        if (std::optional<Message> message = impl.takeFromInbox()) {
            return impl.deliver(std::move(completion), std::move(*message));
        }
        if (impl.failure) return impl.deliver(std::move(completion), std::unexpected(*impl.failure));
        if (impl.cancelling) {
            return impl.deliver(std::move(completion), std::unexpected(URLError::make(URLError::Code::cancelled, false)));
        }
        impl.receivers.push_back(std::move(completion));
    });
}

void WebSocketTask::sendPing(SendCompletion pongReceived) {
    onIO(*impl_, [completion = std::move(pongReceived)](Impl& impl) mutable {
        if (impl.failure || impl.cancelling) {
            return impl.complete(std::move(completion),
                                 impl.failure.value_or(URLError::make(URLError::Code::cancelled, false)));
        }
        // The completion travels with the ping. failed() empties both outbox and pongWaiters, so
        // the caller gets an error whether or not the ping had gone out.
        impl.outbox.push_back({Impl::Outgoing::Kind::ping, {}, std::move(completion), 0, {}});
        if (impl.connection) impl.connection->pumpWrites();
    });
}

void WebSocketTask::cancel(std::uint16_t closeCode, std::string reason) {
    onIO(*impl_, [closeCode, reason = std::move(reason)](Impl& impl) mutable {
        // A second cancel() is ignored, so the first code and reason stand.
        if (impl.cancelling || impl.failure) return;
        impl.cancelling = true;
        // Receivers are answered now rather than after the closing handshake, which depends on the
        // peer.
        for (auto& receiver : impl.receivers) {
            impl.deliver(std::move(receiver), std::unexpected(URLError::make(URLError::Code::cancelled, false)));
        }
        impl.receivers.clear();
        // Unread messages are discarded, since receive() would otherwise still hand them out after
        // the cancellation.
        impl.inbox.clear();
        impl.inboxBytes = 0;
        if (!impl.opened) {
            // Still connecting (or never resumed): nothing to close politely.
            return impl.failed(URLError::make(URLError::Code::cancelled, true));
        }
        impl.setState(State::closing);
        // Appended at the back, behind messages that were already queued.
        impl.outbox.push_back({Impl::Outgoing::Kind::close, {}, {}, closeCode, std::move(reason)});
        impl.connection->pumpWrites();
    });
}

// Shows what the I/O thread has processed so far: right after cancel() it may still say open.
WebSocketTask::State WebSocketTask::state() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->state;
}

std::optional<std::uint16_t> WebSocketTask::closeCode() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->peerCloseCode;
}

std::string WebSocketTask::closeReason() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->peerCloseReason;
}

// The reference points into the task's state, so copy the request if it is needed after the task
// is gone.
const URLRequest& WebSocketTask::originalRequest() const { return impl_->request; }

} // namespace core
