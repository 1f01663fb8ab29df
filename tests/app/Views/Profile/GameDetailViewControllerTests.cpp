#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "Navigation/Screens.h"
#include "Views/Common/LoadingView.h"
#include "Views/Profile/GameScreenshotCell.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/TableView.h"
#include "support/PostScreenTest.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;

json game(double rating, int ratingCount, int downloads, json category = "角色扮演", json screenshots = nullptr)
{
    json reply = {{"id", 7},         {"name", "星际远征"},           {"description", "在群星之间建立你的舰队。"},
                  {"rating", rating}, {"rating_count", ratingCount}, {"download_count", downloads}};
    if (!category.is_null())
        reply["category"] = std::move(category);
    if (!screenshots.is_null())
        reply["screenshots"] = std::move(screenshots);
    return reply;
}

// The game page pushed above a plain first screen, as search and the collections push it.
class GameDetailTest : public posttest::PostScreenTest {
protected:
    void push(int64_t gameId = 7)
    {
        show(std::make_shared<ui::ViewController>());
        navigation->pushViewController(Screens::makeGameDetail(gameId), false);
        harness->advance(0.1);
    }
    void open(MockReply reply)
    {
        backend().on("GET", "/game/7", std::move(reply));
        push();
        waitForLoad();
    }
    void waitForLoad()
    {
        waitFor([&] { return backend().requestCount() >= 1 && !harness->find<LoadingView>(); }, "the game");
        settle();
        harness->advance(0.1);
    }
    std::string labelText(const std::function<bool(const std::string&)>& wanted) const
    {
        ui::Label* label = harness->find<ui::Label>([&](const ui::Label& l) { return wanted(l.text()); });
        return label ? label->text() : "none";
    }
    ui::CollectionView& strip() const { return *harness->find<ui::CollectionView>(); }
    ui::TableView& ratings() const { return *harness->find<ui::TableView>(); }
};

TEST_F(GameDetailTest, TheOverlayThenThePageFromTheReply)
{
    backend().on("GET", "/game/7", MockReply(MockReply::envelope(game(4.5, 128, 560, "角色扮演",
                                                                       json::array({"/s/1.png", "/s/2.png", "/s/3.png"}))))
                                       .withDelay(4000));
    push();
    ASSERT_TRUE(backend().waitForRequests(1));
    EXPECT_TRUE(harness->find<LoadingView>());
    EXPECT_EQ(navigation->topViewController()->title(), "游戏详情");
    for (const char* text : {"游戏截图", "用户评价", "立即下载"})
        EXPECT_TRUE(harness->findByText(text)) << text;
    EXPECT_EQ(strip().numberOfItems(0), 0);

    waitForLoad();
    for (const char* text : {"星际远征", "  角色扮演  ", "★ 4.5 (128人评价)", "560 次下载", "在群星之间建立你的舰队。"})
        EXPECT_TRUE(harness->findByText(text)) << text;
    ASSERT_EQ(strip().numberOfItems(0), 3);
    auto cells = harness->findAll<GameDetail::GameScreenshotCell>();
    ASSERT_GE(cells.size(), 1u);
    core::Rect first = ScreenHarness::frameInWindow(*cells[0]);
    for (GameDetail::GameScreenshotCell* cell : cells)
        if (ScreenHarness::frameInWindow(*cell).minX() < first.minX())
            first = ScreenHarness::frameInWindow(*cell);
    EXPECT_DOUBLE_EQ(first.width(), 280);
    EXPECT_DOUBLE_EQ(first.height(), 160);
    EXPECT_DOUBLE_EQ(first.minX(), 16) << "16 before the first screenshot";
    EXPECT_EQ(ratings().numberOfRows(0), 0) << "no ratings come with the game";
    EXPECT_EQ(backend().requests("GET", "/game/7").size(), 1u);
    EXPECT_TRUE(harness->toastTexts().empty());
    EXPECT_TRUE(harness->snapshot("profile/game-detail.png"));
    ASSERT_TRUE(harness->scrollTo(harness->findByText("用户评价")));
    EXPECT_TRUE(harness->snapshot("profile/game-detail-strip.png"));
}

TEST_F(GameDetailTest, LabelsAsATable)
{
    struct Case {
        const char* name;
        json reply;
        const char* rating;
        const char* downloads;
        const char* genre;
    };
    const Case cases[] = {
        {"nothing rated or downloaded", game(0, 0, 0), "★ 0.0 (0人评价)", "0 次下载", "  角色扮演  "},
        {"a whole rating", game(4, 12, 1234567), "★ 4.0 (12人评价)", "1234567 次下载", "  角色扮演  "},
        {"two decimals, no category", game(3.75, 9, 10, nullptr), "★ 3.75 (9人评价)", "10 次下载", "    "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend().clearRequests();
        open(MockReply::envelope(c.reply));
        EXPECT_EQ(labelText([](const std::string& t) { return t.starts_with("★"); }), c.rating);
        EXPECT_EQ(labelText([](const std::string& t) { return t.ends_with("次下载"); }), c.downloads);
        EXPECT_TRUE(harness->findByText(c.genre));
        EXPECT_EQ(strip().numberOfItems(0), 0) << "no screenshots: an empty strip";
        navigation->popViewController(false);
        harness->advance(0.5);
    }
}

TEST_F(GameDetailTest, AFailureToastsOnceAndTheButtonStillAnswers)
{
    open(MockReply::envelope(nullptr, 404, "游戏不存在"));
    EXPECT_EQ(harness->toastTexts(), (std::vector<std::string>{"游戏不存在"}));
    EXPECT_FALSE(harness->find<LoadingView>());
    harness->advance(3);
    EXPECT_TRUE(harness->snapshot("profile/game-detail-no-data.png"));

    for (int press = 0; press < 2; ++press) {
        ASSERT_TRUE(harness->tap("立即下载"));
        harness->advance(0.3);
        EXPECT_EQ(harness->toastTexts(), (std::vector<std::string>{"开始下载游戏..."}));
        harness->advance(3);
    }
    settle();
    EXPECT_EQ(backend().requestCount(), 1u) << "no second request, the button sends nothing";
}

TEST_F(GameDetailTest, ClosedBeforeTheReplyNothingHappens)
{
    backend().on("GET", "/game/7", MockReply(MockReply::envelope(nullptr, 500, "服务繁忙")).withDelay(600));
    push();
    ASSERT_TRUE(backend().waitForRequests(1));
    navigation->popViewController(false);
    harness->advance(0.5);
    harness->waitUntil([] { return false; }, 1.0);
    harness->advance(0.1);
    EXPECT_TRUE(harness->toastTexts().empty());
    EXPECT_FALSE(harness->find<LoadingView>());
}

} // namespace
