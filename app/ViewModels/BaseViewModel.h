#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "ViewModels/WeakSelf.h"

class NetworkError;

// The base of the app's view models. A screen creates and owns its view model and assigns the
// callbacks it needs; the view model reports through the four operations below, from any thread.
// Every callback runs later, on the main queue, never inside the call that fires it, and only
// while the view model still exists. The callback is looked up when it runs, so one assigned or
// cleared in between is the one that counts.
class BaseViewModel {
public:
    BaseViewModel();
    virtual ~BaseViewModel();
    BaseViewModel(const BaseViewModel&) = delete;
    BaseViewModel& operator=(const BaseViewModel&) = delete;

    std::function<void(const NetworkError& error)> onError;
    std::function<void(bool isLoading)> onLoading;
    std::function<void()> onSuccess;
    std::function<void()> onUpdate;
    // A write the server did not take (a follow, a quantity, a mark): told apart from a failed load,
    // so that a screen says it and keeps its page, instead of putting a failure page and a retry
    // that reads again in place of what it shows. Unset, onError hears it.
    std::function<void(const NetworkError& error)> onWriteError;

    // Tell onError (onWriteError) on the main queue; a failure of a request whose session ended
    // since (NetworkError::Kind::sessionEnded) is no one's, and is told to no callback.
    void handleError(const NetworkError& error);
    void handleWriteError(const NetworkError& error);
    void setLoading(bool isLoading);
    // How many loads have said they started (setLoading(true)), counted at the call, before its
    // callback runs: a screen that asks for a load can tell at once whether one began.
    uint64_t loadsBegun() const { return loadsBegun_.load(); }
    // onSuccess, then onUpdate, in one main-queue turn.
    void notifySuccess();
    void notifyUpdate();

protected:
    // Wraps a reply handler so that it runs with this view model only while the view model still
    // exists: `handler(self, args...)` with `self` as a Derived&; a reply that comes later is
    // dropped. The wrapper holds the view model weakly, whoever owns it.
    template <class Derived, class Handler>
    auto whileAlive(Handler handler) {
        return self_.wrap<Derived>(std::move(handler));
    }

private:
    // Runs `deliver` on the main queue with this view model, unless it is gone by then.
    void deliver(std::function<void(BaseViewModel&)> deliver);

    // Queued deliveries hold this: whoever owns the view model, its destruction turns the pending
    // ones into no-ops.
    WeakSelf<BaseViewModel> self_{this};
    std::atomic<uint64_t> loadsBegun_ = 0;
};
