/*
 * Configures the community cells from hand-built models and checks the texts, symbols and frames
 * that come out. Each test passes its cases through a single cell, so it also proves that
 * configure clears what the previous model left behind. Taps go through the harness and reach the
 * test by the cell's callbacks, which may be unset. Layout has to run after configure before
 * frames are measured.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Models/PostModels.h"
#include "Models/TeamUpModels.h"
#include "Views/Common/CornerBadge.h"
#include "Views/Community/CommunityPostCell.h"
#include "Views/Community/CommunityTeamPostCell.h"
#include "Views/Community/TopicItemCell.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/layout/StackView.h"
#include "support/FeedScreenTest.h"

namespace {

using CommunityScreen::CommunityPostCell;
using CommunityScreen::CommunityTeamPostCell;
using CommunityScreen::TopicItemCell;
using testsupport::ScreenHarness;

class CommunityCellsTest : public testsupport::FeedScreenTest {
protected:
    // Picks out picture slots by the symbol they currently show, which keeps other image views on
    // the screen out of the count.
    std::vector<ui::ImageView*> picturePlaceholders() const {
        return harness->findAll<ui::ImageView>(
            [](const ui::ImageView& v) { return ScreenHarness::symbolName(v) == "photo"; });
    }
};

TEST_F(CommunityCellsTest, ThePostCardShowsABadgeForTheFiveColoursOnly) {
    struct Case {
        // The inner level is the user's own optional type, so a user without a type and a post
        // without a user remain separate cases.
        std::optional<std::optional<std::string>> authType; // outer none: no user at all
        bool badge;
        const char* name;
    };
    const Case cases[] = {
        {std::optional<std::string>("yellow"), true, "小明"},
        {std::optional<std::string>("gold"), true, "小明"},
        {std::optional<std::string>("purple"), true, "小明"},
        {std::optional<std::string>("red"), true, "小明"},
        {std::optional<std::string>("blue"), true, "小明"},
        {std::optional<std::string>("Yellow"), false, "小明"},
        {std::optional<std::string>("green"), false, "小明"},
        {std::optional<std::string>(" gold"), false, "小明"},
        {std::optional<std::string>(""), false, "小明"},
        {std::optional<std::string>(), false, "小明"},
        {std::nullopt, false, "用户"},
    };
    auto cell =
        std::make_shared<CommunityPostCell>(ui::TableViewCellStyle::Default, CommunityPostCell::reuseIdentifier);
    // The cell is shown once and then only reconfigured, so the badge of the blue row has to
    // disappear for the rows after it.
    showCell(cell);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.authType && *c.authType ? **c.authType : "none");
        Post post;
        post.id = 1;
        if (c.authType) {
            UserItem user;
            user.nickname = "小明";
            user.authType = *c.authType;
            post.user = user;
        }
        cell->configure(post);
        harness->layout();
        EXPECT_EQ(harness->findByText("官方") != nullptr, c.badge);
        EXPECT_TRUE(harness->findByText(c.name));
    }
}

TEST_F(CommunityCellsTest, ThePostCardShowsUpToThreePicturesInAnEvenRow) {
    struct Case {
        std::optional<std::vector<std::string>> images;
        std::size_t placeholders;
    };
    // Five pictures are cut to three, and empty addresses still take up a slot. An empty list and
    // no list at all both give no row.
    const Case cases[] = {
        {std::vector<std::string>(5, "http://127.0.0.1/a.png"), 3},
        {std::vector<std::string>{"http://127.0.0.1/a.png"}, 1},
        {std::vector<std::string>(2, ""), 2},
        {std::vector<std::string>{}, 0},
        {std::nullopt, 0},
    };
    // Negative until the first case has been measured. That case must have pictures, because the
    // later heights are compared with it.
    double cellHeight = -1;
    auto cell =
        std::make_shared<CommunityPostCell>(ui::TableViewCellStyle::Default, CommunityPostCell::reuseIdentifier);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placeholders);
        Post post;
        post.id = 1;
        post.title = "标题";
        post.images = c.images;
        cell->configure(post);
        showCell(cell);
        const auto placeholders = picturePlaceholders();
        ASSERT_EQ(placeholders.size(), c.placeholders) << "a reused card rebuilds its row";
        // The screen width less 24 and 16 points on either side leaves 310.
        const double rowWidth = 390 - 2 * 24 - 2 * 16;
        for (ui::ImageView* placeholder : placeholders) {
            EXPECT_EQ(placeholder->frame().height(), 80);
            // Gaps of 8 points separate the slots: three get (310 - 16) / 3 = 98 each, two get 151
            // and one gets all 310. With no slots the loop body never runs, so the unsigned
            // subtraction and the division by zero do not arise.
            EXPECT_NEAR(placeholder->frame().width(), (rowWidth - 8.0 * (c.placeholders - 1)) / c.placeholders, 0.5);
        }
        if (cellHeight < 0) cellHeight = cell->frame().height();
        if (c.placeholders > 0) EXPECT_EQ(cell->frame().height(), cellHeight) << "the row is 80 points high";
        else EXPECT_EQ(cell->frame().height(), cellHeight - 80) << "without pictures the row folds away";
    }
}

TEST_F(CommunityCellsTest, ThePostCardCountsAndReportsOnlyLikes) {
    auto cell =
        std::make_shared<CommunityPostCell>(ui::TableViewCellStyle::Default, CommunityPostCell::reuseIdentifier);
    Post post;
    post.id = 1;
    post.likeCount = 10000;
    post.commentCount = 0;
    cell->configure(post);
    showCell(cell);
    EXPECT_TRUE(harness->findByText(" 10000"));
    EXPECT_TRUE(harness->findByText(" 0"));
    // An unset share count shows the word for sharing, unlike the comment count of 0 above, which
    // is shown as a number.
    EXPECT_TRUE(harness->findByText(" 分享")) << "no share count";
    // The cell has to test onLike before calling it, since calling an empty std::function throws.
    EXPECT_TRUE(harness->tap(buttonWithSymbol("heart"))) << "without a callback a tap does nothing";

    int likes = 0;
    cell->onLike = [&] { ++likes; };
    post.shareCount = 3;
    cell->configure(post);
    harness->layout();
    EXPECT_TRUE(harness->findByText(" 3"));
    ASSERT_TRUE(harness->tap(buttonWithSymbol("heart")));
    ASSERT_TRUE(harness->tap(buttonWithSymbol("bubble.left")));
    ASSERT_TRUE(harness->tap(buttonWithSymbol("square.and.arrow.up")));
    EXPECT_EQ(likes, 1) << "comment and share do nothing";
    // The like count comes only from the model, so whoever handles onLike must configure the cell
    // again to show a new number. It is also written out in full, without shortening 10000.
    EXPECT_TRUE(harness->findByText(" 10000")) << "the cell changes nothing itself";
}

TEST_F(CommunityCellsTest, TheTeamUpCardCountsMembers) {
    struct Case {
        std::optional<std::string> userName;
        std::optional<std::string> gameName;
        int64_t current;
        int64_t maximum;
        std::vector<std::string> texts;
    };
    // The texts are listed in the order in which textsIn returns them. The game name has two
    // spaces on each side, so a missing name leaves four spaces. Six members of five are shown as
    // they are, not clamped.
    const Case cases[] = {
        {"阿杰", "原神", 3, 5, {"阿杰", "  原神  ", "组队上分", "来两个", "成员：3/5", "加入"}},
        {std::nullopt, std::nullopt, 6, 5, {"用户", "    ", "组队上分", "来两个", "成员：6/5", "加入"}},
    };
    auto cell = std::make_shared<CommunityTeamPostCell>(ui::TableViewCellStyle::Default,
                                                        CommunityTeamPostCell::reuseIdentifier);
    int joins = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texts.back());
        TeamPostItem post;
        post.userName = c.userName;
        post.gameName = c.gameName;
        post.title = "组队上分";
        post.content = "来两个";
        post.currentMembers = c.current;
        post.maxMembers = c.maximum;
        cell->configure(post);
        showCell(cell);
        EXPECT_EQ(textsIn(*cell), c.texts);
        // Looks the pill up by its text and requires a minimum width, which matters for the row
        // where it holds only spaces.
        EXPECT_GE(ScreenHarness::frameInWindow(*harness->findByText(c.texts[1])).size.width, 50) << "the game pill";
        ASSERT_TRUE(harness->tap("加入"));
        harness->advance(0.3); // the button springs back before it takes the next touch
        // Set after the tap on purpose: the first round runs without a callback, and the second
        // tap calls the one installed here. This also shows that configure leaves onJoin in place.
        cell->onJoin = [&] { ++joins; };
    }
    EXPECT_EQ(joins, 1) << "the first tap had no callback to call";
}

// A count the topic came without is not known, and does not read as none.
TEST_F(CommunityCellsTest, TopicTilesCountPosts) {
    struct Case {
        std::optional<int64_t> postCount;
        const char* shown;
    };
    // The unknown count comes last, so a number left over from the tile's earlier topics would be
    // noticed. Counts have no digit grouping: 1234 stays 1234.
    const Case cases[] = {{1234, "1234篇"}, {0, "0篇"}, {std::nullopt, "--篇"}};
    auto tile = std::make_shared<TopicItemCell>(ui::Rect{{0, 0}, {90, 85}});
    harness->show(tile);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        TopicItem topic;
        topic.id = 1;
        topic.name = "王者荣耀";
        topic.postCount = c.postCount;
        tile->configure(topic);
        harness->layout();
        EXPECT_TRUE(harness->findByText("王者荣耀"));
        EXPECT_TRUE(harness->findByText(c.shown));
    }
}

} // namespace
