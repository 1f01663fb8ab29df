#include "Services/LiveWebSocketService.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "Services/CacheService.h"
#include "Services/NetworkService.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/WebSocketTask.h"

namespace LiveWebSocketService {
namespace {

constexpr std::string_view pingFrame = R"({"type":"ping"})";

using Tasks = std::vector<std::shared_ptr<core::WebSocketTask>>;

// Touched only inside `queue()`.
struct State {
    std::shared_ptr<core::WebSocketTask> currentTask;
    ConnectionId currentConnection = 0;
    MessageCallback callback;
    ConnectionId lastConnection = 0;
    // Connections cancelled but perhaps still sending their close frame: a task is dropped once
    // it has completed, since dropping it earlier would cut the connection without the frame.
    Tasks closing;
};

core::DispatchQueue& queue()
{
    static const std::shared_ptr<core::DispatchQueue> serial = core::DispatchQueue::makeSerial("com.morvexzembra.livews");
    return *serial;
}

void closeAllAtExit();

// Lives for the whole process; its sockets are closed at exit, before the statics they use go.
State& state()
{
    static State* shared = [] {
        auto* created = new State;
        std::atexit(closeAllAtExit);
        return created;
    }();
    return *shared;
}

void closeAllAtExit()
{
    Tasks tasks;
    queue().sync([&] {
        State& s = state();
        tasks = std::move(s.closing);
        if (s.currentTask)
            tasks.push_back(std::move(s.currentTask));
        s.currentConnection = 0;
        s.callback = nullptr;
    });
    // Each task stops its own thread as it goes, outside the queue.
    tasks.clear();
}

// Cancels the current connection and forgets the callback. Returns the tasks that are done with,
// for the caller to drop outside the queue: a task's last release waits for its own threads,
// and those may be waiting for the queue.
[[nodiscard]] Tasks disconnectLocked(State& s)
{
    Tasks released;
    std::erase_if(s.closing, [&](auto& task) {
        if (task->state() != core::WebSocketTask::State::completed)
            return false;
        released.push_back(std::move(task));
        return true;
    });
    if (s.currentTask) {
        s.currentTask->cancel(core::WebSocketTask::closeGoingAway);
        s.closing.push_back(std::move(s.currentTask));
    }
    s.currentTask.reset();
    s.currentConnection = 0;
    s.callback = nullptr;
    return released;
}

bool isCurrent(ConnectionId connection)
{
    bool current = false;
    queue().sync([&] { current = state().currentConnection == connection; });
    return current;
}

void deliver(ConnectionId connection, LiveWSMessage message)
{
    core::DispatchQueue::main().async([connection, message = std::move(message)] {
        MessageCallback callback;
        queue().sync([&] {
            if (state().currentConnection == connection)
                callback = state().callback;
        });
        if (callback)
            callback(message);
    });
}

void receiveNext(const std::shared_ptr<core::WebSocketTask>& task, ConnectionId connection)
{
    task->receive([weakTask = std::weak_ptr(task),
                   connection](std::expected<core::WebSocketTask::Message, core::URLError> received) {
        if (!received) {
            // A connection closed on purpose is no failure worth a line.
            if (isCurrent(connection))
                core::log("[LiveWS] 接收失败(降级为空): " + received.error().localizedDescription());
            return;
        }
        if (std::optional<LiveWSMessage> message = parseLiveWSFrame(received->payload))
            deliver(connection, std::move(*message));
        std::shared_ptr<core::WebSocketTask> alive = weakTask.lock();
        if (alive && isCurrent(connection))
            receiveNext(alive, connection);
    });
}

void scheduleHeartbeat(const std::weak_ptr<core::WebSocketTask>& weakTask, ConnectionId connection)
{
    core::DispatchQueue::global().asyncAfter(heartbeatInterval, [weakTask, connection] {
        std::shared_ptr<core::WebSocketTask> task = weakTask.lock();
        if (!task || !isCurrent(connection))
            return;
        task->send(core::WebSocketTask::Message::text(std::string(pingFrame)));
        scheduleHeartbeat(weakTask, connection);
    });
}

} // namespace

std::optional<core::URL> buildWebSocketURL(int64_t roomId)
{
    std::string address = NetworkService::baseURL();
    if (size_t api = address.find("/api/v1"); api != std::string::npos)
        address.erase(api);
    auto replaceAll = [&](std::string_view from, std::string_view to) {
        for (size_t at = address.find(from); at != std::string::npos; at = address.find(from, at + to.size()))
            address.replace(at, from.size(), to);
    };
    replaceAll("https://", "wss://");
    replaceAll("http://", "ws://");
    address += "/ws/live/" + std::to_string(roomId);

    std::optional<core::URL> url = core::URL::parse(address);
    if (!url || url->host().empty())
        return std::nullopt;
    if (url->scheme() == "wss")
        return url;
    if (url->scheme() == "ws") {
        if (url->isLoopback())
            return url;
        core::log("[LiveWS] refusing to send the session over plain ws to " + url->host() +
                  ": BASE_URL must be https");
    }
    return std::nullopt;
}

ConnectionId connect(int64_t roomId, MessageCallback onMessage)
{
    ConnectionId connection = 0;
    Tasks released;
    queue().sync([&] {
        State& s = state();
        released = disconnectLocked(s);
        s.callback = std::move(onMessage);
        connection = ++s.lastConnection;
        s.currentConnection = connection;
    });

    std::optional<core::URL> url = buildWebSocketURL(roomId);
    if (!url) {
        core::log("[LiveWS] ⚠️ 无法拼接 WS URL,直播弹幕降级为空");
        return connection;
    }
    core::URLRequest request(std::move(*url), openingTimeout);
    if (std::optional<std::string> token = CacheService::shared().token())
        request.setValue("Bearer " + *token, "Authorization");
    std::shared_ptr<core::WebSocketTask> task = core::WebSocketTask::make(std::move(request));

    bool stillCurrent = false;
    queue().sync([&] {
        State& s = state();
        stillCurrent = s.currentConnection == connection;
        if (stillCurrent)
            s.currentTask = task;
    });
    if (!stillCurrent)
        return connection;
    task->resume();
    receiveNext(task, connection);
    scheduleHeartbeat(task, connection);
    return connection;
}

void sendDanmaku(int64_t roomId, const std::string& content, std::function<void()> failure)
{
    std::string frame;
    try {
        frame = nlohmann::json{{"type", "danmaku"}, {"room_id", roomId}, {"content", content}}.dump();
    } catch (const nlohmann::json::exception&) {
        if (failure)
            failure();
        return;
    }
    std::shared_ptr<core::WebSocketTask> task;
    queue().sync([&] { task = state().currentTask; });
    if (!task) {
        if (failure)
            failure();
        return;
    }
    task->send(core::WebSocketTask::Message::text(std::move(frame)),
               [failure = std::move(failure)](std::optional<core::URLError> error) {
                   if (error && failure)
                       failure();
               });
}

void disconnect()
{
    Tasks released;
    queue().sync([&] { released = disconnectLocked(state()); });
}

void disconnect(ConnectionId connection)
{
    Tasks released;
    queue().sync([&] {
        if (state().currentConnection == connection)
            released = disconnectLocked(state());
    });
}

} // namespace LiveWebSocketService
