/*
 * Checks the match centre's wording functions against tables of input and expected text, with no
 * screen or back end.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Views/Match/MatchCentreText.h"

namespace {

TEST(MatchCentreTextTest, StatesReadInWordsAndUnknownFiguresAsADash) {
    struct State {
        const char* sent;
        const char* shown;
    };
    // Codes match by exact case: "live" is known, "Live" is not. An unknown code is replaced by a
    // general phrase, while a state already sent in Chinese passes through and an empty one stays
    // empty.
    const State states[] = {
        {"live", "进行中"},
        {"finished", "已结束"},
        {"upcoming", "即将开始"},
        {"Live", "未知状态"},
        {"paused_2", "未知状态"},
        {"第三局进行中", "第三局进行中"},
        {"", ""},
    };
    for (const State& state : states) EXPECT_EQ(MatchCentre::statusText(state.sent), state.shown) << state.sent;

    struct Figure {
        int64_t value;
        const char* shown;
    };
    const Figure figures[] = {{0, "0"}, {13, "13"}, {-1, "-"}, {INT64_MIN, "-"}};
    for (const Figure& figure : figures) EXPECT_EQ(MatchCentre::figureText(figure.value), figure.shown) << figure.value;
}

TEST(MatchCentreTextTest, AnEventLineWithoutItsTextSaysItHasNone) {
    struct Line {
        int64_t minute;
        const char* separator;
        const char* text;
        const char* shown;
    };
    // A negative minute drops both the minute and the separator. The placeholder stands in for
    // empty text only after a minute: 3 gives "3' - 暂无描述", but -1 gives an empty line.
    const Line lines[] = {
        {12, " - ", "狼队 拿下一血", "12' - 狼队 拿下一血"}, {3, " - ", "", "3' - 暂无描述"},
        {0, " ", "[goal] 狼队", "0' [goal] 狼队"},           {7, " ", "", "7' 暂无描述"},
        {-1, " - ", "开赛前 换人", "开赛前 换人"},           {-1, " - ", "", ""},
    };
    for (const Line& line : lines)
        EXPECT_EQ(MatchCentre::minuteLine(line.minute, line.separator, line.text), line.shown)
            << line.minute << line.text;
}

} // namespace
