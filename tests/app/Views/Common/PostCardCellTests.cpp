/*
 * Checks what a post card shows for a given post, and where its cover and buttons stand. Each case
 * starts from one complete sample post, changes a few fields, configures a cell with it and reads
 * the result back from the laid-out views. The text cases run through a single cell, already on
 * screen, so anything left from the previous post would show up in the next comparison. The cover
 * cases build a new cell each time and compare frames in window coordinates.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Models/PostModels.h"
#include "Views/Common/PostCardCell.h"
#include "platform/core/Date.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "support/FeedScreenTest.h"

namespace {

using testsupport::ScreenHarness;

class PostCardCellTest : public testsupport::FeedScreenTest {
protected:
    // Configures the cell before it goes on screen, so its first layout already has the post's
    // content.
    std::shared_ptr<PostCardCell> show(const Post& post) {
        auto cell = std::make_shared<PostCardCell>(ui::TableViewCellStyle::Default, PostCardCell::reuseIdentifier);
        cell->configure(post);
        showCell(cell);
        return cell;
    }
    // Leaves the date, counts and pictures unset, which is why the unchanged post is expected to
    // give an empty time text and " 0" for likes and comments.
    static Post basePost() {
        Post post;
        post.id = 1;
        post.title = "标题";
        post.content = "正文";
        UserItem user;
        user.nickname = "小明";
        user.username = "xiaoming";
        post.user = user;
        return post;
    }
    // Gives the first image view whose symbol is "photo", or null when the card has no cover.
    ui::ImageView* cover() const {
        return harness->find<ui::ImageView>(
            [](const ui::ImageView& v) { return ScreenHarness::symbolName(v) == "photo"; });
    }
};

TEST_F(PostCardCellTest, TheAuthorTimeAndCountsFallBack) {
    // Taken once, so that the ages below are offsets from the same moment.
    const core::Date now = core::Date::now();
    struct Case {
        const char* name;
        std::function<void(Post&)> change;
        std::vector<std::string> texts;
    };
    // The texts are compared in order: author, time, title, content, likes, comments, share. Ages
    // round down to whole units: 90 minutes reads as 1 hour, and 3 days plus 60 seconds as 3 days.
    const Case cases[] = {
        {"nickname", [](Post&) {}, {"小明", "", "标题", "正文", " 0", " 0", " 分享"}},
        {"user name without nickname",
         [](Post& p) { p.user->nickname.reset(); },
         {"xiaoming", "", "标题", "正文", " 0", " 0", " 分享"}},
        {"an empty nickname stays empty",
         [](Post& p) { p.user->nickname = ""; },
         {"", "", "标题", "正文", " 0", " 0", " 分享"}},
        {"no user", [](Post& p) { p.user.reset(); }, {"用户", "", "标题", "正文", " 0", " 0", " 分享"}},
        {"a user without names",
         [](Post& p) { p.user = UserItem(); },
         {"用户", "", "标题", "正文", " 0", " 0", " 分享"}},
        {"no texts",
         [](Post& p) {
             p.title.reset();
             p.content.reset();
         },
         {"小明", "", "", "", " 0", " 0", " 分享"}},
        {"plain counts",
         [](Post& p) {
             p.likeCount = 10000;
             // Large counts are written out in full, with no shortening at 10000.
             p.commentCount = 12345;
             // The share button keeps its plain label, so the 7 appears nowhere in the expected
             // texts.
             p.shareCount = 7;
         },
         {"小明", "", "标题", "正文", " 10000", " 12345", " 分享"}},
        {"seconds ago",
         [now](Post& p) { p.createdAt = now.addingTimeInterval(-5); },
         {"小明", "刚刚", "标题", "正文", " 0", " 0", " 分享"}},
        {"90 minutes ago",
         [now](Post& p) { p.createdAt = now.addingTimeInterval(-90 * 60); },
         {"小明", "1小时前", "标题", "正文", " 0", " 0", " 分享"}},
        {"3 days ago",
         [now](Post& p) { p.createdAt = now.addingTimeInterval(-3 * 86400 - 60); },
         {"小明", "3天前", "标题", "正文", " 0", " 0", " 分享"}},
        {"in the future",
         [now](Post& p) { p.createdAt = now.addingTimeInterval(3600); },
         {"小明", "刚刚", "标题", "正文", " 0", " 0", " 分享"}},
    };
    auto cell = std::make_shared<PostCardCell>(ui::TableViewCellStyle::Default, PostCardCell::reuseIdentifier);
    showCell(cell);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh post for each case, so that one case's change does not carry over into the next.
        Post post = basePost();
        c.change(post);
        cell->configure(post);
        harness->layout();
        EXPECT_EQ(textsIn(*cell), c.texts) << "a reused card keeps nothing of the post before";
    }
}

TEST_F(PostCardCellTest, TheCoverStandsAboveTheButtonsInsideTheCard) {
    struct Case {
        std::optional<std::vector<std::string>> images;
        bool cover;
    };
    // Only the number of entries decides: a missing or empty list gives no cover, while one empty
    // address still gives one, and five addresses give one as well.
    const Case cases[] = {
        {std::nullopt, false},
        {std::vector<std::string>{}, false},
        {std::vector<std::string>{""}, true},
        {std::vector<std::string>(5, "http://127.0.0.1/a.png"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.images ? c.images->size() : -1);
        Post post = basePost();
        post.images = c.images;
        auto cell = show(post);
        EXPECT_EQ(cover() != nullptr, c.cover);
        EXPECT_EQ(
            harness
                ->findAll<ui::ImageView>([](const ui::ImageView& v) { return ScreenHarness::symbolName(v) == "photo"; })
                .size(),
            c.cover ? 1u : 0u)
            << "one cover, whatever the number of pictures";
        auto* like = buttonWithSymbol("heart");
        ASSERT_TRUE(like);
        const core::Rect likeFrame = ScreenHarness::frameInWindow(*like);
        // The button's parent is the row and the row's parent is the card, so a change in that
        // nesting breaks this lookup.
        const core::Rect card = ScreenHarness::frameInWindow(*like->superview()->superview());
        EXPECT_EQ(likeFrame.maxY() + 16, card.maxY()) << "the row ends 16 above the card's bottom";
        // Sets a window coordinate against a height, which measures the gap only while the cell's
        // top is at window y 0.
        EXPECT_EQ(card.maxY() + 8, cell->frame().height()) << "the card ends 8 above the cell's";
        if (c.cover) {
            const core::Rect coverFrame = ScreenHarness::frameInWindow(*cover());
            EXPECT_EQ(coverFrame.size, (core::Size{100, 75}));
            EXPECT_EQ(coverFrame.maxY() + 16, likeFrame.minY()) << "the buttons stand below the cover";
        }
    }
}

} // namespace
