#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/HTTPURLResponse.h"
#include "platform/core/URLError.h"
#include "platform/core/URLRequest.h"

namespace core {

class DispatchQueue;
class URLSessionEngine;

// One HTTP exchange of a URLSession. Created suspended; resume() starts it; the completion runs
// exactly once on the session's callback queue: with the body (present, maybe empty) and the
// response, or with an error and neither.
class URLSessionDataTask : public std::enable_shared_from_this<URLSessionDataTask> {
public:
    using Completion = std::function<void(std::optional<std::string> data, std::optional<HTTPURLResponse> response,
                                          std::optional<URLError> error)>;
    enum class State { suspended, running, completed };

    URLSessionDataTask(std::shared_ptr<URLSessionEngine> engine, std::shared_ptr<DispatchQueue> callbackQueue,
                       URLRequest request, std::size_t maxResponseBytes, Completion completion);
    ~URLSessionDataTask();
    URLSessionDataTask(const URLSessionDataTask&) = delete;
    URLSessionDataTask& operator=(const URLSessionDataTask&) = delete;

    void resume();
    // Ends the task with a cancelled error unless it has already completed.
    void cancel();

    // Tasks of every session that were started and whose completion has not yet returned (or been
    // dropped with its queue): what a caller waiting for the network to go quiet watches.
    static std::size_t inFlightCount();

    State state() const { return state_.load(); }
    std::uint64_t taskIdentifier() const { return identifier_; }
    const URLRequest& originalRequest() const { return request_; }
    std::size_t maxResponseBytes() const { return maxResponseBytes_; }

private:
    friend class URLSessionEngine;
    // Called by the engine, once; hands the outcome to the callback queue.
    void finish(std::optional<std::string> data, std::optional<HTTPURLResponse> response,
                std::optional<URLError> error);

    std::weak_ptr<URLSessionEngine> engine_;
    std::shared_ptr<DispatchQueue> callbackQueue_;
    URLRequest request_;
    std::size_t maxResponseBytes_;
    Completion completion_;
    std::atomic<State> state_{State::suspended};
    std::atomic<bool> finished_{false};
    std::atomic<bool> counted_{false};
    std::uint64_t identifier_;
};

} // namespace core
