#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Views/Match/MatchCentreText.h"

namespace {

TEST(MatchCentreTextTest, StatesReadInWordsAndUnknownFiguresAsADash)
{
    struct State {
        const char* sent;
        const char* shown;
    };
    const State states[] = {
        {"live", "进行中"},        {"finished", "已结束"},    {"upcoming", "即将开始"},
        {"Live", "未知状态"},      {"paused_2", "未知状态"},  {"第三局进行中", "第三局进行中"},
        {"", ""},
    };
    for (const State& state : states)
        EXPECT_EQ(MatchCentre::statusText(state.sent), state.shown) << state.sent;

    struct Figure {
        int64_t value;
        const char* shown;
    };
    const Figure figures[] = {{0, "0"}, {13, "13"}, {-1, "-"}, {INT64_MIN, "-"}};
    for (const Figure& figure : figures)
        EXPECT_EQ(MatchCentre::figureText(figure.value), figure.shown) << figure.value;
}

} // namespace
