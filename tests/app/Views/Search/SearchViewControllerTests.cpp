/*
 * Tests the global search screen with its three tabs for users, posts and games, each of which has
 * its own request path. A test scripts replies, opens the screen with or without a keyword, then
 * switches tabs or submits text and compares both the rows shown and the requests recorded. The
 * rule most tests circle around is that a tab searches when it is shown without an answer to the
 * keyword submitted last, and otherwise stays quiet. Since the backend keeps its record of
 * requests for the whole test, waits and checks are given running totals, not counts per step.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Navigation/Screens/Home.h"
#include "Views/Post/PostDetailViewController.h"
#include "Views/Search/SearchViewController.h"
#include "Views/User/UserProfileViewController.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/TextField.h"
#include "support/FeedScreenTest.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;

constexpr const char* usersPath = "/search/users";
constexpr const char* postsPath = "/search/posts";
constexpr const char* gamesPath = "/search/games";

// Ids count up from 100 in the order of the names, so two names give users 100 and 101. The bio is
// the same for each, which leaves the nickname to tell rows apart.
json usersNamed(std::initializer_list<const char*> names) {
    json users = json::array();
    int64_t id = 100;
    for (const char* name : names) users.push_back({{"id", id++}, {"nickname", name}, {"bio", "喜欢打野"}});
    return users;
}

// The global search at the root of a tab's stack, as Home pushes it, made with a keyword or none.
class GlobalSearchTest : public testsupport::FeedScreenTest {
protected:
    void open(std::optional<std::string> keyword) {
        auto screen = std::make_shared<SearchViewController>();
        // The keyword has to be set before the screen is shown, because a preset one is searched
        // as soon as the screen appears.
        screen->searchQuery = std::move(keyword);
        showInTab(screen);
    }
    ui::TableView& table() const { return harness->require<ui::TableView>(); }
    ui::TextField* field() const { return harness->find<ui::TextField>(); }
    std::size_t sent() { return backend().requests().size(); }
    void switchTo(int tab) {
        auto* control = harness->find<ui::SegmentedControl>();
        ASSERT_TRUE(control);
        // The index is set and the ValueChanged action is then sent explicitly, which is how the
        // screen gets to hear of the switch. Draining and laying out afterwards lets callers read
        // the table at once. A failed ASSERT here leaves only this helper, not the calling test.
        control->setSelectedSegmentIndex(tab);
        control->sendActions(ui::ControlEvent::ValueChanged);
        harness->drain();
        harness->layout();
    }
    // Types `text` into the empty field and presses the keyboard's search key.
    void submit(const std::string& text) {
        // The text replaces what the field holds instead of adding to it. After open("一"),
        // submit("二") therefore searches 二 and not 一二.
        ASSERT_TRUE(harness->tap(field()));
        harness->replaceText(text);
        harness->pressReturn();
        harness->drain();
    }
    std::vector<std::string> names() {
        std::vector<std::string> shown;
        // A row is known by its first text: nickname, title or game name. at(0) throws for a row
        // without texts, so such a row fails the test instead of passing unseen.
        for (int row = 0; row < table().numberOfRows(0); ++row) shown.push_back(rowTexts(table(), row).at(0));
        return shown;
    }
    bool overlayShows() const { return harness->findContainingText("加载中") != nullptr; }
};

TEST_F(GlobalSearchTest, APresetKeywordSearchesUsersAtOnce) {
    // Replies for the three tabs are scripted up front, because switching to a tab later in the
    // test sends its search right away.
    backend().on("GET", usersPath, MockReply::envelope(usersNamed({"夜行者", "夜猫子"})));
    backend().on("GET", postsPath, MockReply::envelope(json::array({{{"id", 7}, {"title", "夜战技巧"}}})));
    backend().on("GET", gamesPath, MockReply::envelope(json::array()));
    open("夜");
    EXPECT_EQ(navigation->topViewController()->title(), "搜索");
    EXPECT_EQ(harness->require<ui::SearchBar>().text(), "夜");
    waitForRequests("GET", usersPath, 1);
    const auto request = backend().requests("GET", usersPath).at(0);
    EXPECT_EQ(request.queryValue("q"), "夜");
    EXPECT_EQ(request.queryValue("page"), "1");
    EXPECT_EQ(request.queryValue("page_size"), "20");
    // sent() counts requests on every path, so a total of 1 also shows that the two hidden tabs
    // have not searched.
    EXPECT_EQ(sent(), 1u);
    EXPECT_EQ(names(), (std::vector<std::string>{"夜行者", "夜猫子"}));
    EXPECT_FALSE(overlayShows());
    EXPECT_TRUE(tabBarShows());
    harness->advance(1);
    EXPECT_TRUE(harness->snapshot("search/users.png"));

    // Another tab answers the keyword in the field as soon as it shows; one that already holds
    // that answer sends nothing.
    switchTo(1);
    waitForRequests("GET", postsPath, 1);
    EXPECT_EQ(backend().requests("GET", postsPath).at(0).queryValue("q"), "夜");
    EXPECT_EQ(names(), std::vector<std::string>{"夜战技巧"});
    switchTo(2);
    waitForRequests("GET", gamesPath, 1);
    EXPECT_EQ(table().numberOfRows(0), 0);
    switchTo(0);
    settle();
    EXPECT_EQ(names(), (std::vector<std::string>{"夜行者", "夜猫子"}));
    // The three are one search each for users, posts and games. Coming back to the users adds
    // none, and settle() before the check gives a stray request time to be recorded.
    EXPECT_EQ(sent(), 3u) << "the users already answer the keyword";
}

TEST_F(GlobalSearchTest, WithoutAKeywordNothingIsSentAndAnEmptySubmitOnlyClosesTheKeyboard) {
    open(std::nullopt);
    submit("");
    settle();
    // Opening without a keyword and pressing search on an empty field are both covered by this one
    // zero, since nothing has been cleared in between.
    EXPECT_EQ(sent(), 0u);
    EXPECT_FALSE(field()->isFirstResponder());
    EXPECT_EQ(table().numberOfRows(0), 0);

    ASSERT_TRUE(harness->tap(field()));
    harness->typeText("王者");
    settle();
    EXPECT_EQ(sent(), 0u) << "typing searches nothing";
}

// A tab never shows the hits of another keyword than the one submitted last: shown again after a
// newer keyword, it searches that one. A failed search keeps the tab's hits and its toast says so.
TEST_F(GlobalSearchTest, ATabShowsTheHitsOfTheKeywordSubmittedLast) {
    const auto post = [](int64_t id, const char* title) {
        return json::array({{{"id", id},
                             {"title", title},
                             {"content", "前期刷野路线与入侵时机，附三条常用路线图。"},
                             {"author_name", "野区霸主"}}});
    };
    // Lists of replies are used up in order. The users answer 一 with 甲 and then 二 with 乙 and 丙;
    // the posts answer 一, fail once for 二 and then answer 二.
    backend().on(
        "GET", usersPath,
        std::vector<MockReply>{MockReply::envelope(usersNamed({"甲"})), MockReply::envelope(usersNamed({"乙", "丙"}))});
    backend().on("GET", postsPath,
                 std::vector<MockReply>{MockReply::envelope(post(1, "打野思路")),
                                        MockReply::envelope(nullptr, 500, "搜索服务繁忙"),
                                        MockReply::envelope(post(2, "团战站位"))});
    open("一");
    waitForRequests("GET", usersPath, 1);

    switchTo(1);
    waitForRequests("GET", postsPath, 1);
    EXPECT_EQ(backend().requests("GET", postsPath).at(0).queryValue("q"), "一");
    EXPECT_EQ(names(), std::vector<std::string>{"打野思路"});
    harness->advance(1);
    EXPECT_TRUE(harness->snapshot("search/posts.png"));
    // This submit happens on the posts tab, so only posts are searched. The users tab still holds
    // the answer to 一, which is what makes it search again when it is shown next.
    submit("二");
    waitForRequests("GET", postsPath, 2);
    EXPECT_TRUE(toastShows("搜索服务繁忙"));
    EXPECT_FALSE(overlayShows());
    EXPECT_EQ(names(), std::vector<std::string>{"打野思路"}) << "a failure keeps the hits shown";

    switchTo(0);
    waitForRequests("GET", usersPath, 2);
    EXPECT_EQ(backend().requests("GET", usersPath).at(1).queryValue("q"), "二");
    EXPECT_EQ(names(), (std::vector<std::string>{"乙", "丙"})) << "not the users of the first keyword";

    // A failed search does not count as an answer. The posts tab still holds the hits of 一, so
    // showing it again sends 二 a second time, as the third posts request.
    switchTo(1);
    waitForRequests("GET", postsPath, 3);
    EXPECT_EQ(backend().requests("GET", postsPath).at(2).queryValue("q"), "二");
    EXPECT_EQ(names(), std::vector<std::string>{"团战站位"});

    switchTo(0);
    settle();
    EXPECT_EQ(names(), (std::vector<std::string>{"乙", "丙"}));
    EXPECT_EQ(backend().requests("GET", usersPath).size(), 2u) << "the users answer the keyword already";
    EXPECT_TRUE(backend().requests("GET", gamesPath).empty()) << "a tab not shown sends nothing";
}

// The hits of an older keyword go as soon as the tab shows, before the new ones come.
TEST_F(GlobalSearchTest, ATabShownAgainNeverShowsAnOlderKeywordsHitsMeanwhile) {
    // The gate holds back the second users reply, which keeps the time between switching tabs and
    // getting the new hits open long enough to look at it.
    auto gate = std::make_shared<testsupport::MockGate>();
    backend().on("GET", usersPath,
                 std::vector<MockReply>{MockReply::envelope(usersNamed({"甲"})),
                                        MockReply::envelope(usersNamed({"乙"})).heldUntil(gate)});
    backend().on("GET", postsPath, MockReply::envelope(json::array()));
    open("一");
    waitForRequests("GET", usersPath, 1);
    switchTo(1);
    waitForRequests("GET", postsPath, 1);
    submit("二");
    waitForRequests("GET", postsPath, 2);
    switchTo(0);
    // Waiting until the reply is held proves that the search for 二 is under way, so the empty
    // table below is the loading state and not a tab that failed to search.
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    EXPECT_EQ(table().numberOfRows(0), 0) << "the first keyword's users are gone";
    EXPECT_TRUE(overlayShows());
    gate->open();
    waitFor([&] { return table().numberOfRows(0) == 1; }, "the users of the second keyword");
    EXPECT_EQ(names(), std::vector<std::string>{"乙"});
}

TEST_F(GlobalSearchTest, TheTextIsSentAsTyped) {
    backend().on("GET", usersPath, MockReply::envelope(json::array()));
    open(std::nullopt);
    // Blanks alone still count as a keyword, blanks around and inside a text are kept, and
    // characters with a meaning in a URL must arrive as part of q. Left unescaped, the & in the
    // last text would end the value after "a".
    for (const char* text : {"   ", " 王者 荣耀 ", "a&b=c?#"}) {
        SCOPED_TRACE(text);
        const std::size_t before = backend().requests("GET", usersPath).size();
        submit(text);
        waitForRequests("GET", usersPath, before + 1);
        EXPECT_EQ(backend().requests("GET", usersPath).back().queryValue("q"), text);
        EXPECT_EQ(table().numberOfRows(0), 0) << "an empty reply lists nothing";
    }
}

TEST_F(GlobalSearchTest, RowsFallBackOnlyWhereAValueIsMissing) {
    struct Case {
        int tab;
        const char* path;
        json hit;
        std::vector<std::string> texts;
    };
    // A fallback is used for a missing value, not for an empty one: user 4 has an empty nickname
    // and shows it, although a username is there. For posts the author is author_name, then the
    // user's nickname, then the username, then 未知作者. A missing title gets a substitute text, while
    // missing content stays empty.
    const Case cases[] = {
        {0, usersPath, {{"id", 1}, {"nickname", "昵称"}, {"username", "name"}, {"bio", "简介"}}, {"昵称", "简介"}},
        {0, usersPath, {{"id", 2}, {"username", "name"}}, {"name", "这个人很懒，什么也没写"}},
        {0, usersPath, {{"id", 3}}, {"未知用户", "这个人很懒，什么也没写"}},
        {0, usersPath, {{"id", 4}, {"nickname", ""}, {"username", "name"}, {"bio", ""}}, {"", ""}},
        {1,
         postsPath,
         {{"id", 1},
          {"title", "标题"},
          {"content", "正文"},
          {"author_name", "作者"},
          {"user", {{"id", 9}, {"nickname", "昵称"}}}},
         {"标题", "正文", "作者"}},
        {1,
         postsPath,
         {{"id", 2}, {"user", {{"id", 9}, {"nickname", "昵称"}, {"username", "name"}}}},
         {"无标题", "", "昵称"}},
        {1, postsPath, {{"id", 3}, {"user", {{"id", 9}, {"username", "name"}}}}, {"无标题", "", "name"}},
        {1, postsPath, {{"id", 4}, {"user", {{"id", 9}}}}, {"无标题", "", "未知作者"}},
        {1, postsPath, {{"id", 5}}, {"无标题", "", "未知作者"}},
        {2, gamesPath, {{"id", 1}, {"name", "王者荣耀"}, {"description", "5v5"}}, {"王者荣耀", "5v5"}},
        {2, gamesPath, {{"id", 2}}, {"未知游戏", "暂无描述"}},
    };
    open(std::nullopt);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hit.dump());
        backend().on("GET", c.path, MockReply::envelope(json::array({c.hit})));
        switchTo(c.tab);
        settle(); // a tab shown anew searches the last keyword itself first
        // Counted after the switch has settled, so a search the tab sent by itself is already
        // included and before + 1 can only be reached by the submit. The same keyword is submitted
        // in each round, which works because a submit searches even when the tab already holds
        // that keyword's answer.
        const std::size_t before = backend().requests("GET", c.path).size();
        submit("查");
        waitForRequests("GET", c.path, before + 1);
        ASSERT_EQ(table().numberOfRows(0), 1);
        EXPECT_EQ(rowTexts(table(), 0), c.texts);
    }
}

TEST_F(GlobalSearchTest, EachRowPushesItsScreenWithTheTabBarHidden) {
    backend().on("GET", usersPath, MockReply::envelope(usersNamed({"夜行者"})));
    backend().on("GET", postsPath, MockReply::envelope(json::array({{{"id", 7}, {"title", "打野思路"}}})));
    backend().on("GET", gamesPath, MockReply::envelope(json::array({{{"id", 3}, {"name", "王者荣耀"}}})));
    open("夜");
    waitForRequests("GET", usersPath, 1);
    struct Case {
        int tab;
        const char* path;
        const char* row;
        // The game screen is told by its title and the other two by their type, so each case
        // brings its own test. It must cope with a null controller, hence the check before title()
        // is called.
        std::function<bool(ui::ViewController*)> opened;
    };
    const Case cases[] = {
        {0, usersPath, "夜行者", [](auto* c) { return dynamic_cast<UserProfileViewController*>(c) != nullptr; }},
        {1, postsPath, "打野思路", [](auto* c) { return dynamic_cast<PostDetailViewController*>(c) != nullptr; }},
        {2, gamesPath, "王者荣耀", [](auto* c) { return c && c->title() == "游戏详情"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        switchTo(c.tab);
        if (c.tab > 0) waitForRequests("GET", c.path, 1); // the keyword shown, searched on this tab
        ASSERT_TRUE(harness->tap(c.row));
        harness->advance(1);
        // Two screens are the search at the root and the one just pushed. The ASSERT stops the
        // test before back() is examined if the tap opened nothing.
        ASSERT_EQ(harness->navigationStack().size(), 2u);
        EXPECT_TRUE(c.opened(harness->navigationStack().back()));
        EXPECT_FALSE(tabBarShows());
        // Each round has to end on the search screen again, because the next one switches tabs
        // there.
        navigation->popViewController(false);
        harness->advance(1);
        EXPECT_TRUE(tabBarShows());
        EXPECT_FALSE(table().indexPathForSelectedRow()) << "left unselected";
    }
}

TEST_F(GlobalSearchTest, ScreensMakesItWithTheKeywordAsTyped) {
    // The cast yields null if the factory returns another kind of screen. The blanks around the
    // keyword must survive, as the search sends its text untrimmed.
    auto screen = std::dynamic_pointer_cast<SearchViewController>(Screens::makeSearch(" 王者 "));
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->searchQuery, " 王者 ");
}

} // namespace
