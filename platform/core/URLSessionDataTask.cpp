/*
 * Carries one exchange from suspended through running to completed. Starting hands the task to the
 * engine, whose transfer thread later calls finish, which queues the completion on the callback
 * queue. Atomics settle races between the caller's threads and the transfer thread, and a
 * process-wide count follows each started task until its completion has run.
 */
#include "platform/core/URLSessionDataTask.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/URLSessionEngine.h"

namespace core {
namespace {

// Unique across all sessions and starting at 1; the engine finds a running transfer by this
// number.
std::uint64_t nextIdentifier() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

std::atomic<std::size_t> tasksInFlight{0};

// Holds a started task's place in the count until its completion has returned, or its queue
// dropped it unrun.
struct InFlight {
    // Adds nothing to the count: it takes over the one resume() added.
    InFlight() = default;
    ~InFlight() { --tasksInFlight; }
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;
};

} // namespace

URLSessionDataTask::URLSessionDataTask(std::shared_ptr<URLSessionEngine> engine,
                                       std::shared_ptr<DispatchQueue> callbackQueue, URLRequest request,
                                       std::size_t maxResponseBytes, Completion completion)
    : engine_(engine),
      callbackQueue_(std::move(callbackQueue)),
      request_(std::move(request)),
      maxResponseBytes_(maxResponseBytes),
      completion_(std::move(completion)),
      identifier_(nextIdentifier()) {}

URLSessionDataTask::~URLSessionDataTask() {
    if (counted_.exchange(false)) --tasksInFlight; // never finished (its engine went first)
}

std::size_t URLSessionDataTask::inFlightCount() { return tasksInFlight.load(); }

void URLSessionDataTask::resume() {
    auto expected = State::suspended;
    // Only the first call on a suspended task passes; a repeat, or a call after cancel() completed
    // it, does nothing.
    if (!state_.compare_exchange_strong(expected, State::running)) return;
    // Counted before the engine sees the task, since the transfer thread may finish it before
    // start returns.
    ++tasksInFlight;
    counted_ = true;
    if (auto engine = engine_.lock()) {
        engine->start(shared_from_this());
    } else {
        finish(std::nullopt, std::nullopt, URLError::make(URLError::Code::cancelled, true, "the session is gone"));
    }
}

void URLSessionDataTask::cancel() {
    if (finished_.load()) return;
    if (state_.load() == State::suspended) {
        finish(std::nullopt, std::nullopt, URLError::make(URLError::Code::cancelled, true));
        return;
    }
    // A running transfer belongs to the transfer thread, so this only posts the request; the
    // completion follows later.
    if (auto engine = engine_.lock()) engine->cancel(identifier_);
}

void URLSessionDataTask::finish(std::optional<std::string> data, std::optional<HTTPURLResponse> response,
                                std::optional<URLError> error) {
    // The first outcome wins, and later ones are dropped.
    if (finished_.exchange(true)) return;
    state_.store(State::completed);
    // The count passes to the completion's turn on the callback queue.
    std::shared_ptr<InFlight> inFlight;
    // A task cancelled while suspended was never counted, so it has nothing to pass on.
    if (counted_.exchange(false)) inFlight = std::make_shared<InFlight>();
    // Moved out so that whatever the completion captured is not kept alive by a caller still
    // holding the finished task.
    auto completion = std::move(completion_);
    completion_ = nullptr;
    if (!completion) return;
    callbackQueue_->async([completion = std::move(completion), data = std::move(data), response = std::move(response),
                           error = std::move(error), inFlight = std::move(inFlight)]() mutable {
        completion(std::move(data), std::move(response), std::move(error));
    });
}

} // namespace core
