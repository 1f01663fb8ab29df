/*
 * Tests the game detail page against a mock back end: its loading overlay, its contents, its
 * folded sections, its failure state and its repeated reads. A test registers replies, `push` puts
 * the page above a plain screen, and `waitForLoad` waits until a request has been made and the
 * overlay is gone. Gates hold a reply back so that the state before it can be seen, or so that
 * replies arrive in a chosen order. The back end counts requests over the whole test, so loops
 * that open the page again clear that count between rounds.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Navigation/Screens/People.h"
#include "Views/Common/LoadingView.h"
#include "Views/Profile/GameRatingCell.h"
#include "Views/Profile/GameScreenshotCell.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/TableView.h"
#include "support/PostScreenTest.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;

// Builds the game the back end sends. A null category or null screenshots leaves the key out of
// the reply altogether, which is a different case from an empty array; pass `json::array()` for
// that. The id is 7 to match the path and the default of `push`.
json game(double rating, int ratingCount, int downloads, json category = "角色扮演", json screenshots = nullptr) {
    json reply = {{"id", 7},          {"name", "星际远征"},          {"description", "在群星之间建立你的舰队。"},
                  {"rating", rating}, {"rating_count", ratingCount}, {"download_count", downloads}};
    if (!category.is_null()) reply["category"] = std::move(category);
    if (!screenshots.is_null()) reply["screenshots"] = std::move(screenshots);
    return reply;
}

// The game page pushed above a plain first screen, as search and the collections push it.
class GameDetailTest : public posttest::PostScreenTest {
protected:
    // The plain screen underneath gives the tests something to pop back to, so the page can be
    // closed or covered and shown again.
    void push(int64_t gameId = 7) {
        show(std::make_shared<ui::ViewController>());
        navigation->pushViewController(Screens::makeGameDetail(gameId), false);
        harness->advance(0.1);
    }
    void open(MockReply reply) {
        // The reply has to be registered before the push, as the page asks for its game once it is
        // shown.
        backend().on("GET", "/game/7", std::move(reply));
        push();
        waitForLoad();
    }
    void waitForLoad() {
        // The request count comes first because before the page has asked there may be no overlay
        // either, and the wait would end too early. Requests to any path count, so earlier ones
        // must be cleared before a second `open` in the same test.
        waitFor([&] { return backend().requestCount() >= 1 && !harness->find<LoadingView>(); }, "the game");
        settle();
        harness->advance(0.1);
    }
    // Returns the text itself, so a failed comparison prints what was shown; "none" stands for no
    // matching label.
    std::string labelText(const std::function<bool(const std::string&)>& wanted) const {
        ui::Label* label = harness->find<ui::Label>([&](const ui::Label& l) { return wanted(l.text()); });
        return label ? label->text() : "none";
    }
    // Dereferences the search result, so the page must be on top and have its strip when this is
    // called. The same holds for `ratings`.
    ui::CollectionView& strip() const { return *harness->find<ui::CollectionView>(); }
    ui::TableView& ratings() const { return *harness->find<ui::TableView>(); }
    // A picture the mock back end serves on loopback at /pictures/<name>.
    std::string picture(const std::string& name, ui::Color colour = ui::Color(0.2, 0.5, 0.9, 1)) {
        // A real PNG is encoded, so the page decodes it as it would any picture. Its 32 by 18
        // pixels are enough, since the tests ask only whether an image arrived.
        const std::vector<std::uint8_t> png = ui::Image::fromColor(colour, {32, 18})->pngData();
        backend().onRoot("GET", "/pictures/" + name,
                         MockReply::text(std::string(png.begin(), png.end()), 200, "image/png"));
        return backend().origin() + "/pictures/" + name;
    }
    // The user id is made from the rating's id, so rating 1 belongs to user 101 and two ratings do
    // not share an author.
    json rating(int64_t id, const std::string& user, int stars, const std::string& comment, const std::string& avatar) {
        return {{"id", id},     {"user_id", 100 + id}, {"user_name", user},  {"user_avatar", avatar},
                {"game_id", 7}, {"rating", stars},     {"comment", comment}, {"created_at", "2026-12-01 20:00:00"}};
    }
    // The cover is told from the other pictures by its width: at least 390, where a screenshot
    // tile is 280. It is found only after layout has given it that width.
    ui::ImageView* cover() const {
        return harness->find<ui::ImageView>([](const ui::ImageView& v) { return v.frame().width() >= 390; });
    }
    // The name, the stars and the comment of every rating row.
    std::vector<std::vector<std::string>> rowsOf(ui::TableView& table) const {
        std::vector<std::vector<std::string>> rows;
        for (int row = 0; row < table.numberOfRows(0); ++row) {
            // The table may have no cell for a row; the row then gives an empty list, which fails
            // the comparison instead of crashing.
            auto cell = table.cellForRowAt({0, row});
            std::vector<std::string> texts;
            // Takes the first three labels in the order the harness finds them, which must be
            // name, stars and comment. Later labels in the row, such as a date, are ignored.
            for (ui::Label* label :
                 harness->findAll<ui::Label>([&](const ui::Label& l) { return cell && l.isDescendant(cell.get()); }))
                if (texts.size() < 3) texts.push_back(label->text());
            rows.push_back(texts);
        }
        return rows;
    }
    // Stricter than `findByText`: a folded section may keep its views in the tree, so the text
    // must also be visible.
    bool shows(const char* text) const {
        ui::View* found = harness->findByText(text);
        return found && ScreenHarness::isVisible(*found);
    }
};

TEST_F(GameDetailTest, TheOverlayThenThePageFromTheReply) {
    // Holds the game's reply until the overlay and the still empty page have been checked.
    auto answered = std::make_shared<testsupport::MockGate>();
    const json screenshots =
        json::array({picture("1.png"), picture("2.png", ui::Color(0.9, 0.3, 0.2, 1)), picture("3.png")});
    backend().on("GET", "/game/7",
                 MockReply(MockReply::envelope(game(4.5, 128, 560, "角色扮演", screenshots))).heldUntil(answered));
    backend().on("GET", "/game/7/ratings",
                 MockReply::envelope(json::array({rating(1, "星河", 5, "百玩不厌，和朋友开黑很开心", picture("a.png")),
                                                  rating(2, "夜行者", 4, "匹配机制还可以再优化", picture("b.png"))})));
    push();
    ASSERT_TRUE(backend().waitForRequests(1));
    EXPECT_TRUE(harness->find<LoadingView>());
    EXPECT_EQ(navigation->topViewController()->title(), "游戏详情");
    // These texts are there before any reply, so they belong to the page itself and not to the
    // game.
    for (const char* text : {"游戏截图", "用户评价", "立即下载"}) EXPECT_TRUE(harness->findByText(text)) << text;
    EXPECT_EQ(strip().numberOfItems(0), 0);

    answered->open();
    waitForLoad();
    for (const char* text : {"星际远征", "  角色扮演  ", "★ 4.5 (128人评价)", "560 次下载", "在群星之间建立你的舰队。"})
        EXPECT_TRUE(harness->findByText(text)) << text;
    ASSERT_EQ(strip().numberOfItems(0), 3);
    auto cells = harness->findAll<GameDetail::GameScreenshotCell>();
    ASSERT_GE(cells.size(), 1u);
    // The harness does not promise cells in screen order, so the leftmost one is searched for
    // before its position is checked.
    core::Rect first = ScreenHarness::frameInWindow(*cells[0]);
    for (GameDetail::GameScreenshotCell* cell : cells)
        if (ScreenHarness::frameInWindow(*cell).minX() < first.minX()) first = ScreenHarness::frameInWindow(*cell);
    EXPECT_DOUBLE_EQ(first.width(), 280);
    EXPECT_DOUBLE_EQ(first.height(), 160);
    EXPECT_DOUBLE_EQ(first.minX(), 16) << "16 before the first screenshot";

    // The pictures come from the addresses the game gives, the first screenshot as the cover.
    ASSERT_TRUE(harness->waitUntil([&] {
        // Pictures arrive one by one after the reply. Layout is run on every poll so that what has
        // arrived gets its cells and frames, and the wait ends once each screenshot cell has an
        // image, the cover has one and both ratings are in.
        harness->layout();
        for (GameDetail::GameScreenshotCell* cell : harness->findAll<GameDetail::GameScreenshotCell>())
            if (!harness->find<ui::ImageView>(
                    [&](const ui::ImageView& v) { return v.isDescendant(cell) && v.image(); }))
                return false;
        return cover() && cover()->image() && ratings().numberOfRows(0) == 2;
    })) << "the cover, the screenshots and the ratings";
    EXPECT_EQ(rowsOf(ratings()), (std::vector<std::vector<std::string>>{{"星河", "★ 5", "百玩不厌，和朋友开黑很开心"},
                                                                        {"夜行者", "★ 4", "匹配机制还可以再优化"}}));
    // The ratings table must end exactly where its second and last row ends, leaving no rows cut
    // off and no gap below them.
    EXPECT_DOUBLE_EQ(ratings().frame().height(), ratings().rectForRow({0, 1}).maxY()) << "as tall as its rows";
    const auto asked = backend().requests("GET", "/game/7/ratings");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].queryValue("page"), "1");
    // Read once, even though the ratings and the pictures were loaded in the meantime.
    EXPECT_EQ(backend().requests("GET", "/game/7").size(), 1u);
    EXPECT_TRUE(harness->toastTexts().empty());
    EXPECT_TRUE(harness->snapshot("profile/game-detail.png"));
    ASSERT_TRUE(harness->scrollTo(harness->findByText("匹配机制还可以再优化")));
    EXPECT_TRUE(harness->snapshot("profile/game-detail-ratings.png"));
}

TEST_F(GameDetailTest, APageWithoutPicturesOrRatingsFoldsThoseSections) {
    struct Case {
        const char* name;
        json reply;
        bool cover;
    };
    // A game with an icon but no screenshots; the icon then has to serve as the cover.
    json withIcon = game(4, 12, 30);
    withIcon["icon"] = picture("icon.png");
    // The first game has no screenshots key and the second has an empty array. Both must fold the
    // strip, and only the second has a picture for the cover.
    const Case cases[] = {
        {"nothing but words", game(4, 12, 30), false},
        {"an empty strip and an icon",
         [&] {
             json g = withIcon;
             g["screenshots"] = json::array();
             return g;
         }(),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend().on("GET", "/game/7/ratings", MockReply::envelope(json::array()));
        open(MockReply::envelope(c.reply));
        // The ratings section can be judged only after its own request, which is separate from the
        // game's.
        ASSERT_TRUE(harness->waitUntil([&] { return backend().requests("GET", "/game/7/ratings").size() == 1; }));
        settle();
        harness->layout();
        EXPECT_FALSE(shows("游戏截图")) << "no strip of empty tiles";
        EXPECT_FALSE(shows("用户评价")) << "no ratings heading over nothing";
        // The card is reached as the parent of the name label, so wrapping that label in another
        // view would change what is measured.
        ui::View* card = harness->findByText("星际远征")->superview();
        if (c.cover) {
            ASSERT_TRUE(harness->waitUntil([&] { return cover() && cover()->image(); })) << "the icon as the cover";
        } else {
            // Either no cover at all or a hidden one will do.
            EXPECT_FALSE(cover() && ScreenHarness::isVisible(*cover())) << "no empty cover";
            EXPECT_LE(ScreenHarness::frameInWindow(*card).minY(), 150) << "the card moves up in its place";
        }
        if (c.cover) EXPECT_TRUE(harness->snapshot("profile/game-detail-icon-only.png"));
        else EXPECT_TRUE(harness->snapshot("profile/game-detail-words-only.png"));
        navigation->popViewController(false);
        harness->advance(0.5);
        // The next round waits for exactly one ratings request; with this round's still counted,
        // that wait would be over before the new page had asked.
        backend().clearRequests();
    }
}

TEST_F(GameDetailTest, LabelsAsATable) {
    struct Case {
        const char* name;
        json reply;
        const char* rating;
        const char* downloads;
        const char* genre;
    };
    // A whole rating gets one decimal, so 4 reads "4.0", while 3.75 keeps both of its own.
    // Downloads are written out without grouping. With no category the label stays, holding only
    // its padding of two spaces on each side.
    const Case cases[] = {
        // Nobody has rated it: no score, not a score of 0.
        {"nothing rated or downloaded", game(0, 0, 0), "暂无评分", "0 次下载", "  角色扮演  "},
        {"a whole rating", game(4, 12, 1234567), "★ 4.0 (12人评价)", "1234567 次下载", "  角色扮演  "},
        {"two decimals, no category", game(3.75, 9, 10, nullptr), "★ 3.75 (9人评价)", "10 次下载", "    "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the count for the wait inside `open`, which would otherwise be satisfied by the
        // round before.
        backend().clearRequests();
        open(MockReply::envelope(c.reply));
        EXPECT_EQ(labelText([](const std::string& t) { return t.starts_with("★") || t == "暂无评分"; }), c.rating);
        EXPECT_EQ(labelText([](const std::string& t) { return t.ends_with("次下载"); }), c.downloads);
        EXPECT_TRUE(harness->findByText(c.genre));
        EXPECT_FALSE(shows("游戏截图")) << "no screenshots: no strip";
        navigation->popViewController(false);
        harness->advance(0.5);
    }
}

// A game that could not be had is not shown as an empty page with a download button: the page
// says it failed, once (no toast over it), with a retry that loads it again.
TEST_F(GameDetailTest, AFailureIsSaidOnceByThePageWithARetry) {
    open(MockReply::envelope(nullptr, 404, "游戏不存在"));
    EXPECT_TRUE(harness->toastTexts().empty());
    EXPECT_FALSE(harness->find<LoadingView>());
    harness->advance(3);
    EXPECT_TRUE(harness->shows("游戏详情加载失败"));
    EXPECT_FALSE(harness->findByText("立即下载")) << "nothing to download from a page that failed";
    EXPECT_FALSE(harness->findByText("用户评价")) << "no empty headings";
    EXPECT_TRUE(harness->snapshot("profile/game-detail-no-data.png"));

    // The good reply replaces the failing one before the tap, so the retry is sure to get it.
    backend().on("GET", "/game/7", MockReply::envelope(game(4.5, 2, 30)));
    ASSERT_TRUE(harness->tap("重试"));
    // The first, failed request is still counted, so the retry is the second. Waiting for the
    // overlay alone could end before the retry had been sent.
    waitFor([&] { return backend().requests("GET", "/game/7").size() >= 2 && !harness->find<LoadingView>(); },
            "the game again");
    settle();
    EXPECT_EQ(backend().requests("GET", "/game/7").size(), 2u) << "one request per retry";
    EXPECT_TRUE(harness->shows("星际远征"));
    EXPECT_FALSE(harness->findByText("游戏详情加载失败"));
    EXPECT_TRUE(harness->findByText("立即下载"));
}

TEST_F(GameDetailTest, ClosedBeforeTheReplyNothingHappens) {
    auto afterLeaving = std::make_shared<testsupport::MockGate>();
    // A failure is used because it would have something to show: if the closed page still handled
    // it, a message could appear on the screen below.
    backend().on("GET", "/game/7", MockReply(MockReply::envelope(nullptr, 500, "服务繁忙")).heldUntil(afterLeaving));
    push();
    ASSERT_TRUE(backend().waitForRequests(1));
    navigation->popViewController(false);
    harness->advance(0.5);
    afterLeaving->open();
    // Waits until the released reply has been delivered. Without this the checks below would pass
    // simply because nothing had arrived yet.
    ASSERT_TRUE(harness->waitForRepliesOnTheirWay());
    harness->advance(0.1);
    EXPECT_TRUE(harness->toastTexts().empty());
    EXPECT_FALSE(harness->find<LoadingView>());
}

// Shown again, the page reads the game again quietly; an older read's reply that comes last never
// overwrites the newer one.
TEST_F(GameDetailTest, ShownAgainItReadsAgainAndTheNewestAnswerWins) {
    open(MockReply::envelope(game(4.5, 2, 30)));
    ASSERT_TRUE(shows("星际远征"));
    const auto named = [](const std::string& name) {
        json reply = game(4.5, 2, 30);
        reply["name"] = name;
        return MockReply::envelope(reply);
    };
    // Covers the page with a plain screen and uncovers it, which is what makes it read the game
    // again. The short advances let each change of screen take effect.
    const auto coverAndReturn = [&] {
        navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
        harness->advance(0.1);
        navigation->popViewController(false);
        harness->advance(0.1);
    };

    auto older = std::make_shared<testsupport::MockGate>();
    backend().on("GET", "/game/7", MockReply(named("旧的星际远征")).heldUntil(older));
    coverAndReturn();
    // The second request must have reached the back end before a new reply is registered below, or
    // it could be answered with the newer name and there would be no old reply to drop.
    waitForRequests("GET", "/game/7", 2);
    EXPECT_FALSE(harness->find<LoadingView>()) << "a read when shown again is quiet";
    EXPECT_TRUE(shows("星际远征")) << "what is shown stays while it reads";

    backend().on("GET", "/game/7", named("新的星际远征"));
    coverAndReturn();
    waitFor([&] { return shows("新的星际远征"); }, "the newer read");
    // By now the newer name is on the page, so the older reply comes last. A page that simply took
    // the latest arrival would go back to "旧的星际远征".
    older->open();
    ASSERT_TRUE(harness->waitForRepliesOnTheirWay());
    settle();
    harness->advance(0.1);
    EXPECT_TRUE(shows("新的星际远征"));
    EXPECT_FALSE(harness->findByText("旧的星际远征")) << "the older reply is dropped";
    EXPECT_TRUE(harness->toastTexts().empty());
}

} // namespace
