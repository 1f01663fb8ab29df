#pragma once

#include <functional>

namespace core {

// One subscription to a publisher: it lasts as long as this object, or until cancel(). Movable,
// not copyable; cancelling twice, or after the publisher has gone, does nothing.
class Cancellable {
public:
    Cancellable() = default;
    explicit Cancellable(std::function<void()> cancel);
    Cancellable(Cancellable&& other) noexcept;
    Cancellable& operator=(Cancellable&& other) noexcept;
    Cancellable(const Cancellable&) = delete;
    Cancellable& operator=(const Cancellable&) = delete;
    ~Cancellable();

    void cancel();

private:
    std::function<void()> cancel_;
};

} // namespace core
