#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/URLSessionDataTask.h"

namespace core {

class DispatchQueue;
class WebSocketTask;
class URLSessionEngine;

// HTTP(S) client over one transfer thread of its own. Only http and https are spoken (other
// schemes fail with unsupportedURL before any I/O); each request's redirect policy says which
// redirects are followed; certificates and host names are always verified. Completions run on
// the callback queue.
class URLSession {
public:
    struct Configuration {
        // Used for requests that keep the default timeout of URLRequest.
        double timeoutIntervalForRequest = URLRequest::defaultTimeoutInterval;
        // The overall deadline of requests that set none.
        double timeoutIntervalForResource = 120.0;
        // Bodies larger than this (as decoded, when the server compressed them) fail with
        // dataLengthExceedsMaximum as soon as they pass it.
        std::size_t maxResponseBytes = 64u * 1024u * 1024u;
        int maxRedirects = 10;
        // Where completions run; the session's own serial queue when empty.
        std::shared_ptr<DispatchQueue> callbackQueue;
    };

    static constexpr std::size_t imageMaxBytes = 20u * 1024u * 1024u;

    // The process-wide session: default configuration, its own serial callback queue.
    static URLSession& shared();
    static std::shared_ptr<URLSession> make(Configuration configuration);
    // A non-owning handle on a queue that lives for the whole process (main, global).
    static std::shared_ptr<DispatchQueue> processQueue(DispatchQueue& queue);

    explicit URLSession(Configuration configuration);
    // Cancels every running task (their completions receive cancelled) and stops the thread.
    ~URLSession();
    URLSession(const URLSession&) = delete;
    URLSession& operator=(const URLSession&) = delete;

    std::shared_ptr<URLSessionDataTask> dataTask(URLRequest request, URLSessionDataTask::Completion completion);
    // Starts a GET for an image, capped at imageMaxBytes; any non-2xx status is an error
    // (badServerResponse). Redirects to any http(s) URL are followed, without credentials.
    std::shared_ptr<URLSessionDataTask> fetchImageData(const URL& url,
                                                       std::function<void(std::optional<std::string> data,
                                                                          std::optional<URLError> error)> completion);
    // A WebSocket task whose callbacks run on this session's callback queue.
    std::shared_ptr<WebSocketTask> webSocketTask(URLRequest request);

    const Configuration& configuration() const { return configuration_; }
    DispatchQueue& callbackQueue() const { return *configuration_.callbackQueue; }

private:
    Configuration configuration_;
    std::shared_ptr<URLSessionEngine> engine_;
};

} // namespace core
