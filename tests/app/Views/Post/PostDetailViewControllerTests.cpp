/*
 * Drives the post page through a UI harness against a mocked back end, and checks the texts it
 * shows, the requests it sends and the state it keeps after each reply. Replies are set per method
 * and path template; a test then shows a page built from a whole post or only from an id, and
 * pumps the harness until a request, a text or a toast arrives. A gate can hold replies back,
 * which freezes the page between sending and answer. The back end's request log is shared within a
 * test, so counts mean something only from the last time it was cleared.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Constants/AppColors.h"
#include "Utils/DateHelpers.h"
#include "Views/Common/LoadingView.h"
#include "Views/Post/PostDetailViewController.h"
#include "platform/ui/controllers/ActivityViewController.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/input/Keyboard.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/views/Window.h"
#include "support/PostScreenTest.h"

namespace {

using nlohmann::json;
using posttest::MockReply;
using posttest::PostScreenTest;
using testsupport::ScreenHarness;

// Replies are set and requests looked up by these templates, while a recorded request's own path
// carries the real id, as in "/content/comments/7/comments". The comment list is read and written
// under the same template, so GET and POST need separate replies.
constexpr const char* commentsPath = "/content/comments/{id}/comments";
constexpr const char* detailPath = "/content/posts/{id}";
constexpr const char* likePath = "/content/posts/{id}/like";
constexpr const char* collectPath = "/content/posts/{id}/collect";
constexpr const char* reportPath = "/report/post/{id}";

// Everything but the text follows from `id`: id 2 gives user 102 named "玩家2". The post id is fixed
// at 7 to match samplePost().
json commentJson(int64_t id, const std::string& content) {
    return {{"id", id},
            {"post_id", 7},
            {"user_id", 100 + id},
            {"username", "玩家" + std::to_string(id)},
            {"content", content}};
}

// The numbers here are the base of later expectations: 12 likes become " 13" after a like, and 3
// comments become " 4" after one is sent. The last picture address is empty on purpose, and it
// still counts as an item of the strip.
Post samplePost() {
    Post post;
    post.id = 7;
    post.title = "上分攻略";
    post.content = "三条经验，帮你稳定上分。";
    post.likeCount = 12;
    post.commentCount = 3;
    post.images = std::vector<std::string>{"http://127.0.0.1/a.png", "http://127.0.0.1/b.png", ""};
    UserItem author;
    author.nickname = "小明";
    author.username = "xiaoming";
    post.user = author;
    return post;
}

class PostDetailTest : public PostScreenTest {
protected:
    // Shows `screen` with `comments` as the reply to its comment request, and returns once that
    // request has been made. The rows may need longer, so tests that use them also wait for the
    // heading with its count. It can be called again within a test; each call starts a new log and
    // replaces the comment reply.
    std::shared_ptr<PostDetailViewController> open(std::shared_ptr<PostDetailViewController> screen,
                                                   json comments = json::array()) {
        // A comment request left from an earlier screen would satisfy the wait below at once, and
        // the tests' counts are taken from this point.
        backend().clearRequests();
        // The reply has to be in place before the page is shown, because the page asks for its
        // comments without any further action.
        backend().on("GET", commentsPath, MockReply::envelope(std::move(comments)));
        show(screen);
        waitForRequests("GET", commentsPath, 1);
        return screen;
    }

    // Matches the whole symbol name and gives null when no button carries it, which some tests use
    // to check that a control is absent.
    ui::Button* buttonWithSymbol(const std::string& symbol) const {
        return harness->find<ui::Button>([&](const ui::Button& b) { return ScreenHarness::symbolName(b) == symbol; });
    }
    // The symbol changes with the state, "heart" when not liked and "heart.fill" when liked, so
    // both are tried. Call it again after a change when the current button is needed.
    ui::Button* likeButton() const {
        if (auto* button = buttonWithSymbol("heart")) return button;
        return buttonWithSymbol("heart.fill");
    }
    ui::TextField* commentField() const { return harness->find<ui::TextField>(); }
    // Goes from the field to the view that holds it, so it may only be called while the page shows
    // a comment field; a page whose post failed to load has none.
    ui::View* inputBar() const { return commentField()->superview(); }

    // Taps `button` and waits for the toast its reply brings.
    void tapAndWaitForToast(ui::View* button) {
        // An earlier toast is taken down first, since the wait below accepts any toast and would
        // otherwise end before the reply came.
        Toast::hide();
        harness->advance(1);
        ASSERT_TRUE(harness->tap(button));
        waitFor([&] { return !harness->toastTexts().empty(); }, "a toast");
    }
    // `action` must be the title the menu shows in its present state: "收藏" before collecting,
    // "取消收藏" after. The helper returns nothing because GoogleTest's ASSERT macros can only be used
    // in functions returning void.
    void chooseFromMenu(const std::string& action) {
        ASSERT_TRUE(harness->tap(buttonWithSymbol("ellipsis")));
        harness->advance(1);
        ASSERT_TRUE(harness->alert());
        ASSERT_TRUE(harness->chooseAlertAction(action));
    }
};

TEST_F(PostDetailTest, APostInHandIsShownAtOnceAndNeverFetched) {
    // The comment button and the heading draw on different sources: " 3" is the count the post
    // carries, while "评论 (0)" counts the comments loaded, here an empty list.
    open(std::make_shared<PostDetailViewController>(samplePost()));
    for (const char* text : {"帖子详情", "小明", "官方", "上分攻略", "三条经验，帮你稳定上分。", " 12", " 3", " 分享",
                             "评论 (0)", "暂无评论，快来抢沙发吧"})
        EXPECT_TRUE(harness->findByText(text)) << text;
    EXPECT_TRUE(backend().requests("GET", detailPath).empty());
    EXPECT_EQ(backend().requests("GET", commentsPath).at(0).path, "/content/comments/7/comments");

    // All three addresses make an item, the empty one included. Each cell is 200 wide, so the
    // third starts at least 400 points along the strip and is not among the visible ones.
    auto* strip = harness->find<ui::CollectionView>();
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->numberOfItems(0), 3);
    EXPECT_EQ(strip->frame().height(), 150);
    for (const auto& cell : strip->visibleCells()) EXPECT_EQ(cell->frame().size, (core::Size{200, 150}));
    EXPECT_EQ(strip->visibleCells().size(), 2u) << "200-point pictures side by side in the strip";
    EXPECT_TRUE(harness->snapshot("post/detail.png"));
}

// The author's name is taken from the nickname, then the user name, then the fixed word "用户",
// which serves both a missing author and an author without names. A missing picture list and an
// empty one must look the same.
TEST_F(PostDetailTest, NamesTimesAndPicturesFallBack) {
    struct Case {
        const char* name;
        std::function<void(Post&)> change;
        const char* shownName;
        bool stripShown;
    };
    // The unchanged post has to stay first: its card, strip included, sets the height that the
    // later cases are measured against.
    const Case cases[] = {
        {"nickname first", [](Post&) {}, "小明", true},
        {"user name without nickname", [](Post& p) { p.user->nickname.reset(); }, "xiaoming", true},
        {"no author", [](Post& p) { p.user.reset(); }, "用户", true},
        {"author without names", [](Post& p) { p.user = UserItem(); }, "用户", true},
        {"no pictures", [](Post& p) { p.images.reset(); }, "小明", false},
        {"an empty picture list", [](Post& p) { p.images = std::vector<std::string>{}; }, "小明", false},
    };
    // A negative value means not measured yet, as no real height is below zero. The first case
    // fills it in, and every later card must match it exactly, or be shorter by the strip and its
    // gap.
    double cardHeight = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Post post = samplePost();
        c.change(post);
        open(std::make_shared<PostDetailViewController>(post));
        EXPECT_TRUE(harness->findByText(c.shownName));
        auto* strip = harness->find([](const ui::View& v) { return dynamic_cast<const ui::CollectionView*>(&v); });
        EXPECT_EQ(strip != nullptr, c.stripShown);
        // Without pictures the strip and its gap fold away: the card ends below the text.
        auto* name = harness->findByText(c.shownName);
        ASSERT_TRUE(name);
        // The name's superview is taken as the card, so the name label has to stay a direct child
        // of it for this measurement to hold.
        const double height = name->superview()->frame().height();
        if (cardHeight < 0) cardHeight = height;
        const double folded = PostDetailViewController::imagesStripHeight + PostDetailViewController::imagesGap;
        EXPECT_EQ(height, c.stripShown ? cardHeight : cardHeight - folded);
    }

    // A creation time is told relative to now; without one the time line stays empty.
    Post dated = samplePost();
    // The expected words come from the same helper the page is expected to use, so what is checked
    // is that the page shows them, not how three hours are worded.
    dated.createdAt = core::Date::now().addingTimeInterval(-3 * 3600);
    open(std::make_shared<PostDetailViewController>(dated));
    EXPECT_TRUE(harness->findByText(relativeString(*dated.createdAt)));
}

// Follows a page that knows only the id through three appearances, each of which sends one detail
// request. The first is held to expose the placeholders, the second brings a changed count, and
// the third leaves the counts out.
TEST_F(PostDetailTest, APostKnownByIdIsFetchedOnceAtItsFirstAppearance) {
    json detail = {{"id", 42},        {"title", "新版本解析"}, {"content", "改动一览"},
                   {"like_count", 5}, {"comment_count", 9},    {"user", {{"id", 3}, {"nickname", "阿强"}}}};
    // While the gate is closed the request has been made but not answered, which keeps the " --"
    // placeholders on screen long enough to be checked.
    auto detailGate = std::make_shared<testsupport::MockGate>();
    backend().on("GET", detailPath, MockReply::envelope(detail).heldUntil(detailGate));
    backend().on("GET", commentsPath, MockReply::envelope(json::array()));
    auto screen = std::make_shared<PostDetailViewController>(int64_t{42});
    // Loading the view without showing it separates the two requests: comments are asked for when
    // the view loads, the detail only when the page appears.
    screen->loadViewIfNeeded();
    waitForRequests("GET", commentsPath, 1);
    EXPECT_TRUE(backend().requests("GET", detailPath).empty()) << "nothing before it appears";
    show(screen);
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    // Unknown and none are different states: two " --" stand for the like and comment counts until
    // the reply comes, and " 0" must not be shown before that.
    EXPECT_EQ(harness->findAllByText(" --").size(), 2u) << "like and comment counts not known yet";
    EXPECT_EQ(harness->findAllByText(" 0").size(), 0u) << "nor read as none";
    detailGate->open();
    waitFor([&] { return harness->findByText("新版本解析") != nullptr; }, "the detail");
    EXPECT_EQ(backend().requests("GET", detailPath).at(0).path, "/content/posts/42");
    for (const char* text : {"阿强", "改动一览", " 5", " 9"}) EXPECT_TRUE(harness->findByText(text)) << text;
    EXPECT_FALSE(harness->find<ui::CollectionView>()) << "no pictures in the reply";

    // Covered by another screen and shown again: read again quietly, what changed meanwhile shows.
    detail["comment_count"] = 10;
    backend().on("GET", detailPath, MockReply::envelope(detail));
    // Pushing a plain screen and popping it makes the page appear a second time, which triggers
    // the new read. Both go without animation, and the harness is advanced after each so that the
    // change is carried through.
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    harness->advance(1);
    navigation->popViewController(false);
    harness->advance(1);
    waitForRequests("GET", detailPath, 2);
    EXPECT_TRUE(harness->findByText(" 10"));
    EXPECT_FALSE(harness->find<LoadingView>()) << "quietly";

    // Counts the reply leaves out are none: the post has no likes and no comments.
    backend().on("GET", detailPath, MockReply::envelope({{"id", 42}, {"title", "新版本解析"}}));
    // Same cover and return as before, now with a reply that has neither count. Once a reply is
    // in, a missing count reads " 0", twice here, and the earlier 5 and 10 are not kept.
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    harness->advance(1);
    navigation->popViewController(false);
    harness->advance(1);
    waitForRequests("GET", detailPath, 3);
    EXPECT_EQ(harness->findAllByText(" 0").size(), 2u) << "the like and comment counts";
    EXPECT_FALSE(harness->findByText(" --"));
}

// A post known by its id that could not be had is no post of nobody with no likes: the page says
// why, with a retry that brings it.
TEST_F(PostDetailTest, AFailedFetchSaysWhyWithARetryInsteadOfMakingUpThePost) {
    // An envelope with code 500 and no data is the failed reply; its message is the text the page
    // must show. open() can still be used, because the comments are asked for without waiting for
    // the detail.
    backend().on("GET", detailPath, MockReply::envelope(nullptr, 500, "服务器开小差"));
    open(std::make_shared<PostDetailViewController>(int64_t{42}));
    waitForRequests("GET", detailPath, 1);
    EXPECT_TRUE(harness->findByText("服务器开小差")) << "the failure's words in the page's place";
    EXPECT_TRUE(harness->findByText("重试"));
    // These are the texts an empty post would produce: the fallback name, the badge, the heading,
    // and counts in both their zero and unknown forms. None may appear beside a failure.
    for (const char* text : {"用户", "官方", "评论 (0)", " 0", " --"}) EXPECT_FALSE(harness->findByText(text)) << text;
    EXPECT_FALSE(harness->find<ui::CollectionView>());
    EXPECT_FALSE(commentField()) << "nothing to comment on";
    EXPECT_FALSE(buttonWithSymbol("ellipsis")) << "nothing to collect or report";
    EXPECT_FALSE(buttonWithSymbol("square.and.arrow.up")) << "nothing to share";
    // Toasts are taken down before the picture is made, so that the snapshot holds the page alone.
    Toast::hide();
    harness->advance(1);
    EXPECT_TRUE(harness->snapshot("post/detail-failed.png"));

    // The new reply replaces the failing one before the retry is tapped. It has no author or text,
    // so the checks rest on the title, the likes and the controls that were missing before.
    backend().on("GET", detailPath,
                 MockReply::envelope({{"id", 42}, {"title", "新版本解析"}, {"like_count", 5}, {"comment_count", 0}}));
    ASSERT_TRUE(harness->tap("重试"));
    waitForRequests("GET", detailPath, 2);
    EXPECT_TRUE(harness->findByText("新版本解析"));
    EXPECT_TRUE(harness->findByText(" 5"));
    EXPECT_FALSE(harness->findByText("重试"));
    EXPECT_TRUE(commentField());
    EXPECT_TRUE(buttonWithSymbol("ellipsis")) << "the post's menu, once it has come";
}

TEST_F(PostDetailTest, AFailedCommentLoadSaysSoAndRetries) {
    // The steps of open() are written out here because it would set a single successful reply. The
    // list is used up in order: the first comment request fails, the second, made by the retry,
    // brings one comment.
    backend().clearRequests();
    backend().on("GET", commentsPath,
                 std::vector<MockReply>{MockReply::envelope(nullptr, 500, "评论服务不可用"),
                                        MockReply::envelope(json::array({commentJson(1, "沙发")}))});
    show(std::make_shared<PostDetailViewController>(samplePost()));
    waitFor([&] { return harness->findByText("评论服务不可用") != nullptr; }, "the failure");
    EXPECT_FALSE(harness->findByText("暂无评论，快来抢沙发吧")) << "a failure is no empty list";
    // After a failure the heading stands without a number. "评论 (0)" would claim that the post has
    // no comments, though the page only failed to read them.
    EXPECT_FALSE(harness->findByText("评论 (0)")) << "the count is not known";
    EXPECT_TRUE(harness->findByText("评论"));
    ui::View* retry = harness->findByText("重试");
    ASSERT_TRUE(retry);
    // The retry sits in the comment section below the post, so it is scrolled into view before the
    // picture and the tap.
    harness->scrollTo(retry);
    EXPECT_TRUE(harness->snapshot("post/detail-comments-failed.png"));
    ASSERT_TRUE(harness->tap(retry));
    waitFor([&] { return harness->findByText("评论 (1)") != nullptr; }, "the retried comments");
    EXPECT_TRUE(harness->findByText("沙发"));
    EXPECT_FALSE(harness->findByText("重试"));
    // One request from opening and one from the retry; a page that retried by itself would make
    // more.
    EXPECT_EQ(backend().requests("GET", commentsPath).size(), 2u);
}

TEST_F(PostDetailTest, LikeAndCollectFollowTheirRepliesOrFlip) {
    struct Step {
        json reply;
        bool expected;
        const char* likeToast;
        const char* collectToast;
        const char* likeCount;
    };
    // Without the key the state flips; with it the reply decides, even when it repeats the state.
    // The count moves once with each change of the state, and not on a reply that repeats it.
    const std::vector<Step> steps = {
        {json::object(), true, "点赞成功", "收藏成功", " 13"},
        {{{"liked", true}, {"collected", true}}, true, "点赞成功", "收藏成功", " 13"},
        {json::object(), false, "已取消点赞", "已取消收藏", " 12"},
        {{{"liked", false}, {"collected", false}}, false, "已取消点赞", "已取消收藏", " 12"},
        {{{"liked", true}, {"collected", true}}, true, "点赞成功", "收藏成功", " 13"},
    };
    // Both paths get the same replies. Each explicit reply carries both keys, so the one list
    // serves both actions. The likes run 12, 13 (flipped), 13 (repeated), 12 (flipped), 12
    // (repeated), 13 (reply says liked).
    std::vector<MockReply> replies;
    for (const Step& s : steps) replies.push_back(MockReply::envelope(s.reply));
    backend().on("POST", likePath, replies);
    backend().on("POST", collectPath, replies);
    open(std::make_shared<PostDetailViewController>(samplePost()));

    // Holds the state before the step, which decides the title the menu offers. Step two, for
    // example, must choose "取消收藏" although its reply leaves the post collected.
    bool collected = false;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.reply.dump());
        tapAndWaitForToast(likeButton());
        EXPECT_TRUE(toastShows(s.likeToast));
        ui::Button* like = likeButton();
        EXPECT_EQ(ScreenHarness::symbolName(*like), s.expected ? "heart.fill" : "heart");
        EXPECT_EQ(like->tintColor(), s.expected ? AppColors::danger() : AppColors::textSecondary())
            << "unliked, the heart stays readable on the dark screen";
        EXPECT_EQ(like->currentTitle(), s.likeCount);

        chooseFromMenu(collected ? "取消收藏" : "收藏");
        collected = s.expected;
        // Waits for the exact words, since the toast of the like just before may still be up and
        // would satisfy a wait for any toast.
        waitFor([&] { return toastShows(s.collectToast); }, s.collectToast);
        // Opened a second time only to read the title for the new state; "取消" closes it without a
        // request, which keeps the replies in step with the loop.
        ASSERT_TRUE(harness->tap(buttonWithSymbol("ellipsis")));
        harness->advance(1);
        ASSERT_TRUE(harness->alert());
        EXPECT_TRUE(harness->alert()->action(s.expected ? "取消收藏" : "收藏")) << "the menu follows the state";
        harness->chooseAlertAction("取消");
    }
    EXPECT_EQ(backend().requests("POST", likePath).at(0).path, "/content/posts/7/like");
    EXPECT_EQ(backend().requests("POST", collectPath).at(0).path, "/content/posts/7/collect");

    // The loop ends liked with 13, so a failed request that still flipped the state would show an
    // empty heart and " 12".
    backend().on("POST", likePath, MockReply::envelope(nullptr, 401, "请先登录"));
    tapAndWaitForToast(likeButton());
    EXPECT_TRUE(toastShows("点赞失败: ")) << harness->toastTexts().at(0);
    EXPECT_EQ(ScreenHarness::symbolName(*likeButton()), "heart.fill") << "a failure keeps the state";
    EXPECT_EQ(likeButton()->currentTitle(), " 13") << "and the count";
}

TEST_F(PostDetailTest, WritesIgnoreTapsWhileTheirRequestRuns) {
    // One gate holds all three kinds of write, so every second attempt below is made while the
    // first is still unanswered.
    auto writes = std::make_shared<testsupport::MockGate>();
    backend().on("POST", likePath, MockReply::envelope({{"liked", true}}).heldUntil(writes));
    backend().on("POST", collectPath, MockReply::envelope({{"collected", true}}).heldUntil(writes));
    backend().on("POST", commentsPath, MockReply::envelope(commentJson(9, "沙发")).heldUntil(writes));
    open(std::make_shared<PostDetailViewController>(samplePost()));

    harness->tap(likeButton());
    harness->tap(likeButton());
    chooseFromMenu("收藏");
    // The title is still "收藏" the second time, because the collected state changes with the reply
    // and not with the tap.
    chooseFromMenu("收藏");
    harness->typeText(commentField(), "沙发");
    // Return and the paper plane are two ways to send the same text, and both have to respect the
    // one running request.
    harness->pressReturn();
    harness->tap(buttonWithSymbol("paperplane.fill"));
    // Three held replies mean one request of each kind has arrived. Waiting for quiet then gives a
    // surplus request time to show up before the counts are taken.
    ASSERT_TRUE(backend().waitForHeldReplies(3));
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(backend().requests("POST", likePath).size(), 1u);
    EXPECT_EQ(backend().requests("POST", collectPath).size(), 1u);
    EXPECT_EQ(backend().requests("POST", commentsPath).size(), 1u);

    writes->open();
    waitFor([&] { return harness->findByText("评论 (1)") != nullptr; }, "the sent comment");
    ASSERT_TRUE(harness->waitUntilQuiet());
    // Counted again after the replies are in: the ignored taps are dropped, not kept back and sent
    // later.
    EXPECT_EQ(backend().requests("POST", likePath).size(), 1u);
    EXPECT_EQ(backend().requests("POST", collectPath).size(), 1u);
    EXPECT_EQ(backend().requests("POST", commentsPath).size(), 1u);

    harness->tap(likeButton());
    waitForRequests("POST", likePath, 2);
    EXPECT_EQ(backend().requests("POST", likePath).size(), 2u) << "free again once the reply is in";
}

// The flag inside a successful reply does not matter: true and false both bring the confirmation.
// Only a failed reply changes the toast, and then its message follows the prefix.
TEST_F(PostDetailTest, AReportOffersFiveReasonsAndIsConfirmedWhateverItsFlag) {
    open(std::make_shared<PostDetailViewController>(samplePost()));
    struct Case {
        const char* reason;
        MockReply reply;
        const char* toast;
    };
    const Case cases[] = {
        {"垃圾广告", MockReply::envelope(true), "举报已提交，我们会尽快处理"},
        {"侵权抄袭", MockReply::envelope(false), "举报已提交，我们会尽快处理"},
        {"其他", MockReply::envelope(nullptr, 500, "稍后再试"), "举报失败: 稍后再试"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        backend().clearRequests();
        backend().on("POST", reportPath, c.reply);
        // The first two cases expect the same words, so a toast left from the first would let the
        // second pass before its reply came.
        Toast::hide();
        chooseFromMenu("举报");
        // Choosing "举报" closes the menu and brings up a second alert with the reasons, which needs
        // its own time to appear.
        harness->advance(1);
        ui::AlertController* alert = harness->alert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "举报帖子");
        EXPECT_EQ(alert->message(), "请选择举报原因");
        std::vector<std::string> titles;
        for (const auto& action : alert->actions()) titles.push_back(action->title());
        EXPECT_EQ(titles, (std::vector<std::string>{"垃圾广告", "色情低俗", "违法违规", "侵权抄袭", "其他", "取消"}));
        harness->chooseAlertAction(c.reason);
        waitFor([&] { return toastShows(c.toast); }, c.toast);
        const auto sent = backend().requests("POST", reportPath);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].path, "/report/post/7");
        // Compares the whole body, so an extra field would fail as well. The reason is sent as the
        // title shown in the alert.
        EXPECT_EQ(sent[0].json(), (json{{"reason", c.reason}}));
    }
}

TEST_F(PostDetailTest, ASentCommentIsAppendedAndAFailedOneKeepsItsText) {
    open(std::make_shared<PostDetailViewController>(samplePost()), json::array({commentJson(1, "第一条")}));
    waitFor([&] { return harness->findByText("评论 (1)") != nullptr; }, "the comments");

    backend().on("POST", commentsPath, MockReply::envelope(nullptr, 500, "网络开小差"));
    // Two spaces are not empty: they go out untrimmed and stay in the field after the failure.
    // Only a field with no text at all is held back, as the end of the test shows.
    harness->typeText(commentField(), "  ");
    harness->tap(buttonWithSymbol("paperplane.fill"));
    waitFor([&] { return !harness->toastTexts().empty(); }, "the failure");
    EXPECT_TRUE(toastShows("评论发送失败: 网络开小差"));
    EXPECT_EQ(commentField()->text(), "  ") << "blank text is sent as typed and kept on failure";
    EXPECT_EQ(backend().requests("POST", commentsPath).at(0).json(), (json{{"content", "  "}}));

    backend().on("POST", commentsPath, MockReply::envelope(commentJson(2, "第二条")));
    Toast::hide();
    // Typing nothing moves the focus to the field, and replacing then swaps the blanks kept from
    // the failure for the new text, so that they do not end up in front of it.
    harness->typeText(commentField(), "");
    harness->replaceText("第二条");
    harness->pressReturn();
    waitFor([&] { return harness->findByText("评论 (2)") != nullptr; }, "the new comment");
    EXPECT_TRUE(toastShows("评论发送成功"));
    EXPECT_EQ(commentField()->text(), "");
    // Compares view pointers: the view showing " 4" has to be the comment button itself. It goes
    // from the post's 3 to 4 while the heading goes from 1 loaded comment to 2.
    EXPECT_EQ(harness->findByText(" 4"), harness->find<ui::Button>([](const ui::Button& b) {
        return ScreenHarness::symbolName(b) == "bubble.left";
    })) << "the comment button counts the comment sent, as the list's heading does";
    auto* table = harness->find<ui::TableView>();
    ASSERT_TRUE(table);
    auto* first = harness->findByText("第一条");
    auto* second = harness->findByText("第二条");
    ASSERT_TRUE(first && second);
    EXPECT_LT(ScreenHarness::frameInWindow(*first).minY(), ScreenHarness::frameInWindow(*second).minY());

    // The successful send has emptied the field, so this tap finds nothing to send; the log is
    // cleared to leave out the two earlier posts.
    backend().clearRequests();
    harness->tap(buttonWithSymbol("paperplane.fill"));
    settle();
    EXPECT_TRUE(backend().requests("POST", commentsPath).empty()) << "an empty field sends nothing";
}

// The comments read when the page opened may come after a comment was sent: the comment stays, and
// the heading counts what the comment button counts.
TEST_F(PostDetailTest, ACommentListThatComesAfterASendKeepsTheCommentSent) {
    // The post's own count is set to the one comment in the list, so that button and heading start
    // from the same number and must both reach 2.
    Post post = samplePost();
    post.commentCount = 1;
    // The first list is held and lacks the new comment; a second, complete one is ready should the
    // page read again. Either way of bringing the two together passes, as long as both comments
    // show once and the count is 2.
    auto late = std::make_shared<testsupport::MockGate>();
    backend().clearRequests();
    backend().on(
        "GET", commentsPath,
        std::vector<MockReply>{MockReply(MockReply::envelope(json::array({commentJson(1, "第一条")}))).heldUntil(late),
                               MockReply::envelope(json::array({commentJson(1, "第一条"), commentJson(2, "刚评的")}))});
    backend().on("POST", commentsPath, MockReply::envelope(commentJson(2, "刚评的")));
    show(std::make_shared<PostDetailViewController>(post));
    // Sending only after the list request is held fixes the order: list asked for, comment sent
    // and confirmed, old list delivered last.
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    harness->typeText(commentField(), "刚评的");
    harness->tap(buttonWithSymbol("paperplane.fill"));
    waitFor([&] { return toastShows("评论发送成功"); }, "the comment sent");
    late->open();
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_TRUE(harness->findByText("第一条"));
    EXPECT_TRUE(harness->findByText("刚评的"));
    EXPECT_TRUE(harness->findByText("评论 (2)"));
    EXPECT_EQ(harness->findByText(" 2"), buttonWithSymbol("bubble.left"));
}

TEST_F(PostDetailTest, WhatIsTypedWhileACommentIsOnItsWayStays) {
    open(std::make_shared<PostDetailViewController>(samplePost()));
    auto sent = std::make_shared<testsupport::MockGate>();
    backend().on("POST", commentsPath, MockReply::envelope(commentJson(2, "第一句")).heldUntil(sent));
    harness->typeText(commentField(), "第一句");
    harness->tap(buttonWithSymbol("paperplane.fill"));
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    // Replaces the first sentence while its request is still held. When the reply comes, the text
    // in the field is no longer the one sent, so it must not be cleared.
    harness->typeText(commentField(), "");
    harness->replaceText("第二句");
    sent->open();
    waitFor([&] { return harness->findByText("评论 (1)") != nullptr; }, "the comment sent");
    EXPECT_EQ(commentField()->text(), "第二句") << "the next comment is not thrown away with the one sent";
}

TEST_F(PostDetailTest, EveryCommentCanBeReachedByScrollingThePage) {
    json comments = json::array();
    for (int i = 1; i <= 15; ++i) comments.push_back(commentJson(i, "评论内容" + std::to_string(i)));
    open(std::make_shared<PostDetailViewController>(samplePost()), comments);
    waitFor([&] { return harness->findByText("评论 (15)") != nullptr; }, "the comments");
    auto* table = harness->find<ui::TableView>();
    ASSERT_TRUE(table);
    // The table is as tall as all 15 rows together, so it has nothing to scroll itself and the
    // page around it does the scrolling.
    EXPECT_EQ(table->frame().height(), 15 * PostDetailViewController::commentRowHeight);
    EXPECT_EQ(table->numberOfRows(0), 15);
    ui::View* last = harness->findByText("评论内容15");
    ASSERT_TRUE(last);
    // The input bar stays at the bottom over the page, so a comment is in sight only when it ends
    // above the bar's top edge, not merely inside the window.
    const double barTop = ScreenHarness::frameInWindow(*inputBar()).minY();
    EXPECT_GT(ScreenHarness::frameInWindow(*last).minY(), barTop) << "below the fold at first";
    ASSERT_TRUE(harness->scrollTo(last));
    EXPECT_LE(ScreenHarness::frameInWindow(*last).maxY(), barTop) << "scrolled into sight above the input bar";
}

// On a phone the input bar rests on the keyboard; a desktop's keyboard takes no room in the
// window, and the bar stays where it is with the comments above it in view.
TEST_F(PostDetailTest, TheInputBarRestsOnTheKeyboard) {
    struct Case {
        const char* name;
        bool keyboardOnScreen;
        double covered;
    };
    const Case cases[] = {{"phone", true, ui::Keyboard::height}, {"desktop", false, 0}};
    // The keyboard object is shared by the whole process. Restoring it in a destructor also covers
    // an ASSERT that leaves the test halfway, which would otherwise pass the desktop setting on to
    // later tests.
    struct Restore {
        ~Restore() { ui::Keyboard::shared().setShowsOnScreen(true); }
    } restore;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::Keyboard::shared().setShowsOnScreen(c.keyboardOnScreen);
        open(std::make_shared<PostDetailViewController>(samplePost()), json::array({commentJson(1, "第一条评论")}));
        ASSERT_TRUE(harness->waitUntilQuiet());
        const double windowHeight = harness->window().bounds().height();
        EXPECT_EQ(ScreenHarness::frameInWindow(*inputBar()).maxY(), windowHeight);
        const ui::View* comment = harness->findByText("第一条评论");
        ASSERT_TRUE(comment);
        const core::Rect commentBefore = ScreenHarness::frameInWindow(*comment);

        harness->tap(buttonWithSymbol("bubble.left"));
        // Half a second lets the keyboard and the bar finish moving, so that the frames below are
        // final ones.
        harness->advance(0.5);
        ASSERT_TRUE(commentField()->isFirstResponder()) << "the comment button focuses the field";
        harness->typeText("看得见我吗");
        const core::Rect bar = ScreenHarness::frameInWindow(*inputBar());
        // The bar's lower edge moves up by exactly the covered height, and by 0 on the desktop,
        // where it stays on the window's bottom edge.
        EXPECT_EQ(bar.maxY(), windowHeight - c.covered);
        EXPECT_EQ(bar.height(), PostDetailViewController::inputBarHeight);
        EXPECT_TRUE(harness->findByText("看得见我吗"));
        if (!c.keyboardOnScreen) {
            EXPECT_EQ(ScreenHarness::frameInWindow(*comment), commentBefore) << "the comments stay in view";
            EXPECT_TRUE(harness->shows("第一条评论"));
        }
        EXPECT_TRUE(harness->snapshot(std::string("post/detail-keyboard-") + c.name + ".png"));

        commentField()->resignFirstResponder();
        harness->advance(0.5);
        EXPECT_EQ(ScreenHarness::frameInWindow(*inputBar()).maxY(), windowHeight);
    }
}

TEST_F(PostDetailTest, SharingHandsTheTitleAndTextToTheShareSheet) {
    struct Case {
        std::optional<std::string> title;
        std::optional<std::string> content;
        std::vector<std::string> items;
    };
    // Two items are handed over in either case; a missing title or text becomes an empty string
    // and is not left out.
    const Case cases[] = {
        {"上分攻略", "三条经验", {"上分攻略", "三条经验"}},
        {std::nullopt, std::nullopt, {"", ""}},
    };
    for (const Case& c : cases) {
        Post post = samplePost();
        post.title = c.title;
        post.content = c.content;
        open(std::make_shared<PostDetailViewController>(post));
        harness->tap(buttonWithSymbol("square.and.arrow.up"));
        harness->advance(1);
        auto* sheet = harness->presented<ui::ActivityViewController>();
        ASSERT_TRUE(sheet);
        std::vector<std::string> items;
        // std::get throws when an item holds another type, so this also checks that both are
        // shared as plain strings.
        for (const auto& item : sheet->activityItems()) items.push_back(std::get<std::string>(item));
        EXPECT_EQ(items, c.items);
        // The sheet is closed so that the next case finds its own and not this one.
        sheet->dismiss(false);
        harness->advance(1);
    }
    // open() cleared the log for the last case, so the one request left is that page's comment
    // list.
    EXPECT_EQ(backend().requestCount(), 1u) << "sharing sends nothing";
}

} // namespace
