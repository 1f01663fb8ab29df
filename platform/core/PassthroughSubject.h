#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Cancellable.h"

namespace core {

// A publisher that hands each value it is sent to every current subscriber, in the order they
// subscribed, on the sending thread; it keeps no value of its own. A subscriber may cancel itself
// or others, or subscribe more, from inside a delivery: one cancelled is not called again, one
// added is called from the next send. Use from one thread.
template <class... Values>
class PassthroughSubject {
public:
    using Receiver = std::function<void(const Values&...)>;

    PassthroughSubject() = default;
    PassthroughSubject(const PassthroughSubject&) = delete;
    PassthroughSubject& operator=(const PassthroughSubject&) = delete;

    [[nodiscard]] Cancellable sink(Receiver receive)
    {
        auto subscriber = std::make_shared<Subscriber>(Subscriber{std::move(receive), true});
        subscribers_->push_back(subscriber);
        std::weak_ptr<List> list = subscribers_;
        std::weak_ptr<Subscriber> weakSubscriber = subscriber;
        return Cancellable([list, weakSubscriber] {
            std::shared_ptr<Subscriber> subscriber = weakSubscriber.lock();
            std::shared_ptr<List> subscribers = list.lock();
            if (!subscriber || !subscribers)
                return;
            subscriber->active = false;
            std::erase(*subscribers, subscriber);
        });
    }

    void send(const Values&... values) const
    {
        // A snapshot, since a delivery may change the list; each subscriber is kept alive while
        // it is called.
        const List snapshot = *subscribers_;
        for (const std::shared_ptr<Subscriber>& subscriber : snapshot)
            if (subscriber->active)
                subscriber->receive(values...);
    }

    std::size_t subscriberCount() const { return subscribers_->size(); }

private:
    struct Subscriber {
        Receiver receive;
        bool active;
    };
    using List = std::vector<std::shared_ptr<Subscriber>>;

    std::shared_ptr<List> subscribers_ = std::make_shared<List>();
};

// The change publisher of an observable object: it says "about to change", with no value.
using ObservableObjectPublisher = PassthroughSubject<>;

} // namespace core
