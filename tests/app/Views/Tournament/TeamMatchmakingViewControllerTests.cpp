/*
 * Checks team and player matchmaking at two levels: reading a candidate from JSON and wording its
 * figures, then driving the real screen against a mock backend. A screen test calls open() first,
 * because the other fixture helpers work on the screen it pushes and results() returns the list it
 * found. Replies are registered before the search that consumes them; a tap then sends the
 * request, and the test waits for it before reading rows, the placeholder, toasts or the recorded
 * requests. The reading rules proved at the top explain the failure case further down, where an
 * entry without a game turns a whole search into an error.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "EsportsScreenTest.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Tournament/MatchmakingItem.h"
#include "Views/Tournament/TeamMatchmakingViewController.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/lists/TableView.h"
#include "support/MockBackend.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;

// Builds one well-formed reply entry. The level is fixed at 62, which is why the rows expected
// later read "Lv.62"; tests needing a malformed entry copy this one and change a single key.
json candidate(int64_t id, const std::string& name, double score, double winRate) {
    return {{"id", id},
            {"name", name},
            {"avatar", nullptr},
            {"skill_level", 62},
            {"win_rate", winRate},
            {"game_name", "王者荣耀"},
            {"matching_score", score}};
}

TEST(MatchmakingItemTest, ReadsItsKeysAndWritesItsFigures) {
    // Each variant departs from a readable entry in one key only, so a wrong result points at that
    // key's rule: the avatar may be null or absent, the game is required, and an id written as
    // text is not converted.
    json withoutAvatar = candidate(1, "a", 50, 50);
    withoutAvatar.erase("avatar");
    json withoutGame = candidate(1, "a", 50, 50);
    withoutGame.erase("game_name");
    json idAsText = candidate(1, "a", 50, 50);
    idAsText["id"] = "1";
    struct Case {
        const char* name;
        json reply;
        bool reads;
    };
    const Case cases[] = {
        {"a null avatar", candidate(1, "a", 50, 50), true},
        {"no avatar", withoutAvatar, true},
        {"no game", withoutGame, false},
        {"the id as text", idAsText, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readAsReply(c.reply, TeamMatchmaking::readMatchmakingItem).has_value(), c.reads) << c.name;

    struct Figures {
        double score;
        double winRate;
        const char* scoreText;
        const char* winRateText;
    };
    // The two figures are shortened differently. A score is cut, so 87.9 gives 87, while a win
    // rate is rounded: 62.6 gives 63, and the exact half 62.5 goes to the even 62, which rules out
    // rounding halves up. Infinity and NaN have no digits to show and become "--".
    const Figures figures[] = {
        {87.9, 62.5, "匹配度 87%", "胜率 62%"},
        {100, 62.6, "匹配度 100%", "胜率 63%"},
        {0, 0, "匹配度 0%", "胜率 0%"},
        {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), "匹配度 --%", "胜率 --%"},
    };
    for (const Figures& f : figures) {
        TeamMatchmaking::MatchmakingItem item;
        item.matchingScore = f.score;
        item.winRate = f.winRate;
        EXPECT_EQ(item.scoreText(), f.scoreText);
        EXPECT_EQ(item.winRateText(), f.winRateText);
    }
    TeamMatchmaking::MatchmakingItem huge;
    // 1e300 is finite, so the "--" case does not cover it, yet it is far beyond any 64-bit
    // integer. Only a non-empty text is required; the exact digits are left open.
    huge.matchingScore = 1e300;
    EXPECT_FALSE(huge.scoreText().empty()) << "a score past 64 bits is written, not a failure";
}

TEST(MatchmakingItemTest, TheSkillCaptionFollowsTheSlider) {
    struct Case {
        double value;
        const char* caption;
    };
    // The bands change at exactly 33 and 66. The number shown is cut, not rounded: 65.99 stays in
    // the middle band and reads 65, where rounding would print 66 beside the wrong band name.
    const Case cases[] = {
        {32.9, "技能要求: 新手 (32)"}, {33, "技能要求: 中等 (33)"},   {65.99, "技能要求: 中等 (65)"},
        {66, "技能要求: 高手 (66)"},   {100, "技能要求: 高手 (100)"}, {0, "技能要求: 新手 (0)"},
        {50, "技能要求: 中等 (50)"},
    };
    for (const Case& c : cases) EXPECT_EQ(TeamMatchmakingViewController::skillCaption(c.value), c.caption) << c.value;
}

// The screen pushed as whoever constructs it would push it.
class TeamMatchmakingTest : public EsportsScreenTest {
protected:
    void open() {
        push(std::make_shared<TeamMatchmakingViewController>());
        harness->layout();
        table = harness->find<ui::TableView>();
        ASSERT_TRUE(table) << "the list shows, empty, at first";
    }
    // Taps segment `index` of the segmented control, where its title is drawn.
    void tapSegment(int index) {
        // segmentRect() is relative to the control while tapAt() takes window coordinates, so the
        // control's origin is added. With the control at (16, 100) and a segment centred on (150,
        // 16), the tap lands at (166, 116).
        auto* control = harness->find<ui::SegmentedControl>();
        ASSERT_TRUE(control);
        const core::Rect segment = control->segmentRect(index);
        const core::Rect frame = ScreenHarness::frameInWindow(*control);
        ASSERT_TRUE(harness->tapAt({frame.minX() + segment.midX(), frame.minY() + segment.midY()}));
        harness->advance(0.1);
    }
    ui::Slider& slider() const { return *harness->find<ui::Slider>(); }
    // Kept from the start: a hidden list is found by no search.
    ui::TableView& results() const { return *table; }
    bool emptyStateShows() const {
        // An absent placeholder and a hidden one both count as not showing.
        auto* empty = harness->find<EmptyStateView>();
        return empty && ScreenHarness::isVisible(*empty);
    }
    // Moves the slider as a finger would report it.
    void slide(double value) {
        // The value is set before the event is sent, so whatever handles ValueChanged reads the
        // new position.
        slider().setValue(value);
        slider().sendActions(ui::ControlEvent::ValueChanged);
        harness->layout();
    }
    // The count is the running total of requests to that path within the test, not the number this
    // tap adds: a third search passes 3.
    void search(const char* path, std::size_t count) {
        ASSERT_TRUE(harness->tap("开始匹配"));
        waitForRequests("GET", path, count);
    }

    // Not owned; it points into the pushed screen and stays null until open() has run.
    ui::TableView* table = nullptr;
};

TEST_F(TeamMatchmakingTest, StartsEmptyAndSearchesPlayersAtTheSkillCut) {
    open();
    EXPECT_EQ(navigation->topViewController()->title(), "战队匹配");
    EXPECT_TRUE(labelShowing("技能要求: 中等"));
    EXPECT_TRUE(emptyStateShows());
    EXPECT_TRUE(labelShowing("设置条件后开始搜索合适的战队或选手"));
    EXPECT_TRUE(backend().requests().empty()) << "nothing is asked before the first search";

    // 72.6 is cut to 72, and the same whole number must appear in the caption here and in the
    // query below.
    slide(72.6);
    EXPECT_TRUE(labelShowing("技能要求: 高手 (72)"));
    ASSERT_TRUE(harness->tap("王者荣耀"));
    harness->advance(0.5);
    EXPECT_EQ(harness->alert()->title(), "选择游戏");
    ASSERT_TRUE(harness->chooseAlertAction("原神"));
    EXPECT_TRUE(buttonTitled("原神")) << "the game only changes the button";
    tapSegment(1);
    EXPECT_TRUE(labelShowing("选择游戏"));

    backend().on(
        "GET", "/matchmaking/players",
        MockReply::envelope(json::array({candidate(10003, "枪神小白", 87.9, 62.5), candidate(10004, "", 0, 62.6)})));
    search("/matchmaking/players", 1);
    const auto sent = backend().requests("GET", "/matchmaking/players");
    // Comparing the full target shows that skill is the only parameter: the game picked above is
    // not sent. It does not filter the answer either, since the rows below still belong to another
    // game.
    EXPECT_EQ(sent[0].target, "/api/v1/matchmaking/players?skill=72");
    ASSERT_EQ(results().numberOfRows(0), 2);
    EXPECT_FALSE(emptyStateShows());
    // The first text stands in for the missing avatar and is the name's first character, not its
    // first byte, which would split a Chinese character in UTF-8.
    EXPECT_EQ(rowTexts(results(), 0),
              (std::vector<std::string>{"枪", "枪神小白", "王者荣耀", "Lv.62", "匹配度 87%", "胜率 62%"}));
    EXPECT_EQ(rowTexts(results(), 1),
              (std::vector<std::string>{"?", "未命名", "王者荣耀", "Lv.62", "匹配度 0%", "胜率 63%"}));
    EXPECT_TRUE(buttonTitled("开始匹配")->isEnabled());
    EXPECT_TRUE(harness->snapshot("team/team-matchmaking.png"));
}

TEST_F(TeamMatchmakingTest, EmptyAndFailedSearchesShowThePlaceholder) {
    open();
    // Holds back the second reply so that the state during a search can be examined before the
    // answer arrives.
    auto emptyReply = std::make_shared<testsupport::MockGate>();
    // Replies are used in order, one per search: a team, an empty list held at the gate, a team
    // again, and an entry lacking game_name, which cannot be read.
    backend().on("GET", "/matchmaking/teams",
                 std::vector<MockReply>{MockReply::json(json::array({candidate(1, "雷霆战队", 90, 70)})),
                                        MockReply(MockReply::json(json::array())).heldUntil(emptyReply),
                                        MockReply::json(json::array({candidate(1, "雷霆战队", 90, 70)})),
                                        MockReply::json(json::array({{{"id", 2}, {"name", "缺游戏"}}}))});
    search("/matchmaking/teams", 1);
    EXPECT_EQ(backend().requests("GET", "/matchmaking/teams")[0].target, "/api/v1/matchmaking/teams?skill=50");
    EXPECT_EQ(results().numberOfRows(0), 1);

    ASSERT_TRUE(harness->tap("开始匹配"));
    harness->advance(0.1);
    waitForRequests("GET", "/matchmaking/teams", 2);
    EXPECT_FALSE(buttonTitled("开始匹配")->isEnabled()) << "one search at a time";
    EXPECT_FALSE(ScreenHarness::isVisible(results()));
    emptyReply->open();
    // The button becoming enabled again marks the end of the search, so the placeholder is checked
    // only after that.
    EXPECT_TRUE(harness->waitUntil([&] { return buttonTitled("开始匹配")->isEnabled(); }));
    harness->layout();
    EXPECT_TRUE(emptyStateShows());
    EXPECT_TRUE(labelShowing("开始匹配") || labelShowing("设置条件后开始搜索合适的战队或选手"));
    EXPECT_TRUE(harness->toastTexts().empty()) << "an empty list is no failure";

    // Refills the list first; without a row here, the zero rows after the failing search would not
    // prove that anything was cleared.
    search("/matchmaking/teams", 3);
    EXPECT_EQ(results().numberOfRows(0), 1);
    search("/matchmaking/teams", 4);
    EXPECT_TRUE(waitForToast("匹配失败，请重试"));
    EXPECT_EQ(results().numberOfRows(0), 0) << "a failure clears the earlier results";
    EXPECT_TRUE(emptyStateShows());
}

TEST_F(TeamMatchmakingTest, ATapInvitesAfterAConfirmation) {
    open();
    backend().on("GET", "/matchmaking/teams", MockReply::json(json::array({candidate(3, "风之旅团", 80, 60)})));
    // The order matches the outcomes in the loop below: the first invitation is refused with the
    // server's own message as the toast, the second succeeds.
    backend().on("POST", "/invitations",
                 std::vector<MockReply>{MockReply::envelope(nullptr, 404, "对象不存在"), MockReply::envelope(nullptr)});
    search("/matchmaking/teams", 1);
    for (const char* outcome : {"对象不存在", "邀请已发送"}) {
        ASSERT_TRUE(harness->tap("风之旅团"));
        harness->advance(0.5);
        ASSERT_TRUE(harness->alert());
        EXPECT_EQ(harness->alert()->title(), "发送邀请");
        EXPECT_EQ(harness->alert()->message(), "确定要邀请 风之旅团 吗？");
        ASSERT_TRUE(harness->chooseAlertAction("邀请"));
        EXPECT_TRUE(waitForToast(outcome));
        harness->advance(3);
    }
    const auto invitations = backend().requests("POST", "/invitations");
    ASSERT_EQ(invitations.size(), 2u);
    // The second request exists only because a refusal leaves the row open to another tap. Its
    // target_id is the candidate's id, 3.
    EXPECT_EQ(invitations[1].json(), (json{{"target_id", 3}, {"type", "matchmaking"}}));
    EXPECT_EQ(results().numberOfRows(0), 1) << "the list stays";
}

} // namespace
