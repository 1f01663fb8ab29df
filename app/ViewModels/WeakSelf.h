#pragma once

#include <memory>
#include <utility>

#include "Services/Network/Result.h"

// What a view model's callbacks and reply handlers hold instead of the view model: a handle that
// answers the view model while it exists, whoever owns it (a shared pointer, a member, the stack).
// The view model keeps one as a member, made with `this`; once it is gone, every handle answers
// nothing and the wrapped handlers do nothing.
template <class T>
class WeakSelf {
public:
    explicit WeakSelf(T* self) : self_(std::make_shared<T*>(self)) {}
    WeakSelf(const WeakSelf&) = delete;
    WeakSelf& operator=(const WeakSelf&) = delete;

    std::weak_ptr<T*> handle() const { return self_; }

    // `handler(self, args...)`, with `self` as a Derived&, only while the view model exists, and
    // never with the answer of a request whose session ended before it answered
    // (answersAnEndedSession): that belongs to no one, and the view model acts on none of it.
    template <class Derived = T, class Handler>
    auto wrap(Handler handler) const {
        return [weakSelf = handle(), handler = std::move(handler)](auto&&... args) mutable {
            if (answersAnEndedSession(args...)) return;
            if (std::shared_ptr<T*> self = weakSelf.lock())
                handler(static_cast<Derived&>(**self), std::forward<decltype(args)>(args)...);
        };
    }

private:
    std::shared_ptr<T*> self_;
};
