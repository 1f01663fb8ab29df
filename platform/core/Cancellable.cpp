/*
 * Runs a stored callback at most once, on cancel, destruction or being assigned over.
 */
#include "platform/core/Cancellable.h"

#include <utility>

namespace core {

Cancellable::Cancellable(std::function<void()> cancel) : cancel_(std::move(cancel)) {}

// A moved-from std::function may still hold its target, so the source is emptied explicitly.
Cancellable::Cancellable(Cancellable&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}

Cancellable& Cancellable::operator=(Cancellable&& other) noexcept {
    if (this != &other) {
        cancel();
        cancel_ = std::exchange(other.cancel_, nullptr);
    }
    return *this;
}

Cancellable::~Cancellable() { cancel(); }

void Cancellable::cancel() {
    // Emptied before the call, so a callback that cancels again finds nothing to run.
    if (auto cancel = std::exchange(cancel_, nullptr))
        cancel();
}

} // namespace core
