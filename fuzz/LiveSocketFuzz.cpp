// Feeds arbitrary bytes as what a live room's server sends on the room's socket, over a loopback
// connection, to the WebSocket client the room opens (with the room's limits), and each message
// it reads to the room's reading of messages. The first byte picks the form: 0 sends the rest as
// the server's whole answer to the opening request, its upgrade answer included; anything else
// accepts the opening as a server does and sends the rest as frames (text, binary, fragments,
// pings, a close). Nothing may crash, leak or read out of bounds, no message comes through larger
// than the limit, and the socket always ends with an error once the server has gone.
#include <boost/beast/websocket/detail/hybi13.hpp>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "FuzzStats.h"
#include "LoopbackPeer.h"
#include "Models/LiveWSMessage.h"
#include "platform/core/WebSocketTask.h"

namespace {

fuzzing::ReachedCount messagesRead("sockets that read a room message");

// The Sec-WebSocket-Accept a server answers the client's key with.
std::string acceptFor(std::string_view requestHead) {
    constexpr std::string_view field = "Sec-WebSocket-Key: ";
    const auto at = requestHead.find(field);
    if (at == std::string_view::npos) return {};
    std::string_view key = requestHead.substr(at + field.size());
    key = key.substr(0, key.find("\r\n"));
    boost::beast::websocket::detail::sec_ws_accept_type accept;
    boost::beast::websocket::detail::make_sec_ws_accept(accept, key);
    return std::string(accept.data(), accept.size());
}

struct Reading {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool readMessage = false;
};

void receiveAll(const std::shared_ptr<core::WebSocketTask>& task, const std::shared_ptr<Reading>& reading) {
    task->receive(
        [weak = std::weak_ptr(task), reading](std::expected<core::WebSocketTask::Message, core::URLError> got) {
            auto task = weak.lock();
            if (got && task) {
                if (got->payload.size() > core::WebSocketLimits{}.maxMessageBytes) std::abort();
                if (std::optional<LiveWSMessage> message = parseLiveWSFrame(got->payload)) reading->readMessage = true;
                receiveAll(task, reading);
                return;
            }
            std::lock_guard lock(reading->mutex);
            reading->done = true;
            reading->ended.notify_one();
        });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzing::LoopbackServer server;
    const bool whole = size > 0 && data[0] == 0;
    const std::string sent = size > 0 ? std::string(reinterpret_cast<const char*>(data) + 1, size - 1) : std::string();
    server.answerWith([whole, sent](std::string_view head) {
        if (whole) return sent;
        return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: "
               "Upgrade\r\nSec-WebSocket-Accept: " +
               acceptFor(head) + "\r\n\r\n" + sent;
    });

    core::URLRequest request(*core::URL::parse("ws://127.0.0.1:" + std::to_string(server.port()) + "/ws/live/1"), 10);
    request.setValue("Bearer fuzz", "Authorization");
    auto reading = std::make_shared<Reading>();
    {
        std::shared_ptr<core::WebSocketTask> task = core::WebSocketTask::make(request);
        task->resume();
        receiveAll(task, reading);
        std::unique_lock lock(reading->mutex);
        reading->ended.wait(lock, [&] { return reading->done; });
    }
    if (reading->readMessage) messagesRead.add();
    return 0;
}
