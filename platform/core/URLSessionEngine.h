#pragma once

#include <cstdint>
#include <memory>

namespace core {

class URLSessionDataTask;

// The transfer thread of a URLSession: one curl multi handle driving every running task. Tasks
// are added and cancelled from any thread; outcomes go back through URLSessionDataTask::finish.
class URLSessionEngine : public std::enable_shared_from_this<URLSessionEngine> {
public:
    explicit URLSessionEngine(int maxRedirects);
    // Cancels every running task and stops the thread.
    ~URLSessionEngine();
    URLSessionEngine(const URLSessionEngine&) = delete;
    URLSessionEngine& operator=(const URLSessionEngine&) = delete;

    void start(std::shared_ptr<URLSessionDataTask> task);
    void cancel(std::uint64_t taskIdentifier);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace core
