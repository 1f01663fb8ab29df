/*
 * Tests observable values and the subscriptions on them, with subscribers that write to a log so
 * that the order of events can be compared exactly. Setting a property first announces on the
 * publisher shared by the owner's properties, then passes the new value to the property's own
 * subscribers, and stores it last. Each subscription lives as long as its Cancellable, which is
 * why the tests keep every one in a variable.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Cancellable.h"
#include "platform/core/PassthroughSubject.h"
#include "platform/core/Published.h"

namespace {

// An observable object with two properties, as a view model declares them.
struct Owner {
    // Declared before the properties because they hold its address: members are constructed in
    // this order and destroyed in reverse, so the publisher exists for as long as they do.
    core::ObservableObjectPublisher objectWillChange;
    core::Published<int> count{0, &objectWillChange};
    core::Published<std::optional<std::string>> message{std::nullopt, &objectWillChange};
};

} // namespace

TEST(PublishedTest, AnnouncesOnTheOwnerThenTellsItsOwnSubscribersThenStores) {
    Owner owner;
    std::vector<std::string> log;
    core::Cancellable objectChanges = owner.objectWillChange.sink(
        [&] { log.push_back("object will change, count is " + std::to_string(owner.count.get())); });
    core::Cancellable counts = owner.count.sink([&](const int& value) {
        log.push_back("count " + std::to_string(value) + ", stored " + std::to_string(owner.count.get()));
    });
    EXPECT_EQ(log, (std::vector<std::string>{"count 0, stored 0"})) << "a new subscriber gets the current value";

    log.clear();
    // During the first set both subscribers still read 0 from the owner, while the property's
    // subscriber is handed 3. During the second set the stored value is already 3, so both read 3.
    owner.count = 3;
    owner.count = 3;
    EXPECT_EQ(owner.count.get(), 3);
    EXPECT_EQ(log, (std::vector<std::string>{"object will change, count is 0", "count 3, stored 0",
                                             "object will change, count is 3", "count 3, stored 3"}))
        << "every set announces, an equal value too";

    log.clear();
    owner.message = "sent";
    EXPECT_EQ(log, (std::vector<std::string>{"object will change, count is 3"}))
        << "each property has its own publisher; the owner's hears them all";
}

TEST(PublishedTest, CancelledSubscribersHearNothingMore) {
    Owner owner;
    std::vector<int> first, second;
    std::optional<core::Cancellable> firstSubscription = owner.count.sink([&](const int& v) { first.push_back(v); });
    {
        // Subscribing delivers the current 0 and the set below delivers 1. The closing brace ends
        // the subscription, so 2 is not heard.
        core::Cancellable scoped = owner.count.sink([&](const int& v) { second.push_back(v); });
        owner.count = 1;
    }
    owner.count = 2;
    firstSubscription->cancel();
    // A repeated cancel must do no harm.
    firstSubscription->cancel();
    owner.count = 3;
    EXPECT_EQ(first, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(second, (std::vector<int>{0, 1})) << "a subscription ends with its Cancellable";

    // Subscribing appends the current 3, so only the later set to 4 can make the last entry 4 and
    // show that the moved subscription still works.
    core::Cancellable moved = owner.count.sink([&](const int& v) { first.push_back(v); });
    core::Cancellable target = std::move(moved);
    owner.count = 4;
    EXPECT_EQ(first.back(), 4) << "moving a subscription keeps it";
}

TEST(PublishedTest, SubscribersMayChangeTheListWhileBeingTold) {
    core::PassthroughSubject<int> subject;
    std::vector<std::string> log;
    // Both are declared ahead, empty, because the first subscriber captures them by reference and
    // changes them while a value is being sent.
    core::Cancellable second;
    core::Cancellable late;
    core::Cancellable first = subject.sink([&](const int& v) {
        log.push_back("first " + std::to_string(v));
        second.cancel();
        if (v == 1) late = subject.sink([&](const int& w) { log.push_back("late " + std::to_string(w)); });
    });
    second = subject.sink([&](const int& v) { log.push_back("second " + std::to_string(v)); });
    // Sending 1 runs the first subscriber, which cancels the second before its turn and adds the
    // late one. Sending 2 reaches the first and the late one, and cancels again to no effect.
    subject.send(1);
    subject.send(2);
    EXPECT_EQ(log, (std::vector<std::string>{"first 1", "first 2", "late 2"}))
        << "one cancelled mid-send is not called; one added mid-send hears the next value";
}

TEST(PublishedTest, SubscriptionsMayOutliveThePublisher) {
    core::Cancellable subscription;
    {
        core::PassthroughSubject<int> subject;
        subscription = subject.sink([](const int&) {});
        EXPECT_EQ(subject.subscriberCount(), 1u);
    }
    // The subject was destroyed at the brace above, so this cancel has to cope with a publisher
    // that is gone.
    subscription.cancel();
}
