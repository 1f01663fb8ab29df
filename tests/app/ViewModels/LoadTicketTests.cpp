#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ViewModels/LoadTicket.h"

namespace {

// Loads started in the order given, then answered in another: only the latest load's reply counts,
// once, and the book is idle after it.
TEST(LoadTicketTest, OnlyTheLatestLoadsReplyCountsOnce) {
    struct Case {
        const char* name;
        int loads;
        std::vector<int> answerOrder; // indexes of the loads, in the order their replies come
        std::vector<int> counted;     // the replies that run
    };
    const Case cases[] = {
        {"one load", 1, {0}, {0}},
        {"the later reply first", 2, {1, 0}, {1}},
        {"the earlier reply first", 2, {0, 1}, {1}},
        {"three, the latest in the middle", 3, {0, 2, 1}, {2}},
        {"a reply twice", 1, {0, 0}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadTicket book;
        std::vector<std::function<void(int)>> replies;
        std::vector<int> counted;
        for (int index = 0; index < c.loads; ++index)
            replies.push_back(book.begin([&counted](int which) { counted.push_back(which); }));
        EXPECT_TRUE(book.isLoading());
        for (int index : c.answerOrder) replies[static_cast<std::size_t>(index)](index);
        EXPECT_EQ(counted, c.counted);
        EXPECT_FALSE(book.isLoading());
    }
}

TEST(LoadTicketTest, ACancelledLoadsReplyIsDroppedAndALaterLoadCounts) {
    LoadTicket book;
    int ran = 0;
    auto first = book.begin([&ran] { ++ran; });
    const uint64_t ticket = book.begin();
    EXPECT_TRUE(book.isCurrent(ticket));
    book.cancel();
    EXPECT_FALSE(book.isLoading());
    EXPECT_FALSE(book.isCurrent(ticket));
    first();
    EXPECT_FALSE(book.accept(ticket));
    EXPECT_EQ(ran, 0);

    auto next = book.begin([&ran] { ++ran; });
    next();
    EXPECT_EQ(ran, 1);
}

} // namespace
