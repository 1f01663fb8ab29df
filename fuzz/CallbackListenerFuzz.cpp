// Feeds arbitrary bytes as what a browser (or any program on this machine) sends on one connection
// to the listener that catches the end of a web sign-in: request lines, header fields, bodies,
// several requests, half a request. "{host}" in the input stands for the listener's own address
// (its port changes from run to run). Nothing may crash, leak or read out of bounds; whatever
// arrives is answered with an HTTP response or with nothing, and only a GET of the callback path
// with the expected state, sent to the listener's own address, is answered with the page and
// handed over (after which a new listener takes its place).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzStats.h"
#include "LoopbackPeer.h"
#include "platform/services/LoopbackCallbackListener.h"

namespace {

using services::LoopbackCallbackListener;

std::atomic<int> handedOver{0};
fuzzing::ReachedCount answered("connections answered");
fuzzing::ReachedCount delivered("callbacks handed over");

std::unique_ptr<LoopbackCallbackListener> startListener() {
    LoopbackCallbackListener::Options options;
    options.host = "127.0.0.1";
    options.path = "/steam/callback";
    options.page = "<!doctype html><title>完成</title><p>可以回到应用了</p>";
    options.expectedState = "S";
    auto started = LoopbackCallbackListener::start(std::move(options), [](std::string target) {
        if (!target.starts_with("/steam/callback?")) std::abort();
        ++handedOver;
    });
    if (!started) std::abort();
    return std::move(*started);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::unique_ptr<LoopbackCallbackListener> listener = startListener();
    const std::string host = "127.0.0.1:" + std::to_string(listener->port());
    std::string request(reinterpret_cast<const char*>(data), size);
    for (std::size_t at = request.find("{host}"); at != std::string::npos;
         at = request.find("{host}", at + host.size()))
        request.replace(at, 6, host);

    const int before = handedOver;
    const std::string answer = fuzzing::exchangeWithLoopback(listener->port(), request);
    if (!answer.empty() && !answer.starts_with("HTTP/1.1 ")) std::abort();
    if (!answer.empty()) answered.add();
    if (handedOver != before) {
        if (!answer.starts_with("HTTP/1.1 200 ")) std::abort();
        delivered.add();
        listener.reset();
        listener = startListener();
    }
    return 0;
}
