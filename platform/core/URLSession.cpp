/*
 * Builds tasks from requests after filling in the session's limits, and does no I/O itself. Data
 * tasks share one engine, which runs their transfers, and one callback queue, where their
 * completions land. A plain data task is handed back suspended, so nothing is sent until the
 * caller resumes it, while an image fetch is already started. WebSocket tasks take only the
 * callback queue from the session, neither its engine nor its limits.
 */
#include "platform/core/URLSession.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/URLSessionEngine.h"
#include "platform/core/WebSocketTask.h"

#include <algorithm>

namespace core {

URLSession& URLSession::shared() {
    // Never deleted, so no destructor at exit joins its transfer thread while other code still
    // holds the reference.
    static auto* session = new URLSession(Configuration{});
    return *session;
}

std::shared_ptr<URLSession> URLSession::make(Configuration configuration) {
    return std::make_shared<URLSession>(std::move(configuration));
}

std::shared_ptr<DispatchQueue> URLSession::processQueue(DispatchQueue& queue) {
    // The empty deleter leaves the queue alone when the last handle goes, so the queue must
    // outlive every handle.
    return std::shared_ptr<DispatchQueue>(&queue, [](DispatchQueue*) {});
}

URLSession::URLSession(Configuration configuration) : configuration_(std::move(configuration)) {
    // Filled in before any task exists: tasks and callbackQueue() dereference this pointer
    // unchecked.
    if (!configuration_.callbackQueue) configuration_.callbackQueue = DispatchQueue::makeSerial("URLSession.callbacks");
    engine_ = std::make_shared<URLSessionEngine>(configuration_.maxRedirects);
}

URLSession::~URLSession() = default;

std::shared_ptr<URLSessionDataTask> URLSession::dataTask(URLRequest request, URLSessionDataTask::Completion completion) {
    if (request.timeoutInterval == URLRequest::defaultTimeoutInterval) {
        request.timeoutInterval = configuration_.timeoutIntervalForRequest;
    }
    if (request.resourceTimeoutInterval <= 0) request.resourceTimeoutInterval = configuration_.timeoutIntervalForResource;
    // A request can lower the cap but not raise it: with the default 64 MiB, asking for 1 MiB
    // gives 1 MiB, while 100 MiB or 0 gives 64 MiB.
    const std::size_t maxBytes = request.maxResponseBytes > 0 ? std::min(request.maxResponseBytes, configuration_.maxResponseBytes)
                                                              : configuration_.maxResponseBytes;
    return std::make_shared<URLSessionDataTask>(engine_, configuration_.callbackQueue, std::move(request), maxBytes,
                                                std::move(completion));
}

std::shared_ptr<URLSessionDataTask>
URLSession::fetchImageData(const URL& url,
                           std::function<void(std::optional<std::string> data, std::optional<URLError> error)> completion) {
    URLRequest request(url, configuration_.timeoutIntervalForRequest);
    request.resourceTimeoutInterval = configuration_.timeoutIntervalForResource;
    request.redirectPolicy = RedirectPolicy::anyHTTP;
    auto task = std::make_shared<URLSessionDataTask>(
        engine_, configuration_.callbackQueue, std::move(request), std::min(imageMaxBytes, configuration_.maxResponseBytes),
        [completion = std::move(completion)](std::optional<std::string> data, std::optional<HTTPURLResponse> response,
                                             std::optional<URLError> error) {
            if (error) return completion(std::nullopt, std::move(error));
            // A redirect that was not followed also ends here, as a 3xx answer. The flag is false
            // because the server did receive the request.
            if (!response || response->statusCode < 200 || response->statusCode > 299) {
                URLError bad = URLError::make(URLError::Code::badServerResponse, false);
                if (response) bad.httpStatus = response->statusCode;
                return completion(std::nullopt, std::move(bad));
            }
            completion(std::move(data), std::nullopt);
        });
    task->resume();
    return task;
}

std::shared_ptr<WebSocketTask> URLSession::webSocketTask(URLRequest request) {
    return WebSocketTask::make(std::move(request), configuration_.callbackQueue);
}

} // namespace core
