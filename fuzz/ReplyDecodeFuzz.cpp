// Feeds arbitrary reply bodies to the readers the road uses: the plain, paged and payload-free
// readings of a reply, a feed page of posts, a user as the session store keeps it, and the key
// matching. Nothing may crash, leak or read out of bounds, whatever the bytes.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Models/Coding/Coding.h"
#include "Models/PostModels.h"
#include "Models/UserModels.h"
#include "Services/Network/ReplyReader.h"

namespace {

template <class T>
void readReply(int status, const std::string& body, ValueReader<T> reader) {
    NetworkService::detail::PayloadSink sink =
        NetworkService::detail::makeSink<T>(std::move(reader), [](Result<T> result) {
            if (!result) (void)result.error().errorDescription();
        });
    sink.deliver(ReplyReader::readPlain(status, body, sink));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const int statuses[] = {200, 204, 400, 401, 404, 500, 503};
    const int status = statuses[data[0] % (sizeof statuses / sizeof statuses[0])];
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);

    readReply<Post>(status, body, ValueReader<Post>(readPost));
    readReply<std::vector<std::string>>(status, body, kindReader<std::vector<std::string>>());
    readReply<std::map<std::string, int64_t>>(status, body, kindReader<std::map<std::string, int64_t>>());

    NetworkService::detail::PayloadSink page = NetworkService::detail::makeSink<PagedResponse<Post>>(
        pagedReader(readPost), [](Result<PagedResponse<Post>>) {});
    page.deliver(ReplyReader::readPaged(status, body, page));
    (void)ReplyReader::readSimple(status, body);

    if (Decoded<UserItem> user = decodeJson(body, readUserItem, DecodeOptions::plain()))
        (void)JsonObjectWriter::write(*user, writeUserItem);
    (void)camelCaseKey(body);
    return 0;
}
