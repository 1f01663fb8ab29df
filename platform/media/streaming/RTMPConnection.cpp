/*
 * Opens an RTMP connection and lets several threads share it. Public calls post their work to a
 * queue and hold the Impl, which does the blocking parts. A reader thread puts the server's
 * commands into the inbox and signals `changed`; call and waitForStatus sleep on it until their
 * answer, a loss or the deadline comes. One mutex guards the session pointer, the flags, the inbox
 * and the listeners, and it is released for socket work and while listeners run. `connected` stays
 * true after a loss until close, so the two flags together tell a lost connection from one never
 * made.
 */
#include "platform/media/streaming/RTMPConnection.h"

#include <chrono>

#include "platform/core/Log.h"
#include "platform/core/URL.h"
#include "platform/media/streaming/RTMPConnectionImpl.h"
#include "platform/media/streaming/RTMPStatus.h"

namespace media {

using rtmp::AMFValue;
using rtmp::SocketError;

namespace {

// The last group of kinds adds the socket's own detail to the endpoint, since their common code
// says little about the cause.
StreamingError fromSocket(const SocketError& error, const std::string& endpoint) {
    switch (error.kind) {
    case SocketError::Kind::TimedOut: return StreamingError::make(StreamingError::Code::TimedOut, endpoint);
    case SocketError::Kind::Secure: return StreamingError::make(StreamingError::Code::SecureConnectionFailed, endpoint);
    case SocketError::Kind::Closed: return StreamingError::make(StreamingError::Code::ConnectionLost, endpoint);
    case SocketError::Kind::Aborted: return StreamingError::make(StreamingError::Code::NotConnected, endpoint);
    case SocketError::Kind::Resolve:
    case SocketError::Kind::Refused:
    case SocketError::Kind::Other:
        return StreamingError::make(StreamingError::Code::ConnectionFailed, endpoint + ": " + error.detail);
    }
    return StreamingError::make(StreamingError::Code::ConnectionFailed, endpoint);
}

} // namespace

// ---- The inside -----------------------------------------------------------------------------------

RTMPConnection::Impl::~Impl() { close(); }

// Turns the timeout into a fixed point in time, so that several steps can share one allowance. It
// takes the mutex, so callers must not hold it.
RTMPConnection::Impl::Deadline RTMPConnection::Impl::deadline() const {
    std::lock_guard lock(mutex);
    return rtmp::RTMPSocket::Clock::now() +
           std::chrono::duration_cast<rtmp::RTMPSocket::Clock::duration>(std::chrono::duration<double>(timeout));
}

bool RTMPConnection::Impl::isConnected() const {
    std::lock_guard lock(mutex);
    return connected && !lost;
}

// Reads the endpoint without locking; its callers in this file hold the mutex.
StreamingError RTMPConnection::Impl::lostError() const {
    return StreamingError::make(StreamingError::Code::ConnectionLost, endpoint);
}

// Runs in stages: check the address, open the socket, shake hands, start the reader, send the
// connect command. A stage that fails after the session is stored calls close, which undoes the
// earlier ones, before it returns the error.
StreamingResult RTMPConnection::Impl::connect(const std::string& text) {
    const auto url = core::URL::parse(text);
    if (!url || !url->isAbsolute()) return std::unexpected(StreamingError::make(StreamingError::Code::InvalidAddress));
    const bool secure = url->scheme() == "rtmps";
    if (url->scheme() != "rtmp" && !secure)
        return std::unexpected(StreamingError::make(StreamingError::Code::UnsupportedScheme));
    std::string application = core::percentDecode(url->path());
    while (!application.empty() && application.front() == '/') application.erase(application.begin());
    while (!application.empty() && application.back() == '/') application.pop_back();
    if (url->host().empty() || application.empty())
        return std::unexpected(StreamingError::make(StreamingError::Code::InvalidAddress));
    // A path of "/live/" becomes the application "live"; without a port, rtmps uses 443 and rtmp
    // 1935.
    const int port = url->port().value_or(secure ? 443 : 1935);
    const std::string base = url->scheme() + "://" + url->host() + ":" + std::to_string(port) + "/" + application;
    {
        std::lock_guard lock(mutex);
        // A connection that was lost passes this check and is made anew.
        if (connected && !lost) return std::unexpected(StreamingError::make(StreamingError::Code::InvalidState));
    }
    // Joins a reader left from a lost connection. Assigning a new thread to `reader` while the old
    // one is still joinable would end the process.
    close();
    {
        std::lock_guard lock(mutex);
        endpoint = base;
        // close has just set this, and call refuses to send while it is set.
        lost = false;
        // The connect command uses transaction 1 each time, so an old reply left here could be
        // taken for the new one.
        inbox.clear();
    }

    // Shared by the socket's connect and the handshake; the connect command below gets a deadline
    // of its own.
    const auto until = deadline();
    auto opened = std::make_shared<rtmp::RTMPSession>(std::make_shared<rtmp::RTMPSocket>());
    {
        std::lock_guard lock(mutex);
        // Stored before the socket connects, so that close finds it on the failure paths below.
        session = opened;
    }
    if (auto r = opened->socket().connect(url->host(), port, secure, until); !r) {
        core::log("[RTMP] cannot connect to " + base + ": " + r.error().detail);
        close();
        return std::unexpected(fromSocket(r.error(), base));
    }
    if (auto r = opened->handshake(until); !r) {
        core::log("[RTMP] handshake with " + base + " failed: " + r.error().detail);
        close();
        // Only a timeout keeps its own code; another handshake failure is reported as a rejection.
        return std::unexpected(r.error().kind == SocketError::Kind::TimedOut
                                   ? fromSocket(r.error(), base)
                                   : StreamingError::make(StreamingError::Code::Rejected, base));
    }
    // Must run before the connect command, whose reply reaches the inbox only through this thread.
    // It uses `this` without owning it, so close joins it before the Impl can go.
    reader = std::thread([this, opened] { readLoop(opened); });

    // The query, if any, travels with the application name and the address, for the server only.
    const std::string query = url->query() ? "?" + *url->query() : std::string();
    auto reply = call("connect", {}, 0,
                      AMFValue::makeObject({{"app", AMFValue::makeString(application + query)},
                                            {"type", AMFValue::makeString("nonprivate")},
                                            {"flashVer", AMFValue::makeString("FMLE/3.0 (compatible; FMSc/1.0)")},
                                            {"tcUrl", AMFValue::makeString(base + query)}}));
    if (!reply) {
        core::log("[RTMP] " + base + " did not accept the connection");
        const auto code = reply.error().code == StreamingError::Code::TimedOut ? StreamingError::Code::TimedOut
                                                                               : StreamingError::Code::Rejected;
        close();
        return std::unexpected(StreamingError::make(code, base));
    }
    const std::string status = reply->size() > 3 ? (*reply)[3].stringProperty("code") : std::string();
    // A _result without a status code counts as accepted; an _error, or a code other than success,
    // does not.
    if ((*reply)[0].string != "_result" || (status != "NetConnection.Connect.Success" && !status.empty())) {
        const std::string shown = status.empty() ? std::string() : rtmp::shownStatusCode(status);
        core::log("[RTMP] " + base + " refused the connection" + (shown.empty() ? "" : ": " + shown));
        close();
        return std::unexpected(StreamingError::withStatus(StreamingError::Code::Rejected,
                                                          rtmp::statusReasonForUser(status),
                                                          shown.empty() ? base : base + ": " + shown));
    }
    {
        std::lock_guard lock(mutex);
        // Set only once the server has accepted. Until then connectionLost does nothing, so a
        // failure during set-up is reported by the result of connect and not by the lost handler.
        connected = true;
    }
    core::log("[RTMP] connected to " + base);
    return {};
}

// Can be called again or without a connection: nobody is told twice, because listeners are
// gathered only while the connection is open. The owner's lost handler is not called for a close.
void RTMPConnection::Impl::close() {
    // Streams still publishing on an open connection stop now rather than at their next send.
    std::vector<LostHandler> streams;
    StreamingError why = StreamingError::make(StreamingError::Code::ConnectionLost);
    {
        std::lock_guard lock(mutex);
        if (connected && !lost) {
            why = StreamingError::make(StreamingError::Code::ConnectionLost, endpoint);
            for (const auto& [id, listener] : lossListeners) streams.push_back(listener);
        }
    }
    // The abort ends the reader's long wait, so it has to come before the join.
    if (auto current = currentSession()) current->socket().abort();
    // Joined without the mutex, which the reader needs in order to finish.
    if (reader.joinable()) reader.join();
    {
        std::lock_guard lock(mutex);
        if (connected) core::log("[RTMP] closed the connection to " + endpoint);
        connected = false;
        lost = true;
        session.reset();
        // Wakes calls still waiting for a reply or a status, which then see `lost`.
        changed.notify_all();
    }
    for (const auto& listener : streams) listener(why);
}

std::shared_ptr<rtmp::RTMPSession> RTMPConnection::Impl::currentSession() const {
    std::lock_guard lock(mutex);
    return session;
}

// Holds its own pointer to the session, so the socket stays valid even after the Impl drops its
// own.
void RTMPConnection::Impl::readLoop(std::shared_ptr<rtmp::RTMPSession> reading) {
    for (;;) {
        // The reader waits for the server without end; closing aborts the socket.
        auto message = reading->receive(rtmp::RTMPSocket::Clock::now() + std::chrono::hours(24 * 365));
        if (!message) {
            // An abort comes from this side, so it is not reported as a loss.
            if (message.error().kind != SocketError::Kind::Aborted) connectionLost(message.error());
            std::lock_guard lock(mutex);
            // Set here as well because connectionLost returns early before the server has
            // accepted; without it, the connect command would wait for its full deadline.
            lost = true;
            changed.notify_all();
            return;
        }
        std::optional<rtmp::Command> command = rtmp::Command::read(*message);
        if (!command) continue;
        std::lock_guard lock(mutex);
        // Wakes every waiter, since several calls may wait on different transactions or streams;
        // each checks for its own.
        if (inbox.keep(std::move(*command))) changed.notify_all();
    }
}

// Sends a command and blocks until its reply, a loss or the deadline. An _error reply is returned
// like a _result, so the caller has to look at the name.
std::expected<std::vector<AMFValue>, StreamingError> RTMPConnection::Impl::call(const std::string& name,
                                                                                std::vector<AMFValue> arguments,
                                                                                std::uint32_t streamId,
                                                                                std::optional<AMFValue> commandObject) {
    double transaction;
    std::shared_ptr<rtmp::RTMPSession> current;
    {
        std::lock_guard lock(mutex);
        if (lost || !session) return std::unexpected(StreamingError::make(StreamingError::Code::NotConnected));
        // Transaction 1 is used for connect whatever the counter says.
        transaction = name == "connect" ? 1 : nextTransaction++;
        // Awaited before it is sent: the reply may come before the wait below starts.
        inbox.expectReply(transaction);
        current = session;
    }
    // The order on the wire is name, transaction, command object or null, then the arguments.
    std::vector<AMFValue> values{AMFValue::makeString(name), AMFValue::makeNumber(transaction),
                                 commandObject.value_or(AMFValue::makeNull())};
    for (auto& a : arguments) values.push_back(std::move(a));
    // Covers both the sending and the wait for the reply.
    const auto until = deadline();
    if (auto r = current->send(rtmp::CommandChunks, rtmp::CommandAMF0, 0, streamId, rtmp::encodeAll(values), until);
        !r) {
        {
            std::lock_guard lock(mutex);
            (void)inbox.takeReply(transaction);
        }
        if (r.error().kind != SocketError::Kind::Aborted) connectionLost(r.error());
        return std::unexpected(fromSocket(r.error(), endpoint));
    }
    std::unique_lock lock(mutex);
    const bool answered = changed.wait_until(lock, until, [&] { return lost || inbox.hasReply(transaction); });
    // Looked for before the other outcomes: a reply that came just before a loss still counts.
    if (std::optional<std::vector<AMFValue>> reply = inbox.takeReply(transaction)) return std::move(*reply);
    // False means the deadline passed with neither a reply nor a loss.
    if (!answered) return std::unexpected(StreamingError::make(StreamingError::Code::TimedOut, endpoint));
    return std::unexpected(lostError());
}

StreamingResult RTMPConnection::Impl::notify(const std::string& name, std::vector<AMFValue> arguments,
                                             std::uint32_t streamId) {
    // Transaction 0 asks for no reply, so nothing is registered in the inbox.
    std::vector<AMFValue> values{AMFValue::makeString(name), AMFValue::makeNumber(0), AMFValue::makeNull()};
    for (auto& a : arguments) values.push_back(std::move(a));
    return send(rtmp::CommandChunks, rtmp::CommandAMF0, 0, streamId, rtmp::encodeAll(values));
}

std::expected<AMFValue, StreamingError> RTMPConnection::Impl::waitForStatus(std::uint32_t streamId) {
    const auto until = deadline();
    std::unique_lock lock(mutex);
    // The condition is tested before sleeping, so a status that came earlier is returned at once.
    // Its meaning is left to the caller.
    const bool arrived = changed.wait_until(lock, until, [&] { return lost || inbox.hasStatus(streamId); });
    if (std::optional<AMFValue> status = inbox.takeStatus(streamId)) return std::move(*status);
    if (!arrived) return std::unexpected(StreamingError::make(StreamingError::Code::TimedOut, endpoint));
    return std::unexpected(lostError());
}

StreamingResult RTMPConnection::Impl::send(std::uint32_t chunkStream, std::uint8_t type, std::uint32_t timestamp,
                                           std::uint32_t streamId, std::string_view payload) {
    std::shared_ptr<rtmp::RTMPSession> current;
    {
        std::lock_guard lock(mutex);
        if (lost || !session)
            return std::unexpected(connected ? lostError() : StreamingError::make(StreamingError::Code::NotConnected));
        // Sending works on a copy of the pointer, so a slow send does not hold the mutex against
        // the reader.
        current = session;
    }
    if (auto r = current->send(chunkStream, type, timestamp, streamId, payload, deadline()); !r) {
        // A message cut off halfway leaves the chunk stream unreadable for the server.
        if (r.error().kind != SocketError::Kind::Aborted) connectionLost(r.error());
        return std::unexpected(fromSocket(r.error(), endpoint));
    }
    return {};
}

void RTMPConnection::Impl::connectionLost(const SocketError& error) {
    StreamingError why = StreamingError::make(StreamingError::Code::ConnectionLost);
    LostHandler owner;
    std::vector<LostHandler> streams;
    std::shared_ptr<rtmp::RTMPSession> current;
    {
        std::lock_guard lock(mutex);
        // The reader and a sender may notice the same loss; the first sets the flag under the lock
        // and the second leaves here, so it is reported once.
        if (!connected || lost) return;
        lost = true;
        changed.notify_all();
        why = error.kind == SocketError::Kind::TimedOut
                  ? StreamingError::make(StreamingError::Code::TimedOut, endpoint)
                  : StreamingError::make(StreamingError::Code::ConnectionLost, endpoint);
        core::log("[RTMP] the connection to " + endpoint + " was lost: " + error.detail);
        owner = lostHandler;
        // Copied so that they run without the mutex and may call back, for instance to remove
        // themselves.
        for (const auto& [id, listener] : lossListeners) streams.push_back(listener);
        current = session;
    }
    // The streams stop before the socket is cut, so that they hear why rather than of the cut.
    for (const auto& listener : streams) listener(why);
    if (current) current->socket().abort();
    // The owner hears on the main queue, whereas the stream listeners ran on the thread that found
    // the loss.
    if (owner) core::DispatchQueue::main().async([owner, why] { owner(why); });
}

// Returns the number that removeLossListener needs, as function objects cannot be compared with
// each other.
std::uint64_t RTMPConnection::Impl::addLossListener(LostHandler listener) {
    std::lock_guard lock(mutex);
    const std::uint64_t id = nextLossListener++;
    lossListeners[id] = std::move(listener);
    return id;
}

void RTMPConnection::Impl::removeLossListener(std::uint64_t listener) {
    std::lock_guard lock(mutex);
    lossListeners.erase(listener);
}

// ---- The connection --------------------------------------------------------------------------------

std::shared_ptr<RTMPConnection> RTMPConnection::make() { return std::shared_ptr<RTMPConnection>(new RTMPConnection); }

RTMPConnection::RTMPConnection() : impl_(std::make_shared<Impl>()) {}

RTMPConnection::~RTMPConnection() {
    // Operations still queued hold the inside alive and finish on their own; a connection no one
    // holds is closed by the last of them.
    auto impl = impl_;
    // Posted because close waits for the reader thread, which the thread dropping the connection
    // should not have to do.
    impl->queue->async([impl] { impl->close(); });
}

void RTMPConnection::connect(const std::string& url, StreamingCompletion completion) {
    auto impl = impl_;
    impl->queue->async(
        [impl, url, completion = std::move(completion)] { completeOnMain(completion, impl->connect(url)); });
}

void RTMPConnection::close(StreamingCompletion completion) {
    auto impl = impl_;
    impl->queue->async([impl, completion = std::move(completion)] {
        impl->close();
        completeOnMain(completion, {});
    });
}

bool RTMPConnection::isConnected() const { return impl_->isConnected(); }

// An empty handler turns the notice off. The handler in place at the moment of the loss is the one
// called.
void RTMPConnection::setConnectionLostHandler(LostHandler handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->lostHandler = std::move(handler);
}

double RTMPConnection::timeout() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->timeout;
}

void RTMPConnection::setTimeout(double seconds) {
    // Written this way round so that NaN is refused along with zero and negative values; the old
    // timeout then stays.
    if (!(seconds > 0)) return;
    std::lock_guard lock(impl_->mutex);
    // Applies to deadlines worked out from now on; a wait already begun keeps its own.
    impl_->timeout = seconds;
}

} // namespace media
