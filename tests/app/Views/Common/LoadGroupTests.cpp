#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Services/Network/Result.h"
#include "Views/Common/LoadGroup.h"
#include "support/ManualClockTest.h"

namespace {

using Reply = std::function<void(Result<int>)>;

class LoadGroupTest : public testsupport::ManualClockTest {};

// Three requests answered in some order: each handler runs as its reply comes, the end runs once,
// only after the last reply, and names the first failure to come (none when all succeeded).
TEST_F(LoadGroupTest, TheEndComesAfterTheLastReplyWithTheFirstFailure) {
    struct Case {
        const char* name;
        std::vector<int> answerOrder; // indexes of the requests, in the order their replies come
        std::vector<bool> fails;      // per request
        std::optional<std::string> firstFailure;
    };
    const Case cases[] = {
        {"all succeed", {0, 1, 2}, {false, false, false}, std::nullopt},
        {"one fails", {2, 0, 1}, {false, true, false}, "failed 1"},
        {"two fail, the later request first", {2, 1, 0}, {false, true, true}, "failed 2"},
        {"all fail", {0, 1, 2}, {true, true, true}, "failed 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadGroup group;
        std::vector<int> handled;
        std::vector<Reply> replies;
        for (int index = 0; index < 3; ++index)
            replies.push_back(group.add([&handled, index](Result<int> reply) {
                if (reply) {
                    EXPECT_EQ(*reply, index);
                }
                handled.push_back(index);
            }));
        int ends = 0;
        std::optional<std::string> failure;
        group.notify([&](const std::optional<NetworkError>& first) {
            ++ends;
            if (first) failure = first->message();
        });

        for (std::size_t step = 0; step < c.answerOrder.size(); ++step) {
            drain();
            EXPECT_EQ(ends, 0) << "before every request has answered";
            const int index = c.answerOrder[step];
            if (c.fails[static_cast<std::size_t>(index)])
                replies[static_cast<std::size_t>(index)](
                    std::unexpected(NetworkError::serverError(500, "failed " + std::to_string(index))));
            else replies[static_cast<std::size_t>(index)](index);
            EXPECT_EQ(handled.back(), index) << "each handler runs as its reply comes";
        }
        drain();
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(failure, c.firstFailure);
    }
}

// A group with no request ends at once; a handler that drops its reply (its screen is gone) still
// counts its request as answered.
TEST_F(LoadGroupTest, AnEmptyGroupEndsAndADroppedReplyStillCounts) {
    int ends = 0;
    LoadGroup empty;
    empty.notify([&ends](const std::optional<NetworkError>&) { ++ends; });
    drain();
    EXPECT_EQ(ends, 1);

    LoadGroup group;
    auto dropped = group.add([](Result<int>) {});
    group.notify([&ends](const std::optional<NetworkError>& first) {
        EXPECT_FALSE(first);
        ++ends;
    });
    dropped(Result<int>(1));
    drain();
    EXPECT_EQ(ends, 2);
}

} // namespace
