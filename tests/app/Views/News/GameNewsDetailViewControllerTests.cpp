/*
 * Drives the news article screen, built for post 31, against a mock back end: its texts and
 * fallbacks, liking, collecting, sharing, comments, pictures and reading again on return. Most
 * tests call open(), which clears the recorded requests, sets the article's reply, shows the
 * screen and waits for the loading view to go. They then stub a reply for the next action, tap,
 * and wait for the request and for its effect on screen. Replies held behind a gate fix the order
 * in which answers arrive. Request counts are totals since the last clearing.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Constants/AppColors.h"
#include "Views/Comment/CommentDetailViewController.h"
#include "Views/Common/LoadingView.h"
#include "Views/News/GameNewsDetailViewController.h"
#include "platform/core/DateFormatter.h"
#include "platform/ui/controllers/ActivityViewController.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "support/PostScreenTest.h"

namespace {

using nlohmann::json;
using posttest::MockReply;
using posttest::PostScreenTest;
using testsupport::ScreenHarness;

// The mock back end matches these with any id in the braces, while a recorded request keeps the
// path as sent, such as /content/posts/31/collect.
constexpr const char* detailPath = "/content/posts/{id}";
constexpr const char* likePath = "/content/posts/{id}/like";
constexpr const char* collectPath = "/content/posts/{id}/collect";

class GameNewsDetailTest : public PostScreenTest {
protected:
    // Clears first, so that the counts a test expects start with this load. The reply must not be
    // a held one, since the wait for the loading view would not end. Without navigation the screen
    // becomes the root itself and has no stack to push onto.
    std::shared_ptr<GameNewsDetailViewController> open(MockReply detail, bool inNavigation = true) {
        backend().clearRequests();
        backend().on("GET", detailPath, std::move(detail));
        auto screen = std::make_shared<GameNewsDetailViewController>(31);
        if (inNavigation) {
            show(screen);
        } else {
            harness->setRoot(screen);
            harness->advance(0.1);
        }
        waitFor([&] { return !harness->find<LoadingView>(); }, "the load to end");
        return screen;
    }
    // Finds a button by the symbol it shows now, so a button whose symbol changes with its state
    // has to be looked up again after each change. Null when none shows it.
    ui::Button* barButton(const std::string& symbol) const {
        auto all =
            harness->findAll<ui::Button>([&](const ui::Button& b) { return ScreenHarness::symbolName(b) == symbol; });
        // The bottom bar's buttons lie below the navigation bar's.
        return all.empty() ? nullptr : all.back();
    }
    // The heart is outlined or filled by state. Trying both lets a caller tap or check the button
    // without knowing whether the article is liked.
    ui::Button* likeButton() const {
        if (auto* button = barButton("heart")) return button;
        return barButton("heart.fill");
    }
    // Reads the items of the share sheet and closes it, so that the next share can present its
    // own. Empty when no sheet is up; every item must be a string, or std::get throws.
    std::vector<std::string> shared() {
        std::vector<std::string> items;
        if (auto* sheet = harness->presented<ui::ActivityViewController>()) {
            for (const auto& item : sheet->activityItems()) items.push_back(std::get<std::string>(item));
            sheet->dismiss(false);
            harness->advance(1);
        }
        return items;
    }
    // The count is the total of posts to the path since the last clearing, not the number for this
    // tap, so callers raise it with each tap. A failed assertion here ends only this helper, not
    // the test that called it.
    void tapAndWait(ui::View* button, const char* path, std::size_t count) {
        ASSERT_TRUE(harness->tap(button));
        waitForRequests("POST", path, count);
    }
};

TEST_F(GameNewsDetailTest, FieldsFallBackWhenTheyAreMissing) {
    // The first of the shown texts must be the headline, because the layout check below measures
    // from it.
    struct Case {
        const char* name;
        json post;
        std::vector<std::string> shown;
        bool tagShown;
    };
    const Case cases[] = {
        {"complete",
         {{"id", 31},
          {"title", "新赛季前瞻"},
          {"content", "版本改动一览"},
          {"author_name", "编辑部小王"},
          {"game_name", "王者荣耀"},
          {"like_count", 5},
          {"comment_count", 2},
          {"share_count", 7},
          {"created_at", "2026-03-01 08:05:00"}},
         {"新赛季前瞻", "版本改动一览", "编辑部小王", "2026-03-01 08:05", "5 点赞", "2 评论", "7 分享"},
         true},
        // Like and comment counts left out are none; a share count left out is not known, not 0.
        {"nothing but the id", {{"id", 31}}, {"游戏资讯", "暂无内容", "编辑", "0 点赞", "0 评论", "-- 分享"}, false},
        {"counts of 0",
         {{"id", 31}, {"like_count", 0}, {"comment_count", 0}, {"share_count", 0}},
         {"游戏资讯", "0 点赞", "0 评论", "0 分享"},
         false},
        {"empty texts",
         {{"id", 31}, {"title", ""}, {"content", ""}, {"author_name", ""}, {"game_name", ""}},
         {"游戏资讯", "暂无内容", "编辑"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(MockReply::envelope(c.post));
        for (const std::string& text : c.shown) EXPECT_TRUE(harness->findByText(text)) << text;
        // The game's tag pads its name with two spaces on either side, so the plain name would not
        // match.
        EXPECT_EQ(harness->findByText("  王者荣耀  ") != nullptr, c.tagShown);
        auto* headline = harness->findByText(c.shown.front());
        // The header picture is told from the other image views by its height of 220.
        auto* header = harness->find<ui::ImageView>([](const ui::ImageView& v) { return v.frame().height() == 220; });
        ASSERT_TRUE(headline && header);
        // The headline starts 46 below the header's lower edge in every case. Were the tag's row
        // to collapse without a game name, the gap would shrink in the cases that have none.
        EXPECT_EQ(ScreenHarness::frameInWindow(*headline).minY() - ScreenHarness::frameInWindow(*header).maxY(), 46)
            << "the tag's row stays, shown or not";
        // The figures show once, in the statistics card; the bar below only acts.
        EXPECT_FALSE(harness->findByText("0")) << "no second row of counts";
        if (&c == &cases[0]) {
            EXPECT_TRUE(harness->snapshot("news/article.png"));
        }
    }
    // The screen still shows the last case of the loop, the one with empty texts.
    EXPECT_TRUE(harness->snapshot("news/article-without-texts.png"));
}

// An article that could not be had is not shown as an empty one with counts of 0: the page says
// it failed, once (no toast over it), and its retry loads it again.
TEST_F(GameNewsDetailTest, ALoadThatFailsSaysSoAndRetries) {
    auto screen = open(MockReply::envelope(nullptr, 404, "帖子不存在"));
    EXPECT_TRUE(harness->toastTexts().empty());
    // These are the fallbacks an article with missing fields would show; none may appear for one
    // that failed to load.
    for (const char* text : {"0 点赞", "0 评论", "0 分享", "-- 点赞", "暂无内容", "编辑"})
        EXPECT_FALSE(harness->findByText(text)) << text;
    EXPECT_TRUE(harness->findByText("资讯加载失败"));
    EXPECT_TRUE(screen->navigationItem().rightBarButtonItems().empty()) << "no collecting of an article not had";
    // Replaces the failing reply before the retry is tapped, since the tap sends the request at
    // once.
    backend().on("GET", detailPath, MockReply::envelope({{"id", 7}, {"title", "新版本上线"}}));
    Toast::hide();
    harness->advance(1);
    ASSERT_TRUE(harness->tap("重试"));
    waitFor([&] { return harness->findByText("新版本上线") != nullptr; }, "the article");
    EXPECT_FALSE(harness->findByText("资讯加载失败"));
    EXPECT_EQ(screen->navigationItem().rightBarButtonItems().size(), 2u) << "sharing and collecting, once it is had";
}

TEST_F(GameNewsDetailTest, LikesCountUpAndNeverBelowZero) {
    // A reply and what the screen shows once it is applied: the heart's symbol and the like count.
    struct Step {
        json reply;
        const char* symbol;
        const char* count;
    };
    struct Case {
        const char* name;
        int startCount;
        std::vector<Step> steps;
    };
    // A reply that names the state sets it, and one without it flips the current state. The count
    // moves only when the state changes: from 5, liked gives 6, liked again stays 6, unliked gives
    // 5, unliked again stays 5. At 0, an unliked reply to an article not liked leaves 0, and the
    // flip after it gives 1.
    const Case cases[] = {
        {"liked from 5", 5, {{{{"liked", true}}, "heart.fill", "6"}, {json::object(), "heart", "5"}}},
        {"a reply repeating the state counts once",
         5,
         {{{{"liked", true}}, "heart.fill", "6"},
          {{{"liked", true}}, "heart.fill", "6"},
          {{{"liked", false}}, "heart", "5"},
          {{{"liked", false}}, "heart", "5"}}},
        {"unliked at 0 stays 0", 0, {{{{"liked", false}}, "heart", "0"}, {json::object(), "heart.fill", "1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(MockReply::envelope({{"id", 31}, {"like_count", c.startCount}}));
        std::vector<MockReply> replies;
        for (const Step& s : c.steps) replies.push_back(MockReply::envelope(s.reply));
        // The replies are used in order, one for each tap.
        backend().on("POST", likePath, replies);
        // Starts at 0 for each case because open() has cleared the requests.
        std::size_t sent = 0;
        for (const Step& s : c.steps) {
            tapAndWait(likeButton(), likePath, ++sent);
            waitFor([&] { return ScreenHarness::symbolName(*likeButton()) == s.symbol; }, s.symbol);
            EXPECT_TRUE(harness->findByText(std::string(s.count) + " 点赞"));
            EXPECT_EQ(likeButton()->tintColor(), AppColors::danger());
        }
        EXPECT_TRUE(harness->toastTexts().empty()) << "likes show no toast";
    }

    // The loop's last case left the article liked with a count of 1, so the unlike held here
    // brings it to 0 once it is let go.
    auto liked = std::make_shared<testsupport::MockGate>();
    backend().on("POST", likePath, MockReply::envelope({{"liked", false}}).heldUntil(liked));
    // From here the count covers only the taps below.
    backend().clearRequests();
    harness->tap(likeButton());
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    // Tapped while the first reply is held. The count stays at one both now and after the gate
    // opens, so this tap is dropped and not sent later.
    harness->tap(likeButton());
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(backend().requests("POST", likePath).size(), 1u);
    liked->open();
    waitFor([&] { return harness->findByText("0 点赞") != nullptr; }, "the unlike");
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(backend().requests("POST", likePath).size(), 1u) << "a second tap waits for the first reply";

    backend().on("POST", likePath, MockReply::envelope(nullptr, 500, "x"));
    // The second post since the clearing, after the unlike.
    tapAndWait(likeButton(), likePath, 2);
    waitFor([&] { return toastShows("操作失败"); }, "the failure");
    EXPECT_TRUE(harness->findByText("0 点赞")) << "a failure changes nothing";
    // The unlike had left an outlined heart and a count of 0, and the failed post must keep both.
    EXPECT_EQ(ScreenHarness::symbolName(*likeButton()), "heart");
}

TEST_F(GameNewsDetailTest, TheBookmarkTogglesWithItsReplies) {
    open(MockReply::envelope({{"id", 31}, {"title", "标题"}}));
    // One reply for each step: the first names no state and so flips the bookmark to collected,
    // the second says it is not collected, and the third fails.
    backend().on("POST", collectPath,
                 std::vector<MockReply>{MockReply::envelope(json::object()),
                                        MockReply::envelope({{"collected", false}}),
                                        MockReply::envelope(nullptr, 500, "x")});
    auto* screen = navigation->topViewController();
    // Reads the item afresh at each call, so the checks see the symbol and tint of the moment.
    // Collecting is the second item, sharing the first.
    auto bookmarkItem = [&] { return screen->navigationItem().rightBarButtonItems().at(1); };
    EXPECT_EQ(screen->navigationItem().rightBarButtonItems().at(0)->image()->symbolName(), "square.and.arrow.up")
        << "share is the outer item";

    struct Step {
        const char* toast;
        const char* symbol;
        ui::Color tint;
    };
    // The last step expects the same symbol and tint as the one before it, since a failed post
    // leaves the bookmark alone.
    const Step steps[] = {
        {"已收藏", "bookmark.fill", AppColors::accentGold()},
        {"已取消收藏", "bookmark", AppColors::textPrimary()},
        {"操作失败", "bookmark", AppColors::textPrimary()},
    };
    std::size_t sent = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.toast);
        // Takes the earlier step's toast away, so that the one waited for belongs to this tap.
        Toast::hide();
        harness->advance(1);
        tapAndWait(barButton(bookmarkItem()->image()->symbolName()), collectPath, ++sent);
        waitFor([&] { return toastShows(s.toast); }, s.toast);
        EXPECT_EQ(bookmarkItem()->image()->symbolName(), s.symbol);
        EXPECT_EQ(bookmarkItem()->tintColor(), s.tint);
    }
    EXPECT_EQ(backend().requests("POST", collectPath).at(0).path, "/content/posts/31/collect");
}

TEST_F(GameNewsDetailTest, SharingSharesTheHeadline) {
    struct Case {
        const char* name;
        MockReply reply;
        std::string shared;
    };
    // The last case's reply comes only after its shares.
    auto late = std::make_shared<testsupport::MockGate>();
    // Without a title in the reply, or without any reply yet, the screen's default headline is
    // shared.
    const Case cases[] = {
        {"a title", MockReply::envelope({{"id", 31}, {"title", "新赛季前瞻"}}), "新赛季前瞻"},
        {"no title", MockReply::envelope({{"id", 31}}), "游戏资讯"},
        {"an empty title", MockReply::envelope({{"id", 31}, {"title", ""}}), ""},
        {"before the post has come", MockReply::envelope({{"id", 31}, {"title", "标题"}}).heldUntil(late), "游戏资讯"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the reply directly and not through open(), whose wait for the loading view to go
        // would fail on the held reply of the last case.
        backend().on("GET", detailPath, c.reply);
        show(std::make_shared<GameNewsDetailViewController>(31));
        const bool loaded = std::string(c.name) != "before the post has come";
        if (loaded) waitFor([&] { return !harness->find<LoadingView>(); }, "the load to end");
        // Both share controls give the same sheet.
        for (ui::Button* share : harness->findAll<ui::Button>(
                 [](const ui::Button& b) { return ScreenHarness::symbolName(b) == "square.and.arrow.up"; })) {
            // Sends the action to the button itself, as both share buttons carry the same symbol
            // and each has to be tried. Reading the items with shared() also closes the sheet
            // before the next button's turn.
            share->sendActions(ui::ControlEvent::TouchUpInside);
            harness->advance(1);
            EXPECT_EQ(shared(), (std::vector<std::string>{c.shared}));
        }
    }
    // The reply is still held after the shares, which proves that they were made without the
    // article. It is let go afterwards so that the test ends with nothing under way.
    EXPECT_TRUE(backend().waitForHeldReplies(1)) << "the last post was still on its way";
    late->open();
    ASSERT_TRUE(harness->waitUntilQuiet());
}

TEST_F(GameNewsDetailTest, TheCommentButtonOpensTheCommentList) {
    // The comment list loads as soon as it opens, so its reply is set before the tap.
    backend().on("GET", "/content/comments/{id}/comments", MockReply::envelope(json::array()));
    open(MockReply::envelope({{"id", 31}}));
    ASSERT_TRUE(harness->tap(barButton("bubble.left")));
    harness->advance(1);
    auto stack = harness->navigationStack();
    // The article with the comment list on top of it.
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_TRUE(dynamic_cast<CommentDetailViewController*>(stack.back()));
    waitForRequests("GET", "/content/comments/{id}/comments", 1);
    EXPECT_EQ(backend().requests("GET", "/content/comments/{id}/comments").at(0).path, "/content/comments/31/comments");

    // Outside a navigation stack the button does nothing.
    open(MockReply::envelope({{"id", 31}}), false);
    // The tap itself still lands; what must not happen is a change of the screen on top.
    ASSERT_TRUE(harness->tap(barButton("bubble.left")));
    harness->advance(1);
    EXPECT_TRUE(dynamic_cast<GameNewsDetailViewController*>(harness->topViewController()));
}

TEST_F(GameNewsDetailTest, PicturesComeFromWebAddressesOnly) {
    // A real picture of 8 by 8 points for the cover. The avatar's address answers with plain words
    // under an image type, so it loads but cannot be decoded.
    const std::vector<std::uint8_t> png = ui::Image::fromColor(ui::Color(1, 0, 0, 1), {8, 8})->pngData();
    backend().onRoot("GET", "/pictures/cover.png",
                     MockReply::text(std::string(png.begin(), png.end()), 200, "image/png"));
    backend().onRoot("GET", "/pictures/avatar.png", MockReply::text("not a picture", 200, "image/png"));
    const std::string origin = backend().origin();
    open(MockReply::envelope({{"id", 31},
                              {"cover_image", origin + "/pictures/cover.png"},
                              {"author_avatar", origin + "/pictures/avatar.png"}}));
    auto* header = harness->find<ui::ImageView>([](const ui::ImageView& v) { return v.frame().height() == 220; });
    ASSERT_TRUE(header);
    waitFor([&] { return header->image() != nullptr; }, "the cover");
    EXPECT_FALSE(harness->find<ui::ImageView>([](const ui::ImageView& v) {
        return ScreenHarness::symbolName(v) == "doc.richtext";
    })) << "the placeholder goes";
    // The article, the cover and the avatar. Waiting for all three makes sure the avatar was asked
    // for before its placeholder is checked.
    waitFor([&] { return backend().requests().size() == 3; }, "both pictures asked for");
    settle();
    EXPECT_FALSE(harness->find<ui::ImageView>([](const ui::ImageView& v) {
        return ScreenHarness::symbolName(v) == "person.fill";
    })) << "an address that brings no picture leaves the avatar empty";

    // Three addresses with other schemes and a text that is no address. None may lead to a
    // request, and both placeholders stay, unlike the avatar above, whose placeholder went
    // although no picture came.
    for (const char* link : {"file:///etc/passwd", "ftp://127.0.0.1/cover.png", "javascript:alert(1)", "not a url"}) {
        SCOPED_TRACE(link);
        open(MockReply::envelope({{"id", 31}, {"cover_image", link}, {"author_avatar", link}}));
        settle();
        EXPECT_EQ(backend().requests().size(), 1u) << "only the post itself";
        EXPECT_TRUE(harness->find<ui::ImageView>(
            [](const ui::ImageView& v) { return ScreenHarness::symbolName(v) == "doc.richtext"; }));
        EXPECT_TRUE(harness->find<ui::ImageView>(
            [](const ui::ImageView& v) { return ScreenHarness::symbolName(v) == "person.fill"; }));
    }
}

} // namespace

// Back from the comments the article is read again, quietly; a like answered while that read is
// out keeps its count: the read made before it is dropped, and a fresh one brings the rest.
TEST_F(GameNewsDetailTest, ShownAgainItReadsAgainAndALikeOutranksTheReadBeforeIt) {
    backend().on("GET", "/content/comments/{id}/comments", MockReply::envelope(json::array()));
    // Starts with one comment; both later replies say two, so the comment count shows whether a
    // later read has been applied.
    open(MockReply::envelope({{"id", 31}, {"like_count", 5}, {"comment_count", 1}}));
    auto held = std::make_shared<testsupport::MockGate>();
    // Used in order: the held one answers the read made on return and still has 5 likes, the other
    // answers the read made after the like and has 6.
    backend().on("GET", detailPath,
                 std::vector<MockReply>{
                     MockReply::envelope({{"id", 31}, {"like_count", 5}, {"comment_count", 2}}).heldUntil(held),
                     MockReply::envelope({{"id", 31}, {"like_count", 6}, {"comment_count", 2}})});
    ASSERT_TRUE(harness->tap(barButton("bubble.left")));
    harness->advance(1);
    ASSERT_EQ(harness->navigationStack().size(), 2u);
    // Uncovers the article, which sets off the second read.
    navigation->popViewController(false);
    harness->advance(1);
    ASSERT_TRUE(backend().waitForHeldReplies(1)) << "shown again, the article is read again";
    EXPECT_FALSE(harness->find<LoadingView>()) << "quietly";

    backend().on("POST", likePath, MockReply::envelope({{"liked", true}}));
    tapAndWait(likeButton(), likePath, 1);
    // With the second read still held, two comments can only come from the third.
    waitFor([&] { return harness->findByText("2 评论") != nullptr; }, "the read after the like");
    EXPECT_TRUE(harness->findByText("6 点赞"));
    // This late reply says 5 likes, so the count would drop from 6 if it were applied.
    held->open();
    ASSERT_TRUE(harness->waitUntilQuiet());
    harness->advance(0.5);
    EXPECT_TRUE(harness->findByText("6 点赞")) << "the read before the like does not take its count back";
    // Neither later reply names a like state, and the filled heart must outlast both.
    EXPECT_EQ(ScreenHarness::symbolName(*likeButton()), "heart.fill");
    // The first load, the read on return and the one after the like. The dropped reply sets off no
    // further read.
    EXPECT_EQ(backend().requests("GET", detailPath).size(), 3u);
}
