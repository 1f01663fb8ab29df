/*
 * Registers blocks with a notification center, posts names to it, and compares what the blocks
 * recorded with an exact expected sequence. Blocks append to a vector or bump a counter captured
 * by reference, so the order of entries is the order of delivery. Posting is expected to be
 * synchronous: the checks follow the last post directly, with no loop to run in between. Each test
 * builds its own center, so registrations do not carry over.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/NotificationCenter.h"

using core::Notification;
using core::NotificationCenter;

namespace {

struct Screen {
    std::vector<std::string> heard;
};

TEST(NotificationCenterTest, SenderFilterAndNameFilter) {
    NotificationCenter center;
    int senderA = 0, senderB = 0;
    std::vector<std::string> heard;
    center.addObserver("ping", &senderA, [&](const Notification& n) { heard.push_back("fromA:" + n.name); });
    center.addObserver("ping", nullptr, [&](const Notification& n) { heard.push_back("any:" + n.name); });
    center.addObserver("", nullptr, [&](const Notification& n) { heard.push_back("all:" + n.name); });

    // From senderB the first block is filtered out, leaving two entries. From senderA all three
    // blocks run, in the order they were added, and "pong" reaches only the last one: 2 + 3 + 1 =
    // 6 entries.
    center.post("ping", &senderB);
    center.post("ping", &senderA);
    center.post("pong");
    EXPECT_EQ(heard,
              (std::vector<std::string>{"any:ping", "all:ping", "fromA:ping", "any:ping", "all:ping", "all:pong"}));
}

TEST(NotificationCenterTest, DeadObserverIsNeverCalledAndIsDropped) {
    NotificationCenter center;
    int calls = 0;
    auto screen = std::make_shared<Screen>();
    // The block gets a weak pointer because a strong one would keep its own observer alive, and
    // the reset below would then end nothing.
    std::weak_ptr<Screen> weakScreen = screen;
    center.addObserver(screen, "ping", nullptr, [&calls, weakScreen](const Notification&) {
        // The observer is alive for the whole call.
        ASSERT_FALSE(weakScreen.expired());
        ++calls;
    });
    center.post("ping");
    // This drops the last strong reference, so the two posts after it must leave the count at 1.
    screen.reset();
    center.post("ping");
    center.post("ping");
    EXPECT_EQ(calls, 1);
}

// An observer that is gone lets go of its registration, and of what its block holds, as soon as
// another observer is added, even when its own name is never posted again.
TEST(NotificationCenterTest, AGoneObserversRegistrationGoesWhenAnotherComes) {
    NotificationCenter center;
    auto screen = std::make_shared<Screen>();
    // Once the local pointer is reset, the block holds the only strong reference to this int. The
    // weak pointer therefore expires exactly when the center destroys the block.
    auto captured = std::make_shared<int>(0);
    const std::weak_ptr<int> weakCaptured = captured;
    center.addObserver(screen, "seldom", nullptr, [captured](const Notification&) {});
    captured.reset();
    screen.reset();
    EXPECT_FALSE(weakCaptured.expired()) << "nothing has looked at the registrations yet";
    auto next = std::make_shared<Screen>();
    // The block takes a raw pointer so that it does not own its observer. It stays valid because
    // next lives until the end of the test.
    center.addObserver(next, "other", nullptr,
                       [next = next.get()](const Notification& n) { next->heard.push_back(n.name); });
    EXPECT_TRUE(weakCaptured.expired()) << "the gone observer's block is still held";
    center.post("other");
    EXPECT_EQ(next->heard, std::vector<std::string>{"other"});
}

TEST(NotificationCenterTest, RemovalByTokenByObserverAndByName) {
    NotificationCenter center;
    auto screen = std::make_shared<Screen>();
    auto token = center.addObserver("a", nullptr, [&](const Notification&) { screen->heard.push_back("token"); });
    center.addObserver(screen, "a", nullptr, [&](const Notification&) { screen->heard.push_back("obs-a"); });
    center.addObserver(screen, "b", nullptr, [&](const Notification&) { screen->heard.push_back("obs-b"); });

    // With the token's block gone, the first "a" gives "obs-a". Removing the observer for "a"
    // alone silences the second "a" but leaves "b", which gives "obs-b". Removal without a name
    // then clears the rest, so the last post adds nothing.
    center.removeObserver(token);
    center.post("a");
    center.removeObserver(screen.get(), "a");
    center.post("a");
    center.post("b");
    center.removeObserver(screen.get());
    center.post("b");
    EXPECT_EQ(screen->heard, (std::vector<std::string>{"obs-a", "obs-b"}));
}

TEST(NotificationCenterTest, ObserversMayChangeTheCenterDuringDelivery) {
    NotificationCenter center;
    std::vector<std::string> heard;
    // Declared before the first block, which captures it by reference: the token is assigned only
    // after that block is registered and is read when the post runs.
    NotificationCenter::ObserverToken second = 0;
    center.addObserver("x", nullptr, [&](const Notification&) {
        heard.push_back("first");
        center.removeObserver(second);
        center.addObserver("x", nullptr, [&](const Notification&) { heard.push_back("late"); });
        // After the first entry the size is 1, so the nested post happens once, and it is
        // delivered in full before the outer post moves on.
        if (heard.size() == 1) center.post("y");
    });
    second = center.addObserver("x", nullptr, [&](const Notification&) { heard.push_back("second"); });
    center.addObserver("y", nullptr, [&](const Notification&) { heard.push_back("nested-y"); });

    center.post("x");
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "nested-y"}))
        << "a removed observer is skipped and an added one waits for the next post";
}

TEST(NotificationCenterTest, KeyboardHelpersReadTypedValuesOnly) {
    struct Case {
        core::NotificationUserInfo userInfo;
        std::optional<core::Rect> end;
        std::optional<double> duration;
    };
    // In the last case a string takes the place of the rectangle and an int 1 that of the double.
    // Both helpers must report nothing rather than convert.
    const Case cases[] = {
        {{{std::string(core::keyboardFrameEndUserInfoKey), core::Rect(0, 500, 390, 344)},
          {std::string(core::keyboardAnimationDurationUserInfoKey), 0.25}},
         core::Rect(0, 500, 390, 344),
         0.25},
        {{}, std::nullopt, std::nullopt},
        {{{std::string(core::keyboardFrameEndUserInfoKey), std::string("not a rect")},
          {std::string(core::keyboardAnimationDurationUserInfoKey), 1}},
         std::nullopt,
         std::nullopt},
    };
    NotificationCenter center;
    std::vector<Notification> received;
    center.addObserver(core::keyboardWillShowNotification, nullptr,
                       [&](const Notification& n) { received.push_back(n); });
    for (const Case& c : cases) center.post(core::keyboardWillShowNotification, nullptr, c.userInfo);
    // Stops the test on a count mismatch, because the loop below indexes both lists with the same
    // i.
    ASSERT_EQ(received.size(), std::size(cases));
    for (size_t i = 0; i < received.size(); ++i) {
        EXPECT_EQ(core::keyboardFrameEnd(received[i]), cases[i].end) << i;
        EXPECT_EQ(core::keyboardAnimationDuration(received[i]), cases[i].duration) << i;
    }
}

} // namespace
