/*
 * Exercises the live room detail screen: loading the room and its danmaku, telling the back end of
 * the entry, playing the stream, and gifts that are not sent from here. The fixture's open
 * registers replies for the three addresses involved and then shows room 8. The two reads have no
 * order between them, while the entry waits for the room, so a failed room means no entry. The
 * tests also follow the player through leaving, returning and the end of the screen, and open the
 * screen again for each stream address they try.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "LiveScreenTest.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/LoadingView.h"
#include "Views/Live/DanmakuCell.h"
#include "Views/Live/LiveGiftPanel.h"
#include "Views/Live/LiveRoomDetailViewController.h"
#include "platform/media/playback/Player.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/lists/TableView.h"
#include "support/MediaFixtures.h"
#include "support/StateSnapshots.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;

constexpr const char* detailPath = "/live/rooms/{id}";
constexpr const char* enterPath = "/live/streams/{id}/enter";
constexpr const char* danmakuPath = "/live/rooms/{id}/danmakus";

// A null address leaves the hls_url key out altogether, while an empty string is sent as an empty
// value; the address test needs both forms. The id matches the room that open shows.
json roomJson(const json& hlsUrl) {
    json room = {{"id", 8},     {"title", "周末开黑"}, {"user_id", 10005}, {"username", "夜行者"},
                 {"status", 1}, {"viewer_count", 321}, {"like_count", 9}};
    if (!hlsUrl.is_null()) room["hls_url"] = hlsUrl;
    return room;
}

json danmakuJson(int id, const std::string& username, const std::string& content) {
    return {{"id", id},           {"user_id", 1},   {"username", username},
            {"content", content}, {"type", "text"}, {"created_at", "2026-12-13T20:00:00Z"}};
}

class LiveRoomDetailTest : public livetest::LiveScreenTest {
protected:
    // The replies are in place before show, since showing starts the reads. The wait covers the
    // danmaku request only; a test that needs the entry waits for that itself.
    void open(MockReply detail, json danmakus = json::array()) {
        backend().on("GET", detailPath, std::move(detail));
        backend().on("POST", enterPath, MockReply::envelope(nullptr));
        backend().on("GET", danmakuPath, MockReply::envelope(std::move(danmakus)));
        screen = std::make_shared<LiveRoomDetailViewController>(8);
        show(screen);
        waitForRequests("GET", danmakuPath, 1);
    }
    ui::Button* symbolButton(const std::string& symbol) const {
        return harness->find<ui::Button>([&](const ui::Button& b) { return ScreenHarness::symbolName(b) == symbol; });
    }
    // The play button stands where the video would be, so finding it means the room has no stream
    // to play.
    bool placeholderShows() const { return symbolButton("play.fill") != nullptr; }
    // One line per request in the order received, such as "GET /api/v1/live/rooms/8". The target
    // keeps its query, so paging parameters are checked as well.
    std::vector<std::string> requestLine() const {
        std::vector<std::string> lines;
        for (const auto& request : harness->backend().requests())
            lines.push_back(request.method + " " + request.target);
        return lines;
    }

    std::shared_ptr<LiveRoomDetailViewController> screen;
};

TEST_F(LiveRoomDetailTest, PlaysTheRoomsStreamAndListsItsDanmaku) {
    // A real HLS movie is written to the test's folder and served by the mock back end, so the
    // player has actual frames to decode.
    testsupport::writeTestMovie(home.path(), "live.m3u8", media::AssetWriter::FileType::HLS);
    const std::string media = testsupport::serveFolder(backend(), home.path());
    open(MockReply::envelope(roomJson(media + "live.m3u8")),
         json::array({danmakuJson(1, "甲", "第一"), danmakuJson(2, "乙", "第二"), danmakuJson(3, "丙", "")}));

    // The room and its danmaku are read side by side; the entry is told once the room came.
    waitForRequests("POST", enterPath, 1);
    std::vector<std::string> api;
    // The player's own fetches of the movie land in the same record; they are left out so that
    // only the three API calls are counted.
    for (const std::string& line : requestLine()) {
        if (line.find("/media/") == std::string::npos) api.push_back(line);
    }
    ASSERT_EQ(api.size(), 3u);
    EXPECT_EQ(api[2], "POST /api/v1/live/streams/8/enter");
    // The entry, already checked as the last line, stays out of the sort. The two reads may arrive
    // either way round; sorted, the room comes first because its line is the beginning of the
    // danmaku's line.
    std::sort(api.begin(), api.end() - 1);
    EXPECT_EQ(api[0], "GET /api/v1/live/rooms/8");
    EXPECT_EQ(api[1], "GET /api/v1/live/rooms/8/danmakus?page=1&page_size=50");
    EXPECT_FALSE(harness->find<LoadingView>());
    EXPECT_TRUE(harness->findByText("周末开黑"));
    EXPECT_TRUE(harness->findByText("👁 321 在看"));
    EXPECT_FALSE(placeholderShows());

    // Held weakly so that the test does not keep the player alive itself; the last check, that it
    // is gone, depends on this.
    std::weak_ptr<media::Player> player = screen->currentPlayer();
    ASSERT_TRUE(player.lock());
    // A player exists before it has decoded anything, so the first frame is waited for.
    ASSERT_TRUE(harness->waitUntil([&] { return player.lock()->currentFrame() != nullptr; }, 10));
    EXPECT_EQ(player.lock()->rate(), 1);

    auto* table = harness->find<ui::TableView>();
    ASSERT_TRUE(table);
    // The third danmaku has empty content and still takes a row.
    EXPECT_EQ(table->numberOfRows(0), 3);
    EXPECT_TRUE(harness->findByText("甲:"));
    EXPECT_TRUE(harness->findByText("第二"));
    auto picture = harness->snapshot("live/room-detail.png");
    ASSERT_TRUE(picture) << picture.error();

    // Leaving pauses; coming back reads the room again but does not resume, nor replace the stream,
    // nor tell the entry again; the player goes with the screen.
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    harness->advance(0.5);
    EXPECT_EQ(player.lock()->rate(), 0);
    navigation->popViewController(false);
    harness->advance(0.5);
    waitForRequests("GET", danmakuPath, 2);
    EXPECT_EQ(backend().requests("GET", detailPath).size(), 2u);
    EXPECT_EQ(backend().requests("POST", enterPath).size(), 1u);
    EXPECT_EQ(screen->currentPlayer(), player.lock());
    EXPECT_EQ(player.lock()->rate(), 0);
    // The new stack drops the navigation's hold on the screen and the reset drops the test's.
    // After both, anything still holding the player would make the last check fail.
    navigation->setViewControllers({std::make_shared<ui::ViewController>()}, false);
    screen.reset();
    harness->advance(0.5);
    EXPECT_TRUE(player.expired());
}

// A room that could not be had says why in the page's place, with a retry, instead of a stand-in
// room: no title, viewers or danmaku stand for it, and no entry is told.
TEST_F(LiveRoomDetailTest, AFailedDetailIsAFailurePageWhoseRetryReadsTheRoom) {
    // The danmaku are answered well while the room fails, which shows that they do not appear
    // without their room.
    open(MockReply::envelope(nullptr, 500, "服务器开小差"), json::array({danmakuJson(1, "甲", "在吗")}));
    settle();
    // Any toast is cleared first, so the failure's words found next must stand in the page itself.
    Toast::hide();
    harness->advance(1);
    EXPECT_TRUE(harness->shows("服务器开小差"));
    EXPECT_TRUE(harness->shows(ErrorView::retryTitle));
    // The bar still says "直播间"; nothing under it stands for a room.
    EXPECT_EQ(harness->findAllByText("直播间").size(), 1u);
    for (const char* standIn : {"👁 -- 在看", "👁 0 在看", "在吗", "聊天"})
        EXPECT_FALSE(harness->shows(standIn)) << standIn;
    EXPECT_FALSE(harness->find<LoadingView>());
    EXPECT_TRUE(testsupport::snapshotState(*harness, "live/room-detail-failed", true));
    EXPECT_TRUE(backend().requests("POST", enterPath).empty());
    EXPECT_FALSE(screen->currentPlayer());

    // Only the room's reply is replaced; the danmaku reply set by open stays in force. The room
    // now comes without a stream, which is enough for the title and the entry.
    backend().on("GET", detailPath, MockReply::envelope(roomJson(nullptr)));
    ASSERT_TRUE(harness->tap(ErrorView::retryTitle));
    waitForRequests("POST", enterPath, 1);
    settle();
    harness->layout();
    EXPECT_TRUE(harness->shows("周末开黑"));
    EXPECT_TRUE(harness->shows("👁 321 在看"));
    EXPECT_TRUE(harness->shows("在吗"));
    EXPECT_FALSE(harness->shows(ErrorView::retryTitle));
}

// The null leaves the key out, and the others are empty, of another scheme or no address at all.
// Each one shows the room with the play button in the video's place, and no player is made.
TEST_F(LiveRoomDetailTest, OnlyAnHttpStreamAddressPlays) {
    const json addresses[] = {
        nullptr, "", "ftp://127.0.0.1/live.m3u8", "javascript:alert(1)", "not a url", "file:///etc/passwd"};
    for (const json& address : addresses) {
        SCOPED_TRACE(address.dump());
        open(MockReply::envelope(roomJson(address)));
        EXPECT_TRUE(placeholderShows());
        EXPECT_FALSE(screen->currentPlayer());
        // Tapping the stand-in does nothing.
        ASSERT_TRUE(harness->tap(symbolButton("play.fill")));
        EXPECT_FALSE(screen->currentPlayer());
        // Emptied so that the next open waits for its own danmaku request and not for the one just
        // seen.
        backend().clearRequests();
    }
}

TEST_F(LiveRoomDetailTest, AGiftSentHereIsSaidNotToGoAndTheButtonOpensThePanelAgain) {
    open(MockReply::envelope(roomJson(nullptr)));
    // The reads made by opening the room are dropped from the record, so the zero at the end
    // speaks for the gift actions alone.
    backend().clearRequests();
    // The second round shows that a panel which closed itself after a gift can be opened again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(harness->tap(symbolButton("gift")));
        ASSERT_TRUE(harness->find<LiveGiftPanel>());
        for (int i = 0; i < 9; ++i) ASSERT_TRUE(harness->tap(symbolButton("plus.circle.fill")));
        ASSERT_TRUE(harness->tap("赠送"));
        // The whole list is compared, so exactly this one toast may show. It is hidden at the end
        // of the round, or the next round would find it still there.
        EXPECT_EQ(harness->toastTexts(), std::vector<std::string>{"此直播间暂不支持送礼，礼物未送出"})
            << "nothing is sent, so nothing reads as sent";
        EXPECT_FALSE(harness->find<LiveGiftPanel>());
        Toast::hide();
    }
    // The same is checked for a panel closed by its own button: the gift button opens it once
    // more.
    ASSERT_TRUE(harness->tap(symbolButton("gift")));
    ASSERT_TRUE(harness->tap(symbolButton("xmark.circle.fill")));
    EXPECT_FALSE(harness->find<LiveGiftPanel>());
    ASSERT_TRUE(harness->tap(symbolButton("gift")));
    EXPECT_TRUE(harness->find<LiveGiftPanel>());
    // A request sent late would be missed by counting at once, so pending work is let through
    // first.
    settle();
    EXPECT_EQ(backend().requestCount(), 0u);
}

} // namespace
