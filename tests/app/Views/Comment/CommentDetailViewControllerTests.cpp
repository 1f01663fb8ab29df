/*
 * Runs the comment screen of post 5 against a scripted back end: loading, refreshing, sending and
 * failing. A test sets the reply for a route first and then causes the request, and it sets the
 * route again to change the next answer. Where the moment between request and answer matters, the
 * reply is held behind a gate, which the test opens after looking at the screen. Rows are read
 * back from the cells themselves, so the checks cover what is drawn and not just what was
 * received.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Views/Comment/CommentCell.h"
#include "Views/Comment/CommentDetailViewController.h"
#include "Views/Comment/CommentReplyCell.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/LoadingView.h"
#include "platform/core/DateFormatter.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/input/Keyboard.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/views/Window.h"
#include "support/PostScreenTest.h"

namespace {

using nlohmann::json;
using posttest::MockReply;
using posttest::PostScreenTest;
using testsupport::ScreenHarness;

// Used for both loading (GET) and sending (POST); the {id} stands for the post's id, so a request
// to /content/comments/5/comments matches.
constexpr const char* commentsPath = "/content/comments/{id}/comments";

// The API's own date text for a moment `seconds` ago.
std::string agoText(double seconds) {
    return core::DateFormatter("yyyy-MM-dd HH:mm:ss").format(core::Date::now().addingTimeInterval(-seconds));
}

// Builds the least a comment needs, with the name derived from the id: comment 2 is by "玩家2". The
// parent_id key is left out, not set to null, when there is no parent. Likes and dates are left
// out too, and tests that need them add them.
json comment(int64_t id, const std::string& content, std::optional<int64_t> parent = std::nullopt) {
    json c = {{"id", id},
              {"post_id", 5},
              {"user_id", 100 + id},
              {"username", "玩家" + std::to_string(id)},
              {"content", content}};
    if (parent) c["parent_id"] = *parent;
    return c;
}

class CommentDetailTest : public PostScreenTest {
protected:
    void open(MockReply firstLoad) {
        // The reply must be in place before the screen is shown, because showing it starts the
        // load.
        backend().on("GET", commentsPath, std::move(firstLoad));
        show(std::make_shared<CommentDetailViewController>(5));
        waitUntilLoaded();
    }
    // Waits for the load overlay to go.
    void waitUntilLoaded() {
        waitFor([&] { return !harness->find<LoadingView>(); }, "the load to end");
    }
    // Null while the list is hidden, as on the empty and failure pages. Tests use that to tell
    // whether the list shows.
    ui::TableView* table() const { return harness->find<ui::TableView>(); }
    ui::TextField* replyField() const { return harness->find<ui::TextField>(); }
    // The text of every row in order: the content label's text (the one label of the row that
    // wraps; names, times and buttons hold one line).
    std::vector<std::string> rowContents() const {
        std::vector<std::string> contents;
        ui::TableView* list = table();
        for (int row = 0; list && row < list->numberOfRows(0); ++row) {
            // Brings each row into view in turn, because a row outside it may have no cell. This
            // leaves the table at its last row, so a test that then looks at the top has to scroll
            // back.
            list->scrollToRow({0, row}, ui::TableViewScrollPosition::None, false);
            harness->layout();
            auto cell = list->cellForRowAt({0, row});
            std::string found;
            // Keeps the views inside this row by walking up from each to the cell. If the row has
            // no cell, nothing matches and the row yields an empty string, so positions in the
            // result still equal row numbers.
            for (ui::View* view : harness->findAll([&](const ui::View& v) {
                     for (const ui::View* up = &v; up; up = up->superview())
                         if (up == cell.get()) return true;
                     return false;
                 })) {
                auto* label = dynamic_cast<ui::Label*>(view);
                // Zero lines means no limit, which marks the label that wraps.
                if (label && label->numberOfLines() == 0) found = label->text();
            }
            contents.push_back(found);
        }
        return contents;
    }
    // Types into the reply bar, lets the bar rise with the keyboard, and taps send.
    void send(const std::string& text) {
        harness->advance(0.5);
        harness->typeText(replyField(), text);
        harness->advance(0.5);
        harness->tap("发送");
    }
};

TEST_F(CommentDetailTest, CommentsAndRepliesKeepTheServersOrder) {
    // Comment 2 answers comment 1, while comment 4 names a parent, 99, that is not in the list.
    // Both are drawn as replies, so having a parent is what counts, and neither is moved from its
    // place.
    json list = json::array({comment(1, "这波团战指挥得好"), comment(2, "同意，龙坑那波很关键", 1),
                             comment(3, "求一份出装思路"), comment(4, "周末一起开黑吗", 99)});
    list[0]["like_count"] = 1234;
    list[0]["created_at"] = agoText(120);
    list[1]["created_at"] = agoText(5);
    open(MockReply::envelope(list));
    EXPECT_EQ(backend().requests("GET", commentsPath).at(0).path, "/content/comments/5/comments");
    EXPECT_EQ(navigation->topViewController()->title(), "评论详情");
    ASSERT_EQ(table()->numberOfRows(0), 4);

    struct Row {
        bool reply;
        const char* name;
    };
    const Row rows[] = {{false, "玩家1"}, {true, "玩家2"}, {false, "玩家3"}, {true, "玩家4"}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        auto cell = table()->cellForRowAt({0, i});
        ASSERT_TRUE(cell);
        // The two casts together make sure that a row is exactly the kind expected: the one cell
        // class and not the other.
        EXPECT_EQ(dynamic_cast<CommentDetail::CommentReplyCell*>(cell.get()) != nullptr, rows[i].reply);
        EXPECT_EQ(dynamic_cast<CommentDetail::CommentCell*>(cell.get()) != nullptr, !rows[i].reply);
        // Replies are indented cards.
        const double cardLeft = cell->contentView().subviews().front()->frame().minX();
        EXPECT_EQ(cardLeft, rows[i].reply ? 60 : 16);
    }
    EXPECT_EQ(rowContents(), (std::vector<std::string>{"这波团战指挥得好", "同意，龙坑那波很关键", "求一份出装思路",
                                                       "周末一起开黑吗"}));
    // Reading the rows above left the table scrolled down; the texts looked for next and the
    // picture belong to the top.
    table()->scrollToRow({0, 0}, ui::TableViewScrollPosition::Top, false);
    harness->layout();
    // The count and the reply word begin with a space, which is part of the button's title. The
    // 120 s and 5 s set above become "2分钟前" and "刚刚".
    for (const char* text : {" 1234", " 回复", "2分钟前", "刚刚"}) EXPECT_TRUE(harness->findByText(text)) << text;
    EXPECT_TRUE(harness->snapshot("comment/list.png"));
}

TEST_F(CommentDetailTest, NamesFallBackByCellKind) {
    struct Case {
        const char* name;
        json fields;
        const char* commentName;
        const char* replyName;
        const char* likes;
    };
    // A comment uses the user name, then the nickname, then "用户"; a reply skips the nickname, so
    // "阿强" appears for the comment alone. A user name that is present but empty is shown as it is,
    // without falling back.
    const Case cases[] = {
        // A like count left out is not known: "--", never 0.
        {"nickname only", {{"user", {{"id", 1}, {"nickname", "阿强"}}}}, "阿强", "用户", " --"},
        {"user name first",
         {{"username", "qiang"}, {"user", {{"id", 1}, {"nickname", "阿强"}}}, {"like_count", 0}},
         "qiang",
         "qiang",
         " 0"},
        {"empty user name", {{"username", ""}, {"like_count", 7}}, "", "", " 7"},
        {"no names", json::object(), "用户", "用户", " --"},
    };
    json list = json::array();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        json top = {{"id", 10 + i}, {"post_id", 5}, {"user_id", 1}, {"content", "打得漂亮"}};
        // Adds the case's fields over the common ones. The reply is copied afterwards and so
        // carries the same names, and differs only in its id and in having a parent.
        top.update(cases[i].fields);
        json reply = top;
        reply["id"] = 20 + i;
        reply["parent_id"] = 10 + i;
        list.push_back(top);
        list.push_back(reply);
    }
    open(MockReply::envelope(list));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        for (int kind = 0; kind < 2; ++kind) {
            // Each case fills two rows, the comment and then its reply: case 3 has its comment in
            // row 6 and its reply in row 7.
            const int row = static_cast<int>(2 * i) + kind;
            table()->scrollToRow({0, row}, ui::TableViewScrollPosition::Middle, false);
            harness->layout();
            auto cell = table()->cellForRowAt({0, row});
            ASSERT_TRUE(cell);
            std::vector<std::string> texts;
            // Reads the card's direct subviews only, so titles of buttons nested deeper are left
            // out and the name comes first.
            for (const auto& sub : cell->contentView().subviews().front()->subviews())
                if (auto text = ScreenHarness::text(*sub)) texts.push_back(*text);
            ASSERT_FALSE(texts.empty());
            EXPECT_EQ(texts.front(), kind == 0 ? cases[i].commentName : cases[i].replyName);
            if (kind == 0) {
                // Several rows may show a heart at once. Going up three levels from the button to
                // the content view picks the one that belongs to this row.
                auto* like = harness->find<ui::Button>([&](const ui::Button& b) {
                    return ScreenHarness::symbolName(b) == "heart" &&
                           b.superview()->superview()->superview() == &cell->contentView();
                });
                ASSERT_TRUE(like);
                EXPECT_EQ(like->currentTitle(), cases[i].likes);
            }
        }
    }
}

TEST_F(CommentDetailTest, ANewCommentGoesOnTopAndASecondTapSendsNothing) {
    open(MockReply::envelope(json::array({comment(1, "这波团战指挥得好"), comment(2, "同意，龙坑那波很关键")})));
    auto stored = std::make_shared<testsupport::MockGate>();
    // The stored comment differs from what is typed, in its text and in having a parent, so the
    // checks below can tell whether the new row was built from the answer or from the field.
    backend().on("POST", commentsPath, MockReply::envelope(comment(9, "学到了，谢谢分享", 2)).heldUntil(stored));
    send("   ");
    // Makes sure the first send is really under way before the second tap; without it the tap
    // might come before there is anything to block it.
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    harness->tap("发送");
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(backend().requests("POST", commentsPath).size(), 1u) << "nothing else goes out while a send is out";
    stored->open();
    waitFor([&] { return table()->numberOfRows(0) == 3; }, "the new comment");
    ASSERT_TRUE(harness->waitUntilQuiet());
    const auto sent = backend().requests("POST", commentsPath);
    ASSERT_EQ(sent.size(), 1u) << "one send at a time";
    EXPECT_EQ(sent[0].json(), (json{{"content", "   "}})) << "blank text goes as typed";
    EXPECT_EQ(rowContents(),
              (std::vector<std::string>{"学到了，谢谢分享", "这波团战指挥得好", "同意，龙坑那波很关键"}));
    EXPECT_TRUE(dynamic_cast<CommentDetail::CommentReplyCell*>(table()->cellForRowAt({0, 0}).get()))
        << "drawn by what the server returned";
    EXPECT_EQ(replyField()->text(), "");
    EXPECT_FALSE(replyField()->isFirstResponder());
    EXPECT_TRUE(toastShows("评论发送成功"));

    // What is typed while a comment is on its way stays, with the keyboard.
    auto next = std::make_shared<testsupport::MockGate>();
    backend().on("POST", commentsPath, MockReply::envelope(comment(10, "第一句", 2)).heldUntil(next));
    send("第一句");
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    // Changes the text while the first sentence is still on its way. After the first send the
    // unchanged field was emptied; here the newer text must survive the answer.
    harness->replaceText("第二句");
    next->open();
    waitFor([&] { return table()->numberOfRows(0) == 4; }, "the comment sent");
    EXPECT_EQ(replyField()->text(), "第二句");
    EXPECT_TRUE(replyField()->isFirstResponder());

    // A failure keeps the text and the keyboard; an empty field sends nothing.
    backend().on("POST", commentsPath, MockReply::envelope(nullptr, 500, "稍后再试"));
    // Typing adds to what is in the field, so "第二句" is removed first. Otherwise the later
    // comparison with "再来一条" would fail.
    harness->replaceText("");
    Toast::hide();
    send("再来一条");
    waitFor([&] { return toastShows("评论发送失败: 稍后再试"); }, "the failure");
    EXPECT_EQ(replyField()->text(), "再来一条");
    EXPECT_TRUE(replyField()->isFirstResponder());
    EXPECT_EQ(table()->numberOfRows(0), 4);
    // Forgets the sends made so far, so the check below sees only what the tap on an empty field
    // causes.
    backend().clearRequests();
    harness->replaceText("");
    harness->tap("发送");
    settle();
    EXPECT_TRUE(backend().requests().empty());
}

TEST_F(CommentDetailTest, AFailedRefreshKeepsTheListAndSaysSo) {
    open(MockReply::envelope(json::array({comment(1, "这波团战指挥得好"), comment(2, "同意，龙坑那波很关键")})));
    auto refused = std::make_shared<testsupport::MockGate>();
    // The refusal is held back so that the overlay can be seen while the refresh is still out.
    backend().on("GET", commentsPath, MockReply::envelope(nullptr, 503, "服务繁忙").heldUntil(refused));
    harness->pullToRefresh(*table());
    EXPECT_TRUE(harness->find<LoadingView>()) << "a refresh shows the overlay too";
    refused->open();
    waitUntilLoaded();
    EXPECT_TRUE(toastShows("评论加载失败: 服务繁忙"));
    EXPECT_EQ(rowContents(), (std::vector<std::string>{"这波团战指挥得好", "同意，龙坑那波很关键"}));
    // Gives the refresh control time to finish: a failed refresh has to end its spinning just as a
    // successful one does.
    harness->advance(1);
    EXPECT_FALSE(table()->refreshControl()->isRefreshing());

    backend().on("GET", commentsPath, MockReply::envelope(json::array({comment(3, "求一份出装思路")})));
    harness->pullToRefresh(*table());
    waitUntilLoaded();
    EXPECT_EQ(rowContents(), (std::vector<std::string>{"求一份出装思路"})) << "a refresh replaces the list";
}

// No comments is said as such, with a refresh; a list that could not be had says that, with the
// retry. Either button loads again.
TEST_F(CommentDetailTest, AnEmptyOrFailedFirstLoadOffersToLoadAgain) {
    struct Case {
        const char* name;
        MockReply reply;
        const char* toast;
        const char* words;
        const char* button;
        // A text belonging to the other state, so a page that mixed up "no comments" and "could
        // not load" would be caught.
        const char* notShown;
    };
    const Case cases[] = {
        {"no comments", MockReply::envelope(json::array()), nullptr, "暂无评论", "刷新", "重试"},
        // The failure page says it, and no toast again.
        {"failed", MockReply::envelope(nullptr, 500, "服务繁忙"), nullptr, "评论加载失败", "重试", "暂无评论"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Toast::hide();
        open(c.reply);
        EXPECT_TRUE(harness->findByText(c.words));
        EXPECT_FALSE(harness->findByText(c.notShown));
        EXPECT_FALSE(table()) << "the list is hidden";
        EXPECT_EQ(c.toast != nullptr, c.toast && toastShows(c.toast));
        if (std::string(c.name) == "no comments") {
            EXPECT_TRUE(harness->snapshot("comment/empty.png"));
        }

        // The route is changed after the first load has ended and before the button is tapped, so
        // the new comment can only come from a second load.
        backend().on("GET", commentsPath, MockReply::envelope(json::array({comment(1, "这波团战指挥得好")})));
        Toast::hide();
        harness->advance(1);
        ASSERT_TRUE(harness->tap(c.button));
        waitUntilLoaded();
        EXPECT_FALSE(harness->findByText("暂无评论"));
        EXPECT_EQ(rowContents(), (std::vector<std::string>{"这波团战指挥得好"}));
    }

    // The first comment sent on an empty screen shows the list.
    open(MockReply::envelope(json::array()));
    // Loading still answers with an empty list, so the row that appears comes from the reply to
    // the send and not from a reload.
    backend().on("POST", commentsPath, MockReply::envelope(comment(8, "沙发，前排支持")));
    send("沙发");
    waitFor([&] { return table() != nullptr; }, "the list");
    EXPECT_FALSE(harness->findByText("暂无评论"));
    EXPECT_EQ(rowContents(), (std::vector<std::string>{"沙发，前排支持"}));
}

TEST_F(CommentDetailTest, ATappedRowFocusesTheBarWhichRisesWithTheKeyboard) {
    open(MockReply::envelope(json::array({comment(1, "这波团战指挥得好")})));
    ui::View* bar = replyField()->superview();
    // Measured before anything has the focus, to have the position to which the bar must return at
    // the end.
    const double restingBottom = ScreenHarness::frameInWindow(*bar).maxY();
    ASSERT_TRUE(harness->tap(harness->findByText("这波团战指挥得好")));
    harness->advance(0.5);
    EXPECT_TRUE(replyField()->isFirstResponder());
    EXPECT_FALSE(table()->indexPathForSelectedRow()) << "the row does not stay selected";
    const double windowHeight = harness->window().bounds().height();
    // The bar's lower edge meets the top of the keyboard exactly, with no gap left between them.
    EXPECT_EQ(ScreenHarness::frameInWindow(*bar).maxY(), windowHeight - ui::Keyboard::height);
    EXPECT_TRUE(harness->snapshot("comment/keyboard.png"));

    replyField()->resignFirstResponder();
    harness->advance(0.5);
    EXPECT_EQ(ScreenHarness::frameInWindow(*bar).maxY(), restingBottom);
}

} // namespace
