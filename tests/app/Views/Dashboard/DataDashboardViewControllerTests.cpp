/*
 * Tests how the data centre page joins six requests into one drawing, formats their figures, and
 * reports failures. Replies bundles one answer for each endpoint; a test changes the ones it cares
 * about, registers them with answer() and pushes the page. Gates hold chosen replies back, which
 * lets a test look at the page between two arrivals and decide which failure comes first. The tile
 * and grid helpers then read the drawn cards by their visible text.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Constants/AppColors.h"
#include "Navigation/Screens/Me.h"
#include "Views/Common/LoadingView.h"
#include "Views/Dashboard/DataDashboardViewController.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/lists/ScrollView.h"
#include "support/PostScreenTest.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;

// The values sit around the formatting limits. 9999 is shown whole while 10000 becomes 1.0万, and
// 123456 becomes 12.3万. The growth rate of -0.04 rounds to zero and must read 0.0%, without a
// minus sign.
const json overviewReply = {{"total_users", 1},       {"active_users", 23800},   {"new_users", 1260},
                            {"total_posts", 9999},    {"total_comments", 10000}, {"total_likes", 123456},
                            {"total_views", 5230000}, {"revenue", 1234.5},       {"growth_rate", -0.04}};
// 3725 seconds are 62 full minutes, or 3720 seconds, and 5 more, so the tile must read 62分5秒.
// Minutes are not carried over into hours.
const json activityReply = {{"active_users", 40}, {"new_users", 3}, {"sessions", 77}, {"avg_duration", 3725}};
const json contentReply = {{"posts", 1320}, {"comments", 8800}, {"likes", 25600}, {"shares", 940}};
// Rates arrive as percentages already, not as fractions: 0.12 is shown as 0.1%, not as 12%.
const json interactionReply = {{"impressions", 980000}, {"clicks", 41200}, {"ctr", 0.12}, {"engagement", 7.9}};
const json revenueReply = {{"revenue", 4320.5}, {"orders", 188}, {"avg_order_value", 22.98}, {"refund_rate", 1.6}};

// The description is built from the title, so a test that knows the title can find the description
// too.
json suggestion(int64_t id, int priority, const char* title) {
    return {{"id", id},
            {"type", "content"},
            {"title", title},
            {"description", std::string(title) + "的说明"},
            {"priority", priority}};
}

// The defaults make every endpoint succeed. Assigning one member changes that endpoint alone and
// leaves the other five answering.
struct Replies {
    MockReply overview = MockReply::envelope(overviewReply);
    MockReply activity = MockReply::envelope(activityReply);
    MockReply content = MockReply::envelope(contentReply);
    MockReply interaction = MockReply::envelope(interactionReply);
    MockReply revenue = MockReply::envelope(revenueReply);
    MockReply suggestions = MockReply::envelope(json::array({suggestion(1, 1, "多发攻略")}));
};

// Same order as the pointers in answer(), which pairs the two by index.
constexpr const char* paths[] = {"/dashboard/overview",    "/dashboard/activity", "/dashboard/content",
                                 "/dashboard/interaction", "/dashboard/revenue",  "/dashboard/suggestions"};

class DataDashboardTest : public posttest::PostScreenTest {
protected:
    // Can be called again in the middle of a test to change what the next load receives, as the
    // retry and refresh steps do. Gates must be attached to the replies before this call.
    void answer(const Replies& replies) {
        const MockReply* ordered[] = {&replies.overview,    &replies.activity, &replies.content,
                                      &replies.interaction, &replies.revenue,  &replies.suggestions};
        for (std::size_t index = 0; index < std::size(paths); ++index)
            backend().on("GET", paths[index], *ordered[index]);
    }
    void open(const Replies& replies) {
        answer(replies);
        push();
        waitForLoad(6);
    }
    void push() {
        show(std::make_shared<ui::ViewController>());
        navigation->pushViewController(Screens::makeDataDashboard(), false);
        harness->advance(0.1);
    }
    // The count covers everything since the requests were last cleared. Before a second load a
    // test must therefore call clearRequests(), or the first six would satisfy the wait at once.
    void waitForLoad(std::size_t requests) {
        waitFor([&] { return backend().requestCount() >= requests && !harness->find<LoadingView>(); }, "the six loads");
        settle();
    }
    // The figure shown above `caption` in the card titled `card`.
    std::string tile(const char* card, const char* caption) const {
        // A missing card or tile comes back as words instead of a crash, so a failed comparison
        // says which of the two was absent.
        ui::View* cardView = cardNamed(card);
        if (!cardView) return "no card";
        for (ui::View* label : harness->findAllByText(caption)) {
            // The same caption may stand in more than one card, so labels outside the wanted card
            // are passed over.
            if (!label->isDescendant(cardView)) continue;
            // The figure is taken to be the first label beside the caption that is not the caption
            // itself.
            for (const auto& sibling : label->superview()->subviews())
                if (auto* number = dynamic_cast<ui::Label*>(sibling.get()); number && number != label)
                    return number->text();
        }
        return "no tile";
    }
    // Relies on the title label being a direct child of its card. Gives null while the title is
    // not on screen.
    ui::View* cardNamed(const char* title) const {
        ui::View* titleLabel = harness->findByText(title);
        return titleLabel ? titleLabel->superview() : nullptr;
    }
    // The rows of a card's grid and the tiles in each.
    std::vector<std::size_t> gridShape(const char* card) const {
        std::vector<std::size_t> shape;
        // Only horizontal stacks inside the card count as rows. Eight tiles laid out in pairs give
        // {2, 2, 2, 2}.
        for (ui::StackView* row : harness->findAll<ui::StackView>([&](const ui::StackView& s) {
                 return s.axis() == ui::LayoutAxis::Horizontal && s.isDescendant(cardNamed(card));
             }))
            shape.push_back(row->arrangedSubviews().size());
        return shape;
    }
    ui::ScrollView& page() const { return *harness->find<ui::ScrollView>(); }
};

TEST_F(DataDashboardTest, SixRequestsJoinedAndDrawnOnce) {
    Replies replies;
    replies.suggestions = MockReply::envelope(
        json::array({suggestion(1, 1, "多发攻略"), suggestion(2, 2, "优化封面"), suggestion(3, 3, "固定时间直播"),
                     suggestion(4, 0, "关注热门话题"), suggestion(5, 4, "回复评论")}));
    // The suggestions are the one reply held back, so the other five can arrive while the load as
    // a whole is unfinished.
    auto suggested = std::make_shared<testsupport::MockGate>();
    replies.suggestions.heldUntil(suggested);
    answer(replies);
    push();
    ASSERT_TRUE(backend().waitForRequests(6));
    // Waiting for the requests alone would not show that the five open replies had come in. This
    // second wait does, which gives the checks below their meaning.
    ASSERT_TRUE(harness->waitForRepliesOnTheirWay());
    harness->layout();
    EXPECT_TRUE(harness->find<LoadingView>()) << "five answered, one still out";
    // The answer is "no tile" and not "no card", so the card with its title is already there and
    // only its figures are missing.
    EXPECT_EQ(tile("概览", "帖子总数"), "no tile") << "nothing drawn before all six have answered";
    suggested->open();
    waitForLoad(6);
    EXPECT_EQ(navigation->topViewController()->title(), "数据看板");
    // One request for each path: the join neither repeats a load nor skips one.
    for (const char* path : paths) EXPECT_EQ(backend().requests("GET", path).size(), 1u) << path;

    struct Tile {
        const char* card;
        const char* caption;
        const char* figure;
    };
    const Tile tiles[] = {
        {"概览", "帖子总数", "9999"},          {"概览", "评论总数", "1.0万"},    {"概览", "点赞总数", "12.3万"},
        {"概览", "浏览总数", "523.0万"},       {"概览", "活跃用户", "2.4万"},    {"概览", "新增用户", "1260"},
        {"概览", "收益总额", "¥1234.50"},      {"概览", "增长率", "0.0%"},       {"活跃度数据", "会话数", "77"},
        {"活跃度数据", "平均时长", "62分5秒"}, {"内容数据", "点赞", "2.6万"},    {"互动数据", "点击率", "0.1%"},
        {"互动数据", "互动率", "7.9%"},        {"收益数据", "客单价", "¥22.98"}, {"收益数据", "退款率", "1.6%"},
        {"收益数据", "订单数", "188"},
    };
    for (const Tile& t : tiles) EXPECT_EQ(tile(t.card, t.caption), t.figure) << t.card << " " << t.caption;
    EXPECT_EQ(gridShape("概览"), (std::vector<std::size_t>{2, 2, 2, 2}));
    for (const char* card : {"活跃度数据", "内容数据", "互动数据", "收益数据"})
        EXPECT_EQ(gridShape(card), (std::vector<std::size_t>{2, 2})) << card;

    struct Badge {
        const char* title;
        const char* text;
        ui::Color color;
    };
    // Priorities 1, 2 and 3 map to 高, 中 and 低. The replies with 0 and 4 test both sides of that
    // range, and each falls back to 普通 in the tertiary text colour.
    const Badge badges[] = {{"多发攻略", "高", AppColors::danger()},
                            {"优化封面", "中", AppColors::accentOrange()},
                            {"固定时间直播", "低", AppColors::accentGreen()},
                            {"关注热门话题", "普通", AppColors::textTertiary()},
                            {"回复评论", "普通", AppColors::textTertiary()}};
    double previousTop = 0;
    // Each row must start strictly below the one before. The suggestion with priority 0 comes
    // fourth and stays fourth, so the page does not sort by priority.
    for (const Badge& b : badges) {
        SCOPED_TRACE(b.title);
        ui::View* title = harness->findByText(b.title);
        ASSERT_TRUE(title);
        ui::View* row = title->superview();
        // The badge is read as the row's first subview, so a change to the order in which the row
        // adds its views breaks this lookup.
        auto* badge = dynamic_cast<ui::Label*>(row->subviews().front().get());
        ASSERT_TRUE(badge);
        EXPECT_EQ(badge->text(), b.text);
        EXPECT_EQ(badge->backgroundColor(), b.color);
        EXPECT_TRUE(harness->findByText(std::string(b.title) + "的说明"));
        const double top = testsupport::ScreenHarness::frameInWindow(*row).minY();
        EXPECT_GT(top, previousTop) << "rows in reply order";
        previousTop = top;
    }
    EXPECT_TRUE(harness->toastTexts().empty());
    EXPECT_TRUE(harness->snapshot("dashboard/data-centre.png"));
    ASSERT_TRUE(harness->scrollTo(harness->findByText("回复评论")));
    EXPECT_TRUE(harness->snapshot("dashboard/data-centre-suggestions.png"));
}

TEST_F(DataDashboardTest, FailuresGiveOneToastWithTheFirstAndKeepTheLastFigures) {
    // The overview's failure comes first; the other five are held until it has been handled.
    auto later = std::make_shared<testsupport::MockGate>();
    Replies allFail;
    allFail.overview = MockReply::envelope(nullptr, 1001, "总览服务繁忙");
    allFail.activity = MockReply(MockReply::envelope(nullptr, 1002, "活跃服务繁忙")).heldUntil(later);
    allFail.content = MockReply(MockReply::envelope(nullptr, 1003, "内容失败")).heldUntil(later);
    allFail.interaction = MockReply(MockReply::envelope(nullptr, 1004, "互动失败")).heldUntil(later);
    allFail.revenue = MockReply(MockReply::envelope(nullptr, 1005, "收益失败")).heldUntil(later);
    allFail.suggestions = MockReply(MockReply::envelope(nullptr, 1006, "建议失败")).heldUntil(later);
    answer(allFail);
    push();
    ASSERT_TRUE(backend().waitForRequests(6));
    // The gated replies cannot arrive yet, so what is waited for here is the overview's failure.
    // Opening the gate earlier would leave it to chance which failure was first.
    ASSERT_TRUE(harness->waitForRepliesOnTheirWay());
    later->open();
    waitForLoad(6);
    // Nothing came and the page had no figure: the first failure's words and a retry take the
    // page's place, with no toast on top and no card standing empty behind them.
    EXPECT_TRUE(harness->toastTexts().empty());
    // The other five failures carry different messages, so finding this one shows that the first
    // was kept and not replaced by a later one.
    EXPECT_TRUE(harness->shows("总览服务繁忙"));
    EXPECT_TRUE(harness->shows("重试"));
    EXPECT_FALSE(harness->shows("数据加载失败，下拉刷新重试"));
    harness->advance(3);
    EXPECT_TRUE(harness->snapshot("dashboard/data-centre-no-data.png"));

    // A success, held while the overlay is looked at, then a refresh where only the suggestions fail.
    auto retried = std::make_shared<testsupport::MockGate>();
    Replies succeed;
    // The loop goes over pointers so that the gate is attached to the replies themselves and not
    // to copies.
    for (MockReply* reply : {&succeed.overview, &succeed.activity, &succeed.content, &succeed.interaction,
                             &succeed.revenue, &succeed.suggestions})
        reply->heldUntil(retried);
    answer(succeed);
    // The six failed requests are dropped from the count, so waitForLoad(6) below waits for the
    // retry's own six.
    backend().clearRequests();
    ASSERT_TRUE(harness->tap("重试"));
    EXPECT_TRUE(harness->find<LoadingView>()) << "the retry shows the overlay over a page without figures";
    retried->open();
    waitForLoad(6);
    EXPECT_FALSE(page().refreshControl()->isRefreshing());
    EXPECT_EQ(tile("概览", "帖子总数"), "9999");
    EXPECT_TRUE(harness->findByText("多发攻略"));
    harness->advance(3);

    Replies onlySuggestionsFail;
    // The posts figure changes from 1320 to 300, which tells a new drawing apart from one left
    // over from the last load.
    onlySuggestionsFail.content = MockReply::envelope({{"posts", 300}, {"comments", 1}, {"likes", 2}, {"shares", 3}});
    onlySuggestionsFail.suggestions = MockReply::envelope(nullptr, 1006, "建议服务繁忙");
    answer(onlySuggestionsFail);
    backend().clearRequests();
    harness->pullToRefresh(page());
    waitForLoad(6);
    // This failure gets a toast because the page has figures to keep. With none, as above, the
    // message took the page's place.
    EXPECT_EQ(harness->toastTexts(), (std::vector<std::string>{"建议服务繁忙"}));
    EXPECT_EQ(tile("内容数据", "帖子"), "300") << "the others show their new figures";
    EXPECT_TRUE(harness->findByText("多发攻略")) << "the last suggestions stay";
}

TEST_F(DataDashboardTest, LeavingWhileLoadingShowsNothing) {
    auto afterLeaving = std::make_shared<testsupport::MockGate>();
    Replies slow;
    // The held reply is a failure on purpose, since a failure is what could bring up a toast after
    // the screen has gone.
    slow.overview = MockReply(MockReply::envelope(nullptr, 1001, "总览服务繁忙")).heldUntil(afterLeaving);
    answer(slow);
    push();
    ASSERT_TRUE(backend().waitForRequests(6));
    // The pop happens while the overview is still out. Only after the gate opens does its failure
    // reach a screen that has left the stack.
    navigation->popViewController(false);
    harness->advance(0.5);
    afterLeaving->open();
    ASSERT_TRUE(harness->waitForRepliesOnTheirWay());
    harness->advance(0.1);
    EXPECT_TRUE(harness->toastTexts().empty()) << "no toast for a screen that is gone";
    // The one controller left is the empty root, so the late reply neither pushed nor popped
    // anything.
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

} // namespace
