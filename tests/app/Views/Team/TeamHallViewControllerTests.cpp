/*
 * Drives the hall of team posts inside a tab's navigation stack against the mock back end, and
 * checks its rows, detail sheet, join requests, pull to refresh and return from the composer. Each
 * test calls open, which registers the answer to GET /team/list, shows the screen and waits for
 * its first read. After that the tests act through taps and pulls and find views by the text they
 * show. Requests are counted from that first read, so a second list request means a reload and an
 * unchanged count means none. Where the state in between matters, a MockGate holds the reply until
 * the test opens it.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Constants/AppColors.h"
#include "Constants/EmptyStateStrings.h"
#include "TeamScreenTest.h"
#include "Views/Team/CreateTeamViewController.h"
#include "Views/Team/TeamHallViewController.h"
#include "Views/Team/TeamPostTableViewCell.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/RefreshControl.h"
#include "support/TeamSamples.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;
namespace team = testsupport::team;

// The hall at the root of a tab's navigation stack, with its first page answered.
class TeamHallTest : public TeamScreenTest {
protected:
    // The route has to be registered before the screen is shown, because showing it sends the
    // first read. Waiting for that request makes it number 1, the base for the later counts: the
    // first reload is request 2.
    void open(const MockReply& firstPage) {
        backend().on("GET", "/team/list", firstPage);
        auto screen = std::make_shared<TeamHallViewController>();
        hall = screen;
        showInTab(screen);
        waitForRequests("GET", "/team/list", 1);
    }
    ui::TableView& table() const { return harness->require<ui::TableView>(); }
    ui::RefreshControl& refresh() const { return *table().refreshControl(); }
    // Scrolls and lays out before asking for the cell, so that a row below the visible part can be
    // read too. The result is null when there is no cell or it is of another class, and the raw
    // pointer does not keep the cell alive.
    TeamHall::TeamPostTableViewCell* row(int index) {
        table().scrollToRow({0, index}, ui::TableViewScrollPosition::None, false);
        harness->layout();
        return dynamic_cast<TeamHall::TeamPostTableViewCell*>(table().cellForRowAt({0, index}).get());
    }
    // The label of `row` showing `text`, if it shows.
    const ui::Label* labelIn(ui::View& view, const std::string& text) const {
        // Searches depth first, the view itself before its subviews. The whole text has to match,
        // so "用户" does not find a longer name that contains it, and a hidden label with the right
        // text is passed over.
        if (auto* label = dynamic_cast<const ui::Label*>(&view);
            label && label->text() == text && ScreenHarness::isVisible(*label))
            return label;
        for (const auto& child : view.subviews())
            if (const ui::Label* found = labelIn(*child, text)) return found;
        return nullptr;
    }
    // Null is a regular result here: it means that the row shows no join button, which the status
    // test compares with what each status expects. A button that exists but is hidden counts as
    // none.
    ui::Button* joinButtonIn(ui::View& view) const {
        if (auto* button = dynamic_cast<ui::Button*>(&view);
            button && button->currentTitle() == "加入" && ScreenHarness::isVisible(*button))
            return button;
        for (const auto& child : view.subviews())
            if (ui::Button* found = joinButtonIn(*child)) return found;
        return nullptr;
    }
    // Counts the first read from open as well, so 1 means that nothing was loaded again.
    std::size_t listRequests() { return backend().requests("GET", "/team/list").size(); }

    // Weak, so that the fixture does not keep the screen alive; the navigation stack does. It
    // serves to tell later whether the screen on top is the same object that open created.
    std::weak_ptr<TeamHallViewController> hall;
};

// Builds the sample post with some fields replaced. A null value erases its key instead of sending
// a null, so {"user_name", nullptr} yields a post without any user_name, which is how the fallback
// texts are reached.
json postWith(int64_t id, std::initializer_list<std::pair<const char*, json>> fields) {
    json post = team::post(id);
    for (const auto& [key, value] : fields) {
        if (value.is_null()) post.erase(key);
        else post[key] = value;
    }
    return post;
}

TEST_F(TeamHallTest, RowsShowTheirPostsWithStatusColours) {
    struct Case {
        int64_t status;
        const char* text;
        const ui::Color& colour;
        bool joinButton;
    };
    // Only status 0 comes with a join button. Status 7 stands for a value the screen does not
    // know: it gets a text of its own and the same colour as status 2.
    const Case cases[] = {
        {0, "招募中", AppColors::neonGreen(), true},
        {1, "已满员", AppColors::neonPurple(), false},
        {2, "已结束", AppColors::textTertiary(), false},
        {7, "未知状态", AppColors::textTertiary(), false},
    };
    json posts = json::array();
    // The ids become 10, 11, 12 and 17. The expected name, title and like count contain the id, so
    // a row that shows another row's post fails.
    for (const Case& c : cases) posts.push_back(postWith(10 + c.status, {{"status", c.status}}));
    // The fifth post has neither a user name nor a game name, and its zero likes must still be
    // written out as "0 赞".
    posts.push_back(postWith(30, {{"user_name", nullptr}, {"game_name", nullptr}, {"like_count", 0}}));
    open(MockReply::json(posts));

    EXPECT_EQ(navigation->topViewController()->title(), "组队大厅");
    ASSERT_EQ(table().numberOfRows(0), 5);
    for (int i = 0; i < 4; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.text);
        auto* cell = row(i);
        ASSERT_TRUE(cell);
        const std::string id = std::to_string(10 + c.status);
        // The complete texts of the row in their order, so an extra, missing or misplaced label
        // fails as well. Status 0 gives "玩家10" first and "加入" last; the other rows end with their
        // likes.
        std::vector<std::string> expected{"玩家" + id, "王者荣耀", "组队" + id, "缺一个辅助，晚上八点开黑",
                                          "2/5 人",    c.text,     id + " 赞"};
        if (c.joinButton) expected.push_back("加入");
        EXPECT_EQ(textsIn(*cell), expected);
        const ui::Label* status = labelIn(*cell, c.text);
        ASSERT_TRUE(status);
        EXPECT_EQ(status->textColor(), c.colour);
        EXPECT_EQ(joinButtonIn(*cell) != nullptr, c.joinButton);
    }
    auto* anonymous = row(4);
    ASSERT_TRUE(anonymous);
    EXPECT_TRUE(labelIn(*anonymous, "用户"));
    EXPECT_TRUE(labelIn(*anonymous, "游戏"));
    EXPECT_TRUE(labelIn(*anonymous, "0 赞"));
}

TEST_F(TeamHallTest, LongPostsGrowTheirRowsAndTheListReadsWell) {
    const std::string longContent =
        "主玩辅助和打野，晚上八点以后在线，语音沟通，心态好不喷人，连跪也不放弃。希望队友会看小地图，能听指挥，"
        "最好有固定的开黑时间，长期车队优先考虑。";
    open(MockReply::json(json::array({
        postWith(1, {{"user_name", "夜行者"},
                     {"title", "今晚王者五排上分，缺辅助和射手，星耀以上来"},
                     {"content", longContent},
                     {"current_members", 3},
                     {"like_count", 12}}),
        postWith(2, {{"user_name", "星辰大海"},
                     {"game_name", "原神"},
                     {"title", "深渊十二层联机"},
                     {"content", "一起开荒"},
                     {"max_members", 4},
                     {"current_members", 4},
                     {"status", 1}}),
        postWith(3, {{"user_name", "雷霆战神"},
                     {"game_name", "英雄联盟"},
                     {"title", "大师分段灵活组排"},
                     {"content", ""},
                     {"max_members", 2},
                     {"current_members", 1},
                     {"like_count", 3}}),
    })));
    auto* first = row(0);
    auto* second = row(1);
    ASSERT_TRUE(first && second);
    EXPECT_GE(second->frame().height(), TeamHall::TeamPostTableViewCell::minimumHeight);
    // The second post, with its short content, is the yardstick. The margin of 20 keeps a tiny
    // difference in height from passing as growth.
    EXPECT_GT(first->frame().height(), second->frame().height() + 20) << "a long post grows its row";
    const ui::Rect join = ScreenHarness::frameInWindow(*joinButtonIn(*first));
    const ui::Rect rowFrame = ScreenHarness::frameInWindow(*first);
    EXPECT_LE(join.maxY(), rowFrame.maxY() - 8 - 8) << "the bottom line stays inside the card";
    // Reading the rows may have moved the list, so it goes back to the top to give the picture a
    // fixed starting point.
    table().scrollToRow({0, 0}, ui::TableViewScrollPosition::Top, false);
    harness->layout();
    EXPECT_TRUE(harness->snapshot("team/hall.png"));
}

TEST_F(TeamHallTest, TheDetailSheetTellsThePostWithItsFallbacks) {
    struct Case {
        const char* name;
        json post;
        const char* message;
    };
    // The message is compared character by character, including the run of spaces before 人数. A
    // missing game or mode reads "-", while an empty description reads "—", which is a different
    // character.
    const Case cases[] = {
        {"complete", team::post(1),
         "游戏: 王者荣耀\n模式: 排位\n            人数: 2/5\n发布时间: 2024-03-05 "
         "18:30\n\n描述:\n缺一个辅助，晚上八点开黑"},
        {"without game, mode or description",
         postWith(2, {{"game_name", nullptr}, {"team_type", nullptr}, {"content", ""}, {"status", 1}}),
         "游戏: -\n模式: -\n            人数: 2/5\n发布时间: 2024-03-05 18:30\n\n描述:\n—"},
    };
    json posts = json::array();
    for (const Case& c : cases) posts.push_back(c.post);
    open(MockReply::json(posts));

    for (int i = 0; i < 2; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(harness->tap(row(i)));
        // Gives the sheet time to come up before it is looked for.
        harness->advance(0.5);
        ui::AlertController* sheet = harness->alert();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->preferredStyle(), ui::AlertControllerStyle::ActionSheet);
        EXPECT_EQ(sheet->title(), c.post["title"].get<std::string>());
        EXPECT_EQ(sheet->message(), c.message);
        std::vector<std::string> actions;
        for (const auto& action : sheet->actions()) actions.push_back(action->title());
        // The second post has status 1, which hides the join button in its row, yet its sheet
        // offers the same two actions as the first.
        EXPECT_EQ(actions, (std::vector<std::string>{"申请加入", "关闭"})) << "offered whatever the status";
        if (i == 0) {
            EXPECT_TRUE(harness->snapshot("team/hall-detail.png"));
        }
        // The sheet has to be gone before the next row can be tapped. Closing it must not apply
        // either, which the check for join requests after the loop confirms.
        ASSERT_TRUE(harness->chooseAlertAction("关闭"));
    }
    EXPECT_TRUE(backend().requests("POST", "/team/{id}/join").empty());
}

TEST_F(TeamHallTest, JoiningFromTheRowOrTheSheetThanksAndReloads) {
    open(team::postsReply(1, 3));
    backend().on("POST", "/team/{id}/join", MockReply::envelope(nullptr));

    ASSERT_TRUE(harness->tap(joinButtonIn(*row(1))));
    waitForRequests("POST", "/team/{id}/join", 1);
    waitForRequests("GET", "/team/list", 2);
    // The row at index 1 holds post 2, so the path shows that the id comes from the post and not
    // from the row's position.
    EXPECT_EQ(backend().requests("POST", "/team/{id}/join").back().path, "/team/2/join");
    EXPECT_TRUE(waitForToast("申请加入成功"));
    EXPECT_EQ(backend().requests("GET", "/team/list").back().queryValue("page"), "1") << "loaded again from page 1";

    // The same application by the other way: tapping the row itself opens the sheet, and its
    // action sends the request for post 3. The list is then read a third time.
    ASSERT_TRUE(harness->tap(row(2)));
    harness->advance(0.5);
    ASSERT_TRUE(harness->chooseAlertAction("申请加入"));
    waitForRequests("POST", "/team/{id}/join", 2);
    waitForRequests("GET", "/team/list", 3);
    EXPECT_EQ(backend().requests("POST", "/team/{id}/join").back().path, "/team/3/join");
    EXPECT_TRUE(waitForToast("申请加入成功"));
}

TEST_F(TeamHallTest, ARefusedApplicationSaysWhyAndReloadsNothing) {
    open(team::postsReply(1, 2));
    // Holding the refusal keeps the first application on its way, so that the second tap surely
    // falls before its answer.
    auto refusal = std::make_shared<testsupport::MockGate>();
    backend().on("POST", "/team/{id}/join",
                 MockReply(MockReply::envelope(nullptr, 400, "你已在队伍中", 400)).heldUntil(refusal));
    ui::Button* join = joinButtonIn(*row(0));
    ASSERT_TRUE(harness->tap(join));
    waitForRequests("POST", "/team/{id}/join", 1);
    ASSERT_TRUE(harness->tap(join)) << "a second tap while the first is out";
    // A second request would need a moment to arrive. Without this wait the count of 1 could be
    // right merely because it was taken too early.
    settle();
    EXPECT_EQ(backend().requests("POST", "/team/{id}/join").size(), 1u);
    refusal->open();
    EXPECT_TRUE(waitForToast("你已在队伍中"));
    settle();
    EXPECT_EQ(backend().requests("POST", "/team/{id}/join").size(), 1u);
    EXPECT_FALSE(toastShows("申请加入成功"));
    EXPECT_EQ(listRequests(), 1u);
}

TEST_F(TeamHallTest, APullRefreshesAndItsSpinnerEndsOnEveryOutcome) {
    open(team::postsReply(1, 2));
    struct Case {
        const char* name;
        MockReply reply;
        int rows;
        const char* toast;
    };
    // The order matters, since each case starts from the list the one before left. The failure
    // comes first and must keep the 2 rows from open; then 3 posts replace them, and at last none
    // are left.
    const Case cases[] = {
        {"failure", MockReply::envelope(nullptr, 500, "服务器维护中", 400), 2, "服务器维护中"},
        {"new posts", team::postsReply(50, 3), 3, nullptr},
        {"nothing", team::postsReply(1, 0), 0, nullptr},
    };
    // The list, held before a reply without posts puts the placeholder in its place.
    ui::TableView& list = table();
    ui::RefreshControl& spinner = *list.refreshControl();
    // Begins at 1 for the read made by open. Each pull waits for one request more and then
    // compares the exact total, so a pull that loads twice fails.
    std::size_t sent = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the toast of the case before; otherwise the failure's message could still be
        // showing when the next case expects no toast at all.
        Toast::hide();
        harness->advance(0.5);
        // The held reply gives the test a time in which the spinner must be turning. An immediate
        // answer could end it before the check.
        auto reply = std::make_shared<testsupport::MockGate>();
        backend().on("GET", "/team/list", MockReply(c.reply).heldUntil(reply));
        harness->pullToRefresh(list);
        waitForRequests("GET", "/team/list", sent + 1);
        EXPECT_TRUE(spinner.isRefreshing());
        reply->open();
        waitFor([&] { return !spinner.isRefreshing(); }, "the spinner to end");
        EXPECT_EQ(backend().requests("GET", "/team/list").size(), ++sent);
        EXPECT_EQ(list.numberOfRows(0), c.rows);
        EXPECT_EQ(backend().requests("GET", "/team/list").back().queryValue("page"), "1");
        if (c.toast) EXPECT_TRUE(toastShows(c.toast));
        else EXPECT_TRUE(harness->toasts().empty()) << "an empty list says nothing";
        EXPECT_EQ(harness->findContainingText(EmptyStateStrings::noTeamPosts) != nullptr, c.rows == 0)
            << "the placeholder stands where the list has no posts, and only there";
    }
}

// Back from publishing, the hall reads its first page again and the new call is listed.
TEST_F(TeamHallTest, TheComposerOpensFromTheHeaderAndTheHallShowsTheNewPostOnReturn) {
    open(team::postsReply(1, 2));
    ASSERT_TRUE(harness->tap("发布组队招募"));
    harness->advance(0.5);
    ASSERT_TRUE(dynamic_cast<CreateTeamViewController*>(navigation->topViewController()));

    // Both answers are set before publishing, because the hall reads its list again on return. The
    // new post carries the id 901 that the create call answers with, and it stands first in the
    // list.
    backend().on("POST", "/team/create", MockReply::envelope(901));
    json withTheNewOne = team::posts(1, 2);
    withTheNewOne.insert(withTheNewOne.begin(), postWith(901, {{"title", "深渊开荒"}}));
    backend().on("GET", "/team/list", MockReply::json(withTheNewOne));
    // Only the game and the title are filled in; the other inputs stay as the composer set them,
    // and the request still goes out.
    ASSERT_TRUE(harness->tap(byId("createTeam.gameCard")));
    harness->advance(0.5);
    ASSERT_TRUE(harness->chooseAlertAction("原神"));
    ASSERT_TRUE(harness->typeText(byId("createTeam.title"), "深渊开荒"));
    ASSERT_TRUE(harness->tap("发布"));
    waitForRequests("POST", "/team/create", 1);
    // Nothing here goes back by hand: within this time the composer has to leave the stack by
    // itself after the accepted request.
    harness->advance(2);
    EXPECT_EQ(navigation->topViewController(), hall.lock().get()) << "back in the hall";
    waitForRequests("GET", "/team/list", 2);
    EXPECT_EQ(backend().requests("GET", "/team/list").back().queryValue("page"), "1");
    ASSERT_EQ(table().numberOfRows(0), 3);
    auto* first = row(0);
    ASSERT_TRUE(first);
    EXPECT_TRUE(labelIn(*first, "深渊开荒")) << "the call just published is listed";
}
} // namespace
