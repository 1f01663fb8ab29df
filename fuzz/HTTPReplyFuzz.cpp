// Feeds arbitrary bytes as a server's whole answer on an HTTP connection (status line, header
// fields, a body plain, chunked, gzip- or deflate-coded) to the road's transport, over a loopback
// connection: the URL session reads the header fields, decodes the body within its bound, and
// follows or refuses redirects; the road then reads the payload-free reply. Nothing may crash,
// leak or read out of bounds, no body comes back larger than the road's bound, and every send is
// answered, with a response or an error.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>

#include "FuzzStats.h"
#include "LoopbackPeer.h"
#include "Services/Network/ReplyReader.h"
#include "Services/Network/Transport.h"
#include "Services/NetworkService.h"

namespace {

fuzzing::ReachedCount withBody("replies read with a body");
fuzzing::ReachedCount refused("sends ended in an error");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzing::LoopbackServer server;
    const std::string answer(reinterpret_cast<const char*>(data), size);
    server.answerWith([answer](std::string_view) { return answer; });

    core::URLRequest request(*core::URL::parse("http://127.0.0.1:" + std::to_string(server.port()) + "/api/v1/posts"),
                             10);
    request.setValue("application/json", "Accept");
    std::mutex mutex;
    std::condition_variable answered;
    std::optional<TransportAnswer> received;
    Transport::send(request, [&](TransportAnswer reply) {
        std::lock_guard lock(mutex);
        received = std::move(reply);
        answered.notify_one();
    });
    std::unique_lock lock(mutex);
    answered.wait(lock, [&] { return received.has_value(); });

    if (received->data && received->data->size() > NetworkService::maxReplyBytes) std::abort();
    if (!received->response && !received->error) std::abort();
    if (received->response) {
        (void)received->response->expectedContentLength();
        for (const auto& [name, value] : received->response->headers.fields()) (void)name.size();
        (void)ReplyReader::readSimple(received->response->statusCode, received->data);
    }
    if (received->data && !received->data->empty()) withBody.add();
    if (received->error) {
        refused.add();
        (void)received->error->localizedDescription();
    }
    return 0;
}
