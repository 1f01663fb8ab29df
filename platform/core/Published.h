#pragma once

#include <utility>

#include "platform/core/PassthroughSubject.h"

namespace core {

// An observable property of an object. Setting a value first announces the change on the
// owner's change publisher (when it has one), then hands the new value to this property's own
// subscribers, and only then stores it: whoever is told reads the old value from the property
// and gets the new one as the argument. Every set announces, even of an equal value. A
// subscriber gets the current value at once when it subscribes, then every new one. Use from one
// thread.
template <class T>
class Published {
public:
    explicit Published(T initial = T{}, const ObservableObjectPublisher* objectWillChange = nullptr)
        : value_(std::move(initial)), objectWillChange_(objectWillChange)
    {
    }
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    const T& get() const { return value_; }
    operator const T&() const { return value_; }

    void set(T value)
    {
        if (objectWillChange_)
            objectWillChange_->send();
        publisher_.send(value);
        value_ = std::move(value);
    }
    Published& operator=(T value)
    {
        set(std::move(value));
        return *this;
    }

    // The property's own publisher: the current value now, then each new value as it is set.
    [[nodiscard]] Cancellable sink(typename PassthroughSubject<T>::Receiver receive)
    {
        receive(value_);
        return publisher_.sink(std::move(receive));
    }

private:
    T value_;
    const ObservableObjectPublisher* objectWillChange_;
    PassthroughSubject<T> publisher_;
};

} // namespace core
