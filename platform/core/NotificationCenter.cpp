/*
 * Delivers notifications to registered blocks, synchronously and on the posting thread.
 * Registrations live in one list under a mutex; post() copies the matching ones out and runs their
 * blocks with the lock released, so a block may itself add, remove or post. Removals go through
 * removeIf(), which also marks the registration inactive, so that a post already under way skips
 * it. Registrations tied to an observer hold it weakly and are swept out once it is gone.
 */
#include "platform/core/NotificationCenter.h"

#include <algorithm>
#include <atomic>

namespace core {

struct NotificationCenter::Registration {
    ObserverToken token = 0;
    std::string name;
    const void* sender = nullptr;
    Block block;
    bool hasObserver = false;
    std::weak_ptr<const void> observer;
    // The observer's address, kept so that removal works after the object has begun to die.
    const void* observerAddress = nullptr;
    // Atomic because post() reads it without the lock while removeIf() may be clearing it on
    // another thread.
    std::atomic<bool> active{true};

    bool accepts(const Notification& n) const {
        // An empty name accepts every notification and a null sender every object; when both are
        // given, both must match.
        return (name.empty() || name == n.name) && (!sender || sender == n.object);
    }
};

std::optional<Rect> keyboardFrameEnd(const Notification& n) { return n.value<Rect>(keyboardFrameEndUserInfoKey); }
std::optional<Rect> keyboardFrameBegin(const Notification& n) { return n.value<Rect>(keyboardFrameBeginUserInfoKey); }
std::optional<double> keyboardAnimationDuration(const Notification& n) {
    return n.value<double>(keyboardAnimationDurationUserInfoKey);
}
std::optional<int> keyboardAnimationCurve(const Notification& n) {
    return n.value<int>(keyboardAnimationCurveUserInfoKey);
}

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

NotificationCenter::NotificationCenter() = default;
NotificationCenter::~NotificationCenter() = default;

NotificationCenter::ObserverToken NotificationCenter::add(std::shared_ptr<Registration> registration) {
    // The registrations of observers that are gone go as others come, not only when their name is
    // next posted: an observer of a notification that is seldom posted (the keyboard's, on a
    // screen that is left before any typing) would otherwise stay, with what its block holds, for
    // as long as the program runs.
    removeIf([](const Registration& r) { return r.hasObserver && r.observer.expired(); });
    // Taken only after the sweep above, which locks the same mutex itself and frees the dropped
    // blocks outside it.
    std::lock_guard lock(mutex_);
    registration->token = nextToken_++;
    registrations_.push_back(registration);
    return registration->token;
}

NotificationCenter::ObserverToken NotificationCenter::addObserver(std::string_view name, const void* sender,
                                                                  Block block) {
    auto registration = std::make_shared<Registration>();
    registration->name = name;
    registration->sender = sender;
    registration->block = std::move(block);
    return add(std::move(registration));
}

NotificationCenter::ObserverToken NotificationCenter::addObserver(std::weak_ptr<const void> observer,
                                                                  std::string_view name, const void* sender,
                                                                  Block block) {
    auto registration = std::make_shared<Registration>();
    registration->name = name;
    registration->sender = sender;
    registration->block = std::move(block);
    registration->hasObserver = true;
    // Read before the weak pointer is moved away on the next line. It is null if the observer has
    // already gone, and removal by address then cannot find this registration.
    registration->observerAddress = observer.lock().get();
    registration->observer = std::move(observer);
    return add(std::move(registration));
}

void NotificationCenter::removeIf(const std::function<bool(const Registration&)>& predicate) {
    std::vector<std::shared_ptr<Registration>> removed;
    {
        std::lock_guard lock(mutex_);
        // The stable form keeps the remaining registrations in the order they were added, which is
        // the order post() calls them in.
        auto keep = std::stable_partition(registrations_.begin(), registrations_.end(),
                                          [&](const auto& r) { return !predicate(*r); });
        for (auto it = keep; it != registrations_.end(); ++it) {
            (*it)->active = false;
            removed.push_back(std::move(*it));
        }
        registrations_.erase(keep, registrations_.end());
    }
    // The blocks (and whatever they captured) are released here, outside the lock.
}

void NotificationCenter::removeObserver(ObserverToken token) {
    removeIf([token](const Registration& r) { return r.token == token; });
}

void NotificationCenter::removeObserver(const void* observer) {
    if (!observer) return;
    // The address is only compared, never followed, so an observer can pass its own from its
    // destructor, when the weak pointer no longer locks.
    removeIf([observer](const Registration& r) { return r.hasObserver && r.observerAddress == observer; });
}

void NotificationCenter::removeObserver(const void* observer, std::string_view name, const void* sender) {
    if (!observer) return;
    removeIf([&](const Registration& r) {
        // An empty name or null sender widens the removal. The sender is compared with the one
        // registered, so naming a sender leaves alone a registration made for any sender.
        return r.hasObserver && r.observerAddress == observer && (name.empty() || r.name == name) &&
               (!sender || r.sender == sender);
    });
}

void NotificationCenter::post(std::string_view name, const void* object, NotificationUserInfo userInfo) {
    post(Notification{std::string(name), object, std::move(userInfo)});
}

void NotificationCenter::post(const Notification& notification) {
    // Shared pointers keep each registration and its block alive through the loop even if it is
    // removed meanwhile. Observers added by a block are not in this copy and first hear the next
    // post.
    std::vector<std::shared_ptr<Registration>> targets;
    {
        std::lock_guard lock(mutex_);
        for (const auto& r : registrations_) {
            if (r->accepts(notification)) targets.push_back(r);
        }
    }
    bool sawDeadObserver = false;
    for (const auto& r : targets) {
        // An earlier block, or another thread, may have removed this registration since the copy
        // was made. A block that has already started is not waited for or stopped.
        if (!r->active) continue;
        if (!r->hasObserver) {
            r->block(notification);
            continue;
        }
        // This strong reference keeps the observer alive until its block returns, even if its last
        // other owner lets go meanwhile.
        const std::shared_ptr<const void> alive = r->observer.lock();
        if (!alive) {
            sawDeadObserver = true;
            continue;
        }
        r->block(notification);
    }
    // Swept once after the loop, however many dead observers it met.
    if (sawDeadObserver) {
        removeIf([](const Registration& r) { return r.hasObserver && r.observer.expired(); });
    }
}

} // namespace core
