/*
 * Scripts the answers of a loopback test server and lets a test look back at what reached it. A
 * test builds replies with the factories and registers them as routes. For a request, readTarget
 * fills in the path and query fields, record logs it, and replyFor picks the answer by route. The
 * state lives in Impl, shared between the test's thread and the server's, so access to routes,
 * log, frames and counters goes through its mutex. Functions ending in Locked expect the caller to
 * hold that mutex. The waitFor calls turn the same state into bounded waits.
 */
#include "support/MockBackend.h"
#include "support/MockBackendState.h"
#include "support/ReplyTiming.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <mutex>

#include <sys/socket.h>

// Replies, recorded requests and routing; the network side is in MockBackendHttp.cpp and
// MockBackendWebSocket.cpp.

namespace testsupport {

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // The size test comes first because std::equal is given no end for b and would read past it if
    // b were shorter.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // std::tolower is undefined for negative values, so a char above 127 has to go
               // through unsigned char.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Returns -1 for a character that is no hex digit, which decodePercent takes as "not an escape".
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Only %XX escapes are decoded: a '+' stays a plus, as the client writes a space as %20.
std::string decodePercent(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text: "%41" has size 3, so 0 + 2 < 3 holds and it
        // becomes 4 * 16 + 1 = 65, 'A'. A cut-off "%4" or a malformed "%zz" is copied through
        // unchanged.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int hi = hexValue(text[i + 1]);
            const int lo = hexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

// Drops one leading slash and keeps empty segments: "/a/b" gives "a", "b", while "/a/" gives "a"
// and "". Both "" and "/" give a single empty segment, so they match each other.
std::vector<std::string> splitPath(std::string_view path) {
    std::vector<std::string> segments;
    std::size_t start = 0;
    if (!path.empty() && path.front() == '/') start = 1;
    // The comparison is <= so that a trailing slash, which leaves start equal to the size, still
    // yields its empty last segment.
    while (start <= path.size()) {
        const auto slash = path.find('/', start);
        const auto end = slash == std::string_view::npos ? path.size() : slash;
        segments.emplace_back(path.substr(start, end - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return segments;
}

// Every mock back end alive now, for the counts of held replies over all of them.
std::mutex liveMutex;
// Raw pointers guarded by liveMutex. The constructor adds its Impl and the destructor takes it out
// before the Impl is destroyed, so a pointer found here under the lock is valid.
std::vector<const MockBackend::Impl*> live;

// The path below the API prefix, or nullopt when the path lies outside it.
std::optional<std::string> apiPath(std::string_view fullPath) {
    const std::string_view prefix = MockBackend::apiPrefix;
    if (fullPath.substr(0, prefix.size()) != prefix) return std::nullopt;
    const auto rest = fullPath.substr(prefix.size());
    // The prefix must end at a segment border: "/api/v10/x" leaves "0/x" and is refused. The bare
    // prefix leaves an empty string, which counts as inside.
    if (!rest.empty() && rest.front() != '/') return std::nullopt;
    return std::string(rest);
}

} // namespace

// ---- replies and requests ------------------------------------------------------------------------

MockReply MockReply::json(const nlohmann::json& body, int status) { return jsonText(body.dump(), status); }

// The text is not parsed, so a test can serve malformed JSON under a JSON content type.
MockReply MockReply::jsonText(std::string body, int status) {
    MockReply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.headers.emplace_back("Content-Type", "application/json; charset=utf-8");
    return reply;
}

MockReply MockReply::envelope(const nlohmann::json& data, int code, std::string msg, int status) {
    nlohmann::json body = {{"code", code}, {"msg", std::move(msg)}};
    if (!data.is_null()) body["data"] = data;
    return json(body, status);
}

MockReply MockReply::text(std::string body, int status, std::string contentType) {
    MockReply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.headers.emplace_back("Content-Type", std::move(contentType));
    return reply;
}

MockReply MockReply::empty(int status) {
    MockReply reply;
    reply.status = status;
    return reply;
}

MockReply MockReply::drop() {
    MockReply reply;
    reply.fault = Fault::dropConnection;
    return reply;
}

// The reply keeps the whole body and only marks the fault; cutting it is left to the sending side,
// which needs the full length to announce.
MockReply MockReply::truncated(std::string body, int status) {
    MockReply reply = jsonText(std::move(body), status);
    reply.fault = Fault::truncatedBody;
    return reply;
}

MockReply MockReply::trickle(std::string body, int byteIntervalMs) {
    MockReply reply = text(std::move(body));
    reply.fault = Fault::trickle;
    reply.trickleIntervalMs = byteIntervalMs;
    return reply;
}

MockReply MockReply::garbage() {
    MockReply reply;
    reply.fault = Fault::garbage;
    return reply;
}

// Appends without looking for the name, so a Content-Type set by a factory stays beside a new one.
// The reference returned is to this reply: when chaining on a temporary, copy the result within
// the same expression.
MockReply& MockReply::withHeader(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
}

MockReply& MockReply::withDelay(int milliseconds) {
    delayMs = milliseconds;
    return *this;
}

MockReply& MockReply::heldUntil(std::shared_ptr<MockGate> held) {
    gate = std::move(held);
    return *this;
}

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (equalsIgnoringCase(key, name)) return value;
    }
    return std::nullopt;
}

// Unlike header(), this compares case-sensitively, against the decoded name. With duplicates the
// first one sent wins, and an item without '=' gives an empty string, not nullopt.
std::optional<std::string> RecordedRequest::queryValue(std::string_view name) const {
    for (const auto& [key, value] : query) {
        if (key == name) return value;
    }
    return std::nullopt;
}

// The last argument turns exceptions off, so a bad body can be checked with is_discarded().
nlohmann::json RecordedRequest::json() const { return nlohmann::json::parse(body, nullptr, false); }

std::optional<std::string> RecordedRequest::multipartPart(std::string_view headers) const {
    // The blank line is added here, so `headers` has to run to the end of the part's header lines,
    // with the same order, case and spacing as sent.
    const std::string head = std::string(headers) + "\r\n\r\n";
    const std::size_t start = body.find(head);
    if (start == std::string::npos) return std::nullopt;
    const std::size_t from = start + head.size();
    // The boundary's name is not looked up: the first CRLF followed by two dashes ends the part,
    // so the content must not contain that sequence. Without one, the rest of the body is
    // returned.
    const std::size_t end = body.find("\r\n--", from);
    return body.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

MockSocketEndpoint MockSocketEndpoint::accept(std::vector<MockFrame> onConnect) {
    MockSocketEndpoint endpoint;
    endpoint.onConnect = std::move(onConnect);
    return endpoint;
}

MockSocketEndpoint MockSocketEndpoint::flood(MockFrame frame, std::size_t count) {
    MockSocketEndpoint endpoint;
    endpoint.onConnect = {std::move(frame)};
    endpoint.onConnectRepeat = count;
    return endpoint;
}

MockSocketEndpoint MockSocketEndpoint::silent(Silence when) {
    MockSocketEndpoint endpoint;
    endpoint.silence = when;
    return endpoint;
}

MockSocketEndpoint MockSocketEndpoint::refuse(int status, std::string body) {
    MockSocketEndpoint endpoint;
    endpoint.refuseStatus = status;
    endpoint.refuseBody = std::move(body);
    return endpoint;
}

// ---- routing ------------------------------------------------------------------------------------

namespace mockbackend {

// Compares segment by segment, so the counts must agree: "/ws/live/{id}" matches "/ws/live/7", but
// not "/ws/live" (two segments) nor "/ws/live/" (its third is empty).
bool pathMatches(std::string_view pattern, std::string_view path) {
    const auto want = splitPath(pattern);
    const auto have = splitPath(path);
    if (want.size() != have.size()) return false;
    for (std::size_t i = 0; i < want.size(); ++i) {
        const auto& w = want[i];
        // The name between the braces is not used; a segment counts as a wildcard only when the
        // braces enclose it whole.
        const bool wildcard = w.size() >= 2 && w.front() == '{' && w.back() == '}';
        if (wildcard ? have[i].empty() : w != have[i]) return false;
    }
    return true;
}

// For "/api/v1/items?q=a%20b&flag" this sets path to "/items" and query to ("q", "a b") and
// ("flag", ""). The query is split before it is decoded, so a %26 or %3D inside a value does not
// break it up.
void readTarget(RecordedRequest& request, std::string_view target) {
    request.target = std::string(target);
    const auto questionMark = target.find('?');
    const auto rawPath = target.substr(0, questionMark);
    request.fullPath = decodePercent(rawPath);
    request.path = apiPath(request.fullPath).value_or(request.fullPath);
    // Without a '?' rawQuery stays nullopt; a target ending in a bare '?' gets an empty string
    // instead.
    if (questionMark == std::string_view::npos) return;
    std::string_view query = target.substr(questionMark + 1);
    request.rawQuery = std::string(query);
    while (!query.empty()) {
        const auto amp = query.find('&');
        const auto item = query.substr(0, amp);
        // Empty items, as in "a=1&&b=2", are skipped. Only the first '=' separates, so "a=b=c" has
        // the value "b=c".
        if (!item.empty()) {
            const auto eq = item.find('=');
            request.query.emplace_back(decodePercent(item.substr(0, eq)), eq == std::string_view::npos
                                                                              ? std::string()
                                                                              : decodePercent(item.substr(eq + 1)));
        }
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
}

} // namespace mockbackend

using mockbackend::pathMatches;
using mockbackend::Route;
using mockbackend::SocketRoute;

void MockBackend::Impl::addRoute(Route route) {
    std::lock_guard lock(mutex);
    // `root` is part of the identity, so an API route and a root route with the same pattern live
    // side by side. A replacement goes to the end of the list and starts its sequence afresh.
    routes.remove_if(
        [&](const Route& r) { return r.method == route.method && r.pattern == route.pattern && r.root == route.root; });
    routes.push_back(std::move(route));
}

void MockBackend::Impl::record(RecordedRequest request) {
    update([&] { log.push_back(std::move(request)); });
}

// Looks for a route first, then falls back to the unrouted handler, then to the 404 envelope.
// Handlers are copied under the lock and run after it is released, so one may call requests() or
// on() on this back end, which take the same mutex.
MockReply MockBackend::Impl::replyFor(const RecordedRequest& request) {
    Handler handler;
    {
        std::lock_guard lock(mutex);
        const auto api = apiPath(request.fullPath);
        // The first match in registration order wins: "/items/{id}" registered before "/items/new"
        // answers for both.
        for (auto& route : routes) {
            if (route.method != request.method) continue;
            const bool matches =
                route.root ? pathMatches(route.pattern, request.fullPath) : api && pathMatches(route.pattern, *api);
            if (!matches) continue;
            if (route.handler) {
                handler = route.handler;
                break;
            }
            // With two replies, served counts 0, 1, 2, 3 give indexes 0, 1, 1, 1. The sequence
            // must not be empty, or size() - 1 would wrap around.
            const auto index = std::min(route.served, route.sequence.size() - 1);
            ++route.served;
            return route.sequence[index];
        }
    }
    if (!handler) {
        std::lock_guard lock(mutex);
        handler = unrouted;
    }
    if (handler) {
        // The exception's message goes out as the body of a 500, so a mistake in a test's handler
        // shows up in the client's answer.
        try {
            return handler(request);
        } catch (const std::exception& e) {
            return MockReply::text(std::string("handler threw: ") + e.what(), 500);
        }
    }
    return MockReply::envelope(nullptr, 404, "no route for " + request.method + " " + request.path, 404);
}

// Matches the full path and hands back a copy, so replacing the endpoint later does not change one
// already handed out.
std::optional<MockSocketEndpoint> MockBackend::Impl::socketEndpointFor(std::string_view fullPath) {
    std::lock_guard lock(mutex);
    for (const auto& route : socketRoutes) {
        if (pathMatches(route.pattern, fullPath)) return route.endpoint;
    }
    return std::nullopt;
}

MockBackend::MockBackend() : MockBackend(defaultMaxDelayMs) {}

MockBackend::MockBackend(int maxDelayMs, Timing timing) : impl_(std::make_unique<Impl>()) {
    impl_->maxDelayMs = maxDelayMs;
    // The cap keeps the slowed replies within the bound this back end was given, even when that is
    // shorter than slowestReplyMs.
    if (timing == Timing::run && replyTiming() == ReplyTiming::slowest)
        impl_->slowestMs = std::min(slowestReplyMs, maxDelayMs);
    // Started after the delay settings are in place, as the server gets this Impl and may serve
    // from its own thread straight away.
    impl_->server = mockbackend::startServer(*impl_);
    std::lock_guard lock(liveMutex);
    live.push_back(impl_.get());
}

// A gate the test never opened held its request to the end: whatever the test saw, it did not see
// that reply come, so it fails, naming the request.
MockBackend::~MockBackend() {
    {
        // Taken off the list first, so that a count over all back ends cannot reach an Impl that
        // is going away.
        std::lock_guard lock(liveMutex);
        std::erase(live, impl_.get());
    }
    // The names are gathered under the mutex and reported after it is released. This runs while
    // impl_ still exists, as members are destroyed after the destructor's body.
    std::vector<std::string> shut;
    {
        std::lock_guard lock(impl_->mutex);
        for (const auto& entry : impl_->held)
            if (entry.gate && !entry.gate->isOpen()) shut.push_back(entry.request);
    }
    for (const std::string& request : shut)
        ADD_FAILURE() << "MockBackend: the reply to " << request << " is still held by a gate the test never opened";
}

int MockBackend::maxDelayMs() const { return impl_->maxDelayMs; }

std::uint16_t MockBackend::port() const { return impl_->server->port(); }
std::string MockBackend::origin() const { return "http://127.0.0.1:" + std::to_string(port()); }
std::string MockBackend::baseURL() const { return origin() + apiPrefix; }

void MockBackend::on(std::string method, std::string pathPattern, MockReply reply) {
    on(std::move(method), std::move(pathPattern), std::vector<MockReply>{std::move(reply)});
}

void MockBackend::on(std::string method, std::string pathPattern, std::vector<MockReply> sequence) {
    // Keeps the rule replyFor relies on, that a route without a handler has at least one reply.
    if (sequence.empty()) sequence.push_back(MockReply::empty(204));
    impl_->addRoute(Route{std::move(method), std::move(pathPattern), false, std::move(sequence), {}, 0});
}

void MockBackend::on(std::string method, std::string pathPattern, Handler handler) {
    // The handler must not be empty: replyFor would then turn to the sequence, which has no
    // replies here.
    impl_->addRoute(Route{std::move(method), std::move(pathPattern), false, {}, std::move(handler), 0});
}

void MockBackend::onUnrouted(Handler handler) {
    // Setting an empty handler brings the 404 envelope back.
    impl_->update([&] { impl_->unrouted = std::move(handler); });
}

void MockBackend::onRoot(std::string method, std::string fullPathPattern, MockReply reply) {
    impl_->addRoute(Route{std::move(method), std::move(fullPathPattern), true, {std::move(reply)}, {}, 0});
}

std::vector<RecordedRequest> MockBackend::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->log;
}

std::vector<RecordedRequest> MockBackend::requests(std::string_view method, std::string_view pathPattern) const {
    std::vector<RecordedRequest> out;
    std::lock_guard lock(impl_->mutex);
    for (const auto& request : impl_->log) {
        // Compares request.path, which is the full path for requests outside the API prefix, so
        // "/login" finds both "/api/v1/login" and "/login".
        if (request.method == method && pathMatches(pathPattern, request.path)) out.push_back(request);
    }
    return out;
}

std::size_t MockBackend::Impl::heldCountLocked() const {
    return static_cast<std::size_t>(std::ranges::count_if(held, [](const HeldEntry& entry) { return entry.holds(); }));
}

std::size_t MockBackend::Impl::stalledCountLocked() const {
    // stalls() is tested first, so sockets are probed only for the entries that could count.
    return static_cast<std::size_t>(
        std::ranges::count_if(held, [](const HeldEntry& entry) { return entry.stalls() && entry.clientConnected(); }));
}

std::size_t MockBackend::Impl::wantedHeldCountLocked() const {
    return static_cast<std::size_t>(
        std::ranges::count_if(held, [](const HeldEntry& entry) { return entry.holds() && entry.clientConnected(); }));
}

bool MockBackend::Impl::HeldEntry::clientConnected() const {
    if (socket < 0) return true;
    // A request is read whole before its reply is held, so the client has nothing more to say
    // until the answer: what the socket reads now is its end (0) or a reset, or nothing yet.
    char byte;
    // MSG_PEEK leaves a byte that did arrive in the queue for the server's own reading, and
    // MSG_DONTWAIT keeps the probe from blocking while the caller holds the mutex.
    const ssize_t got = ::recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (got > 0) return true;
    if (got == 0) return false;
    // Nothing to read yet, or an interrupted call, means the client is still there; other errors,
    // such as a reset, count as gone.
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

std::size_t MockBackend::heldReplyCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->heldCountLocked();
}

std::size_t MockBackend::heldReplyCountStillWanted() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->wantedHeldCountLocked();
}

std::size_t MockBackend::heldReplyCountStillWantedOfAll() {
    // The order is liveMutex first, then each back end's mutex. Code holding a back end's mutex
    // must not take liveMutex, or the two could deadlock.
    std::lock_guard liveLock(liveMutex);
    std::size_t count = 0;
    for (const Impl* backend : live) {
        std::lock_guard lock(backend->mutex);
        count += backend->wantedHeldCountLocked();
    }
    return count;
}

std::size_t MockBackend::stalledReplyCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->stalledCountLocked();
}

bool MockBackend::waitForHeldReplies(std::size_t count, double timeoutSeconds) const {
    // The predicate uses the Locked count, so waitFor has to evaluate it with the mutex held.
    return impl_->waitFor(timeoutSeconds, [&] { return impl_->heldCountLocked() >= count; });
}

std::size_t MockBackend::requestCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->log.size();
}

