#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "LiveDiscoveryScreenTest.h"
#include "Views/Live/LiveReplayViewController.h"
#include "Views/Live/LiveReplayListViewController.h"
#include "platform/ui/lists/TableView.h"

namespace {

using nlohmann::json;
using posttest::MockReply;

json replays(int64_t firstId, int count) {
    json list = json::array();
    for (int64_t id = firstId; id < firstId + count; ++id)
        list.push_back({{"id", id},
                        {"title", "回放" + std::to_string(id)},
                        {"anchor_name", "主播"},
                        {"duration", 3725},
                        {"view_count", 15230},
                        {"created_at", "2024-05-01 20:00"}});
    return list;
}

class LiveReplayListTest : public LiveDiscoveryScreenTest {};

TEST(LiveReplayFiguresTest, WholeMinutesViewsAndTheDateAsSent) {
    struct Case {
        int64_t duration;
        int64_t views;
        const char* line;
    } cases[] = {{3725, 15230, "62分钟 · 15230观看 · 2024-05-01 20:00"},
                 {59, 0, "0分钟 · 0观看 · 2024-05-01 20:00"},
                 {3599, 123456, "59分钟 · 123456观看 · 2024-05-01 20:00"},
                 {3600, 1, "60分钟 · 1观看 · 2024-05-01 20:00"}};
    for (const Case& c : cases) {
        LiveReplayList::LiveReplay replay;
        replay.duration = c.duration;
        replay.viewCount = c.views;
        replay.createdAt = "2024-05-01 20:00";
        EXPECT_EQ(LiveReplayList::figuresLine(replay), c.line);
    }
}

TEST_F(LiveReplayListTest, PagesOneAtATimeUntilAShortPage) {
    auto secondPage = std::make_shared<testsupport::MockGate>();
    backend().on(
        "GET", "/live/replays",
        std::vector{MockReply::envelope(replays(1, 20)), MockReply::envelope(replays(21, 7)).heldUntil(secondPage)});
    auto screen = std::make_shared<LiveReplayListViewController>();
    show(screen);
    auto* table = findIn<ui::TableView>(*screen->view());
    waitFor([&] { return table->numberOfRows(0) == 20; }, "page 1");
    EXPECT_TRUE(harness->findByText("62分钟 · 15230观看 · 2024-05-01 20:00"));
    EXPECT_TRUE(harness->snapshot("live/replays.png"));
    scrollToEnd(*table);
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    scrollToEnd(*table);
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(backend().requests("GET", "/live/replays").size(), 2u) << "one page at a time";
    secondPage->open();
    waitFor([&] { return table->numberOfRows(0) == 27; }, "page 2");
    scrollToEnd(*table);
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(targets("/live/replays"), (std::vector<std::string>{"/live/replays?page=1", "/live/replays?page=2"}));

    table->tapRow({0, 2});
    harness->advance(0.5);
    ASSERT_EQ(harness->navigationStack().size(), 2u);
    auto* player = dynamic_cast<LiveReplayViewController*>(harness->navigationStack().back());
    ASSERT_TRUE(player) << "a replay plays in the replay player";
    EXPECT_EQ(player->replayId, replays(1, 20)[2]["id"].get<int64_t>());
    waitForRequests("GET", "/live/replays/{id}", 1);
    EXPECT_EQ(backend().requests("GET", "/live/replays/{id}")[0].path,
              "/live/replays/" + std::to_string(player->replayId));
}

TEST_F(LiveReplayListTest, AnUnreadablePageIsAskedForAgain) {
    json broken = replays(1, 20);
    broken[0].erase("anchor_name");
    backend().on("GET", "/live/replays", std::vector{MockReply::envelope(broken), MockReply::envelope(replays(1, 2))});
    auto screen = std::make_shared<LiveReplayListViewController>();
    show(screen);
    waitForRequests("GET", "/live/replays", 1);
    auto* table = findIn<ui::TableView>(*screen->view());
    EXPECT_EQ(table->numberOfRows(0), 0);
    // With nothing to scroll, any scroll event lies past the threshold.
    screen->scrollViewDidScroll(*table);
    waitForRequests("GET", "/live/replays", 2);
    ASSERT_EQ(targets("/live/replays").size(), 2u);
    EXPECT_EQ(targets("/live/replays").back(), "/live/replays?page=1");
    waitFor([&] { return table->numberOfRows(0) == 2; }, "the page again");
}

} // namespace
