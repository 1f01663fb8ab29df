#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "Models/Coding/JsonDocument.h"
#include "Models/Coding/JsonObjectReader.h"
#include "Models/Coding/PagedResponse.h"
#include "Services/Network/NetworkError.h"
#include "Services/Network/ParamValue.h"
#include "Services/Network/Result.h"

// The app's one REST client: operations over the shared URL session under the API base. Every
// operation returns at once; its completion runs exactly once, on the main queue (an endpoint
// that does not form a URL is the one exception: invalidURL reaches the completion at once, on
// the caller's thread). Replies are parsed and decoded off the main queue, one after the other
// in the order they arrive, and their results reach the main queue in that order.
//
// Endpoint families reopen this namespace in Services/Endpoints/<Family>Endpoints.h. An endpoint
// operation is one carrier call; optional arguments enter the dictionary only when given:
//
//   void getComments(int64_t postId, int page, int pageSize, Completion<std::vector<Comment>> completion)
//   {
//       request<std::vector<Comment>>("/content/posts/" + std::to_string(postId) + "/comments", "GET",
//                                     Params{{"page", page}, {"page_size", pageSize}},
//                                     listOf(readComment), std::move(completion));
//   }
//   void getPosts(int page, int pageSize, Completion<PagedResponse<Post>> completion)
//   {
//       requestPaged<Post>("/content/posts", "GET", Params{{"page", page}, {"page_size", pageSize}},
//                          readPost, std::move(completion));
//   }
//   void likePost(int64_t id, Completion<bool> completion)
//   {
//       requestSimple("/content/posts/" + std::to_string(id) + "/like", "POST", std::nullopt,
//                     std::move(completion));
//   }
//   void getUnreadCounts(Completion<std::map<std::string, int64_t>> completion)
//   {
//       request<std::map<std::string, int64_t>>("/notifications/unread", "GET", std::nullopt,
//                                               std::move(completion));   // a kind: no reader needed
//   }
namespace NetworkService {

// The API base ("…/api/v1", no trailing slash): AppConstants::baseURL unless overridden.
std::string baseURL();
// Points the client at another base (tests: MockBackend::baseURL()); nullopt restores the default.
void setBaseURLOverride(std::optional<std::string> baseURL);

inline constexpr int maxRetries = 3;
// Seconds a send may wait for the next bytes, and seconds it may take as a whole however steadily
// a server trickles its answer (then it fails as a time-out, like an idle one).
inline constexpr double timeoutInterval = 30.0;
inline constexpr double requestDeadline = 60.0;
inline constexpr double uploadTimeoutInterval = 60.0;
inline constexpr double uploadDeadline = 180.0;
// What one reply may hold: bytes as decoded (a compressed reply is measured as it inflates and cut
// off there), and JSON values, counted before any tree is built. A reply over either fails as a
// decoding error.
inline constexpr std::size_t maxReplyBytes = 8u << 20;
inline constexpr std::size_t maxReplyValues = JsonDocument::maxOutsideValues;

namespace detail {

// A carrier call's payload with its type erased: `read` decodes a JSON value as the payload and
// keeps it (or returns why it cannot); `deliver` hands the kept payload, or the error, to the
// caller's completion.
struct PayloadSink {
    std::function<std::optional<DecodeError>(const nlohmann::json& value, const std::string& path)> read;
    std::function<void(std::optional<NetworkError> error)> deliver;
};

template <class T>
PayloadSink makeSink(ValueReader<T> read, Completion<T> completion) {
    auto slot = std::make_shared<std::optional<T>>();
    PayloadSink sink;
    sink.read = [read = std::move(read), slot](const nlohmann::json& value,
                                               const std::string& path) -> std::optional<DecodeError> {
        Decoded<T> decoded = read(value, DecodeOptions::api(), path);
        if (!decoded) return std::move(decoded.error());
        *slot = std::move(*decoded);
        return std::nullopt;
    };
    sink.deliver = [slot, completion = std::move(completion)](std::optional<NetworkError> error) {
        if (!completion) return;
        if (error) completion(std::unexpected(std::move(*error)));
        else completion(std::move(**slot));
    };
    return sink;
}

void startRequest(std::string endpoint, std::string method, std::optional<Params> params, PayloadSink sink);
void startPagedRequest(std::string endpoint, std::string method, std::optional<Params> params, PayloadSink sink);

} // namespace detail

// The plain carrier: the reply is the payload T, bare or in an envelope.
template <class T>
void request(std::string endpoint, std::string method, std::optional<Params> params, ValueReader<T> read,
             Completion<T> completion) {
    detail::startRequest(std::move(endpoint), std::move(method), std::move(params),
                         detail::makeSink<T>(std::move(read), std::move(completion)));
}

// The plain carrier for a payload of a kind (bool, int64_t, double, std::string, lists and maps).
template <class T>
void request(std::string endpoint, std::string method, std::optional<Params> params, Completion<T> completion) {
    request<T>(std::move(endpoint), std::move(method), std::move(params), kindReader<T>(), std::move(completion));
}

// The paged carrier: the reply is an envelope around one page of records.
template <class T>
void requestPaged(std::string endpoint, std::string method, std::optional<Params> params, RecordReader<T> readElement,
                  Completion<PagedResponse<T>> completion) {
    detail::startPagedRequest(std::move(endpoint), std::move(method), std::move(params),
                              detail::makeSink<PagedResponse<T>>(pagedReader(readElement), std::move(completion)));
}

// The payload-free carrier: only success (true) or failure.
void requestSimple(std::string endpoint, std::string method, std::optional<Params> params, Completion<bool> completion);

// Renews the session with the stored refresh token; delivers the new access token on the main
// queue (at once when nothing can be sent: no refresh token, no valid URL). Concurrent callers,
// and the roads that meet a 401, share one renewal in flight.
void refreshToken(Completion<std::string> completion);

} // namespace NetworkService