void MockBackend::clearRequests() {
    std::lock_guard lock(impl_->mutex);
    // Only the log is emptied: routes keep their place in their sequences, and received frames
    // stay. A later waitForRequests counts from zero again.
    impl_->log.clear();
}

bool MockBackend::waitForRequests(std::size_t count, double timeoutSeconds) const {
    return impl_->waitFor(timeoutSeconds, [&] { return impl_->log.size() >= count; });
}

void MockBackend::onWebSocket(std::string fullPathPattern, MockSocketEndpoint endpoint) {
    std::lock_guard lock(impl_->mutex);
    // Must come before the push_back, which moves the pattern away. Endpoints are told apart by
    // pattern alone.
    std::erase_if(impl_->socketRoutes, [&](const SocketRoute& r) { return r.pattern == fullPathPattern; });
    impl_->socketRoutes.push_back({std::move(fullPathPattern), std::move(endpoint)});
}

std::size_t MockBackend::openWebSocketCount() const { return impl_->server->openSocketCount(); }

std::size_t MockBackend::acceptedWebSocketCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->acceptedSockets;
}

bool MockBackend::waitForWebSocketConnections(std::size_t count, double timeoutSeconds) const {
    // Counts connections accepted so far, closed ones included: after a first wait for 1, waiting
    // for a reconnect takes 2.
    return impl_->waitFor(timeoutSeconds, [&] { return impl_->acceptedSockets >= count; });
}

void MockBackend::sendToWebSockets(const MockFrame& frame) { impl_->server->sendToSockets(frame); }

void MockBackend::closeWebSockets(std::uint16_t code, std::string reason) { impl_->server->closeSockets(code, reason); }

void MockBackend::dropWebSockets() { impl_->server->dropSockets(); }

std::vector<MockFrame> MockBackend::receivedFrames() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->frames;
}

bool MockBackend::waitForFrames(std::size_t count, double timeoutSeconds) const {
    return impl_->waitFor(timeoutSeconds, [&] { return impl_->frames.size() >= count; });
}

std::size_t MockBackend::pingsReceived() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->pings;
}

std::optional<std::uint16_t> MockBackend::lastClientCloseCode() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->clientCloseCode;
}

bool MockBackend::waitForClientClose(double timeoutSeconds) const {
    // A close code recorded before the call satisfies the wait too.
    return impl_->waitFor(timeoutSeconds, [&] { return impl_->clientCloseCode.has_value(); });
}

} // namespace testsupport
