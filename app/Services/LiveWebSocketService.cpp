#include "Services/LiveWebSocketService.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Services/CacheService.h"
#include "Services/NetworkService.h"
#include "Utils/ServerRoot.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/WebSocketTask.h"

namespace LiveWebSocketService {
namespace {

constexpr std::string_view pingFrame = R"({"type":"ping"})";

using Tasks = std::vector<std::shared_ptr<core::WebSocketTask>>;

// Touched only inside `queue()`.
struct State {
    std::shared_ptr<core::WebSocketTask> currentTask;
    ConnectionId currentConnection = 0;
    // Names the socket open for the current connection (0 while none is): every socket opened
    // gets a new number, and only the current one's messages count.
    uint64_t currentSocket = 0;
    int64_t roomId = 0;
    // The session the current connection was opened under: it speaks for that session alone.
    CacheService::SessionGeneration session = 0;
    MessageCallback callback;
    EndCallback onEnd;
    ConnectionId lastConnection = 0;
    uint64_t lastSocket = 0;
    double nextReconnectDelay = firstReconnectDelay;
    std::optional<double> plannedReconnect;
    // Sockets cancelled or dropped but perhaps still sending their close frame: a task is dropped
    // once it has completed, since dropping it earlier would cut the connection without the frame.
    Tasks closing;
};

core::DispatchQueue& queue() {
    static const std::shared_ptr<core::DispatchQueue> serial =
        core::DispatchQueue::makeSerial("com.morvexzembra.livews");
    return *serial;
}

void closeAllAtExit();
void closeEndedSession();

// Lives for the whole process; its sockets are closed at exit, before the statics they use go. A
// connection whose session ends closes then.
State& state() {
    static State* shared = [] {
        auto* created = new State;
        std::atexit(closeAllAtExit);
        core::NotificationCenter::defaultCenter().addObserver(CacheService::sessionChangedNotification, nullptr,
                                                              [](const core::Notification&) { closeEndedSession(); });
        return created;
    }();
    return *shared;
}

void closeAllAtExit() {
    Tasks tasks;
    queue().sync([&] {
        State& s = state();
        tasks = std::move(s.closing);
        if (s.currentTask) tasks.push_back(std::move(s.currentTask));
        s.currentConnection = 0;
        s.currentSocket = 0;
        s.callback = nullptr;
        s.onEnd = nullptr;
    });
    // Each task stops its own thread as it goes, outside the queue.
    tasks.clear();
}

// Moves the current task among those closing and returns the closing tasks that are done with,
// for the caller to drop outside the queue: a task's last release waits for its own threads, and
// those may be waiting for the queue.
[[nodiscard]] Tasks retireCurrentTaskLocked(State& s) {
    Tasks released;
    std::erase_if(s.closing, [&](auto& task) {
        if (task->state() != core::WebSocketTask::State::completed) return false;
        released.push_back(std::move(task));
        return true;
    });
    if (s.currentTask) s.closing.push_back(std::move(s.currentTask));
    s.currentTask.reset();
    s.currentSocket = 0;
    return released;
}

// Cancels the current connection and forgets its callbacks and any planned reopening.
[[nodiscard]] Tasks disconnectLocked(State& s) {
    if (s.currentTask) s.currentTask->cancel(core::WebSocketTask::closeGoingAway);
    Tasks released = retireCurrentTaskLocked(s);
    s.currentConnection = 0;
    s.callback = nullptr;
    s.onEnd = nullptr;
    s.plannedReconnect.reset();
    s.nextReconnectDelay = firstReconnectDelay;
    return released;
}

// The current connection was opened under a session that has ended (a sign-out, another sign-in):
// it closes, its callbacks forgotten, and nothing of it opens again under the session that followed.
void closeEndedSession() {
    const CacheService::SessionGeneration inHand = CacheService::shared().sessionGeneration();
    Tasks released;
    queue().sync([&] {
        State& s = state();
        if (s.currentConnection != 0 && s.session != inHand) released = disconnectLocked(s);
    });
}

bool isCurrent(uint64_t socket) {
    bool current = false;
    queue().sync([&] { current = socket != 0 && state().currentSocket == socket; });
    return current;
}

void deliver(uint64_t socket, LiveWSMessage message) {
    core::DispatchQueue::main().async([socket, message = std::move(message)] {
        const CacheService::SessionGeneration inHand = CacheService::shared().sessionGeneration();
        MessageCallback callback;
        queue().sync([&] {
            if (state().currentSocket == socket && state().session == inHand) callback = state().callback;
        });
        if (callback) callback(message);
    });
}

// The server ending the room for this viewer, as opposed to a connection that dropped.
bool isFinal(const SocketEnd& end) {
    if (end.httpStatus)
        return *end.httpStatus >= 400 && *end.httpStatus < 500 && *end.httpStatus != 408 && *end.httpStatus != 429;
    return end.closeCode && (*end.closeCode == 1008 || (*end.closeCode >= 4000 && *end.closeCode <= 4999));
}

void openSocket(ConnectionId connection);

void reopen(ConnectionId connection) {
    bool due = false;
    queue().sync([&] {
        State& s = state();
        due = s.currentConnection == connection && s.plannedReconnect && !s.currentTask;
    });
    if (due) openSocket(connection);
}

void announceEnd(ConnectionId connection, SocketEnd end) {
    core::DispatchQueue::main().async([connection, end = std::move(end)] {
        EndCallback onEnd;
        queue().sync([&] {
            State& s = state();
            if (s.currentConnection == connection) onEnd = std::exchange(s.onEnd, nullptr);
        });
        if (onEnd) onEnd(end);
    });
}

// A socket's receiving ended with `error`: unless it was closed on purpose, the room either opens
// a new socket after a pause or, when the server ended it for good, hears why.
void socketEnded(const std::shared_ptr<core::WebSocketTask>& task, uint64_t socket, const core::URLError& error) {
    SocketEnd end{error.httpStatus, task ? task->closeCode() : std::nullopt,
                  task ? task->closeReason() : std::string()};
    const bool final = isFinal(end);
    ConnectionId connection = 0;
    double delay = 0;
    Tasks released;
    queue().sync([&] {
        State& s = state();
        if (socket == 0 || s.currentSocket != socket) return;
        connection = s.currentConnection;
        if (final) return; // the socket stays current, so that sends report their failure
        released = retireCurrentTaskLocked(s);
        delay = s.nextReconnectDelay;
        s.nextReconnectDelay = std::min(delay * 2, longestReconnectDelay);
        // Planned before it is announced, so that whoever sees the plan sees its clock start.
        core::DispatchQueue::global().asyncAfter(delay, [connection] { reopen(connection); });
        s.plannedReconnect = delay;
    });
    if (connection == 0) return; // closed on purpose, or replaced
    core::log("[LiveWS] 接收失败(降级为空): " + error.localizedDescription());
    if (final) announceEnd(connection, std::move(end));
    else core::log("[LiveWS] " + std::to_string(static_cast<int>(delay)) + " 秒后重连");
}

void receiveNext(const std::shared_ptr<core::WebSocketTask>& task, uint64_t socket) {
    task->receive(
        [weakTask = std::weak_ptr(task), socket](std::expected<core::WebSocketTask::Message, core::URLError> received) {
            std::shared_ptr<core::WebSocketTask> alive = weakTask.lock();
            if (!received) {
                socketEnded(alive, socket, received.error());
                return;
            }
            if (std::optional<LiveWSMessage> message = parseLiveWSFrame(received->payload))
                deliver(socket, std::move(*message));
            bool current = false;
            queue().sync([&] {
                State& s = state();
                current = s.currentSocket == socket;
                // A socket that speaks has recovered: a later drop starts the pauses over.
                if (current) s.nextReconnectDelay = firstReconnectDelay;
            });
            if (alive && current) receiveNext(alive, socket);
        });
}

void scheduleHeartbeat(const std::weak_ptr<core::WebSocketTask>& weakTask, uint64_t socket) {
    core::DispatchQueue::global().asyncAfter(heartbeatInterval, [weakTask, socket] {
        std::shared_ptr<core::WebSocketTask> task = weakTask.lock();
        if (!task || !isCurrent(socket)) return;
        task->send(core::WebSocketTask::Message::text(std::string(pingFrame)));
        scheduleHeartbeat(weakTask, socket);
    });
}

// Opens a new socket for `connection` while it is still the current one.
void openSocket(ConnectionId connection) {
    int64_t roomId = 0;
    CacheService::SessionGeneration session = 0;
    queue().sync([&] {
        roomId = state().roomId;
        session = state().session;
    });
    std::optional<core::URL> url = buildWebSocketURL(roomId);
    if (!url) {
        core::log("[LiveWS] ⚠️ 无法拼接 WS URL,直播弹幕降级为空");
        queue().sync([&] { state().plannedReconnect.reset(); });
        return;
    }
    // The opening speaks for the connection's own session: once that has ended, nothing opens.
    const std::optional<std::string> token = CacheService::shared().tokenOf(session);
    if (CacheService::shared().sessionGeneration() != session) {
        closeEndedSession();
        return;
    }
    core::URLRequest request(std::move(*url), openingTimeout);
    if (token) request.setValue("Bearer " + *token, "Authorization");
    std::shared_ptr<core::WebSocketTask> task = core::WebSocketTask::make(std::move(request));

    uint64_t socket = 0;
    Tasks released;
    queue().sync([&] {
        State& s = state();
        if (s.currentConnection != connection) return;
        released = retireCurrentTaskLocked(s);
        s.currentTask = task;
        socket = s.currentSocket = ++s.lastSocket;
        s.plannedReconnect.reset();
    });
    if (socket == 0) return;
    task->resume();
    receiveNext(task, socket);
    scheduleHeartbeat(task, socket);
}

} // namespace

std::optional<core::URL> buildWebSocketURL(int64_t roomId) {
    std::string address = serverRoot(NetworkService::baseURL());
    auto replaceAll = [&](std::string_view from, std::string_view to) {
        for (size_t at = address.find(from); at != std::string::npos; at = address.find(from, at + to.size()))
            address.replace(at, from.size(), to);
    };
    replaceAll("https://", "wss://");
    replaceAll("http://", "ws://");
    address += "/ws/live/" + std::to_string(roomId);

    std::optional<core::URL> url = core::URL::parse(address);
    if (!url || url->host().empty()) return std::nullopt;
    if (url->scheme() == "wss") return url;
    if (url->scheme() == "ws") {
        if (url->isLoopback()) return url;
        core::log("[LiveWS] refusing to send the session over plain ws to " + url->host() + ": BASE_URL must be https");
    }
    return std::nullopt;
}

ConnectionId connect(int64_t roomId, MessageCallback onMessage, EndCallback onEnd) {
    ConnectionId connection = 0;
    const CacheService::SessionGeneration session = CacheService::shared().sessionGeneration();
    Tasks released;
    queue().sync([&] {
        State& s = state();
        released = disconnectLocked(s);
        s.callback = std::move(onMessage);
        s.onEnd = std::move(onEnd);
        s.roomId = roomId;
        s.session = session;
        connection = ++s.lastConnection;
        s.currentConnection = connection;
    });
    openSocket(connection);
    return connection;
}

void sendDanmaku(int64_t roomId, const std::string& content, std::function<void()> failure) {
    std::string frame;
    try {
        frame = nlohmann::json{{"type", "danmaku"}, {"room_id", roomId}, {"content", content}}.dump();
    } catch (const nlohmann::json::exception&) {
        if (failure) failure();
        return;
    }
    std::shared_ptr<core::WebSocketTask> task;
    queue().sync([&] { task = state().currentTask; });
    if (!task) {
        if (failure) failure();
        return;
    }
    task->send(core::WebSocketTask::Message::text(std::move(frame)),
               [failure = std::move(failure)](std::optional<core::URLError> error) {
                   if (error && failure) failure();
               });
}

void disconnect() {
    Tasks released;
    queue().sync([&] { released = disconnectLocked(state()); });
}

void disconnect(ConnectionId connection) {
    Tasks released;
    queue().sync([&] {
        if (state().currentConnection == connection) released = disconnectLocked(state());
    });
}

std::optional<double> plannedReconnectDelay() {
    std::optional<double> delay;
    queue().sync([&] { delay = state().plannedReconnect; });
    return delay;
}

} // namespace LiveWebSocketService
