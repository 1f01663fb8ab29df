/*
 * Opens the live home, the stream list, the plaza and a room against a mock back end that is
 * offline, empty or filled with over-long texts, and checks what the page says and how it looks in
 * a snapshot. A test sets its replies, or goes offline, before it opens a screen, because the push
 * is what starts the first loads. The helpers differ in when they return: show() may leave a load
 * under way, open() waits until the home's loading view is gone, and push() does that for
 * whichever screen it is given.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "Views/Common/LoadingView.h"
#include "Services/LiveWebSocketService.h"
#include "Views/Live/LiveHomeViewController.h"
#include "Views/Live/LiveListViewController.h"
#include "Views/Live/LivePlazaViewController.h"
#include "Views/Live/LiveRoomViewController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/ViewController.h"
#include "support/LiveSamples.h"
#include "support/StateScreenTest.h"
#include "support/StateSnapshots.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
namespace live = testsupport::live;

// The live screens, pushed from the Home tab as the live home is, in the states users meet.
class LiveStatesTest : public testsupport::StateScreenTest {
protected:
    void TearDown() override {
        // The socket service is reached by a static call, not through an object the fixture owns,
        // so a connection opened by a screen could outlast this test and reach the next one. It is
        // closed before the base class takes the rest down.
        LiveWebSocketService::disconnect();
        StateScreenTest::TearDown();
    }
    // `screen` pushed over a plain Home tab, its first loads answered or run out of repeats.
    void push(std::shared_ptr<ui::ViewController> screen) {
        // This comes first because it gives the fixture the `navigation` used below.
        showInTab(std::make_shared<ui::ViewController>(), 0);
        screen->setHidesBottomBarWhenPushed(true);
        navigation->pushViewController(screen, false);
        // The wait below looks for the absence of a LoadingView, which is also true before the
        // screen has put one up. Moving the clock on first gives the screen time to start its
        // load.
        harness->advance(0.1);
        EXPECT_TRUE(testsupport::waitThroughRetries(*harness, [&] { return !harness->find<LoadingView>(); }));
        settle();
    }
    // The live home pushed, its first requests sent and what came back so far handled; a load
    // whose repeats wait on the clock is still under way.
    void show() {
        showInTab(std::make_shared<ui::ViewController>(), 0);
        auto home = std::make_shared<LiveHomeViewController>();
        home->setHidesBottomBarWhenPushed(true);
        navigation->pushViewController(home, false);
        harness->advance(0.1);
        settle();
    }
    // The live home pushed and its first loads answered.
    void open() {
        show();
        // A loading view that is gone shows only that the load ended, not that it succeeded, so
        // the tests still check the content themselves.
        waitFor([&] { return !harness->find<LoadingView>(); }, "the load to end");
    }
};

TEST_F(LiveStatesTest, TheLiveHomeOffline) {
    goOffline();
    // show() and not open(): offline, the load is still waiting to repeat at this point, and the
    // next line is what lets those repeats run out.
    show();
    EXPECT_TRUE(letRepeatsRunOutUntilShown("直播加载失败，请重试"));
    EXPECT_TRUE(harness->toastTexts().empty()) << "the failure page says it, once";
    EXPECT_TRUE(harness->snapshot("live/state-offline.png"));
    expectFailedPage("直播加载失败，请重试", {"暂无直播"});
    EXPECT_TRUE(testsupport::snapshotState(*harness, "live/home-offline", true));
}

TEST_F(LiveStatesTest, ALongTitleNameAndViewerCount) {
    // Only the first room of each list is changed, so any others keep their sample texts. The
    // title is longName with more words after it, which makes it longer than the name beside it.
    json rooms = live::rooms(1, 2);
    rooms[0]["title"] = std::string(longName) + "的巅峰排位冲国服";
    rooms[0]["username"] = longName;
    rooms[0]["viewer_count"] = longFigure;
    json following = live::rooms(3, 1);
    following[0]["username"] = longName;
    backend().on("GET", "/live/categories", MockReply::envelope(live::categories({1, 2})));
    backend().on("GET", "/live/rooms", MockReply::envelope(rooms));
    backend().on("GET", "/live/following", MockReply::envelope(following));
    open();
    EXPECT_TRUE(harness->snapshot("live/state-long-texts.png"));
}

TEST_F(LiveStatesTest, TheStreamListAndThePlazaEmpty) {
    // An empty array is a successful answer with nothing in it, so these screens must show their
    // empty state and not their failure page. The replies for both screens are set before the
    // first push.
    backend().on("GET", "/live/categories", MockReply::envelope(json::array()));
    backend().on("GET", "/live/streams", MockReply::envelope(json::array()));
    backend().on("GET", "/live/plaza", MockReply::envelope(json::array()));
    // The list needs a callback taking an id; it does nothing here because the test opens no
    // stream.
    push(std::make_shared<LiveListViewController>([](int64_t) {}));
    EXPECT_TRUE(harness->toastTexts().empty());
    EXPECT_TRUE(harness->findByText("暂无直播")) << "the list says why it is empty";
    EXPECT_TRUE(testsupport::snapshotState(*harness, "live/stream-list-empty", true));
    push(std::make_shared<LivePlazaViewController>());
    EXPECT_TRUE(harness->toastTexts().empty());
    EXPECT_TRUE(testsupport::snapshotState(*harness, "live/plaza-empty", true));
}

TEST_F(LiveStatesTest, TheStreamListOffline) {
    goOffline();
    push(std::make_shared<LiveListViewController>([](int64_t) {}));
    EXPECT_TRUE(letRepeatsRunOutUntilShown("重试")) << "the list says it could not be had, with a retry";
    EXPECT_TRUE(harness->toastTexts().empty()) << "the failure page says it, once";
    // This is the text the list shows when it is truly empty, as in the test above. Its absence
    // proves that a failed load is not passed off as an empty one.
    EXPECT_FALSE(harness->findByText("暂无直播"));
    EXPECT_TRUE(testsupport::snapshotState(*harness, "live/stream-list-offline", true));
}

TEST_F(LiveStatesTest, ThePlazaOffline) {
    goOffline();
    push(std::make_shared<LivePlazaViewController>());
    letRepeatsRunOut();
    // No text is looked up for the plaza, so this snapshot alone holds what its failed state looks
    // like.
    EXPECT_TRUE(testsupport::snapshotState(*harness, "live/plaza-offline", true));
}

TEST_F(LiveStatesTest, ARoomWithALongTitleAndNameAndATenDigitAudience) {
    backend().on("GET", "/live/streams/{id}",
                 MockReply::envelope({{"id", 3},
                                      {"title", std::string(longName) + "的巅峰排位冲国服"},
                                      {"streamer", longName},
                                      {"streamer_id", 10005},
                                      {"viewer_count", longFigure}}));
    // Entering the room is a request of its own, answered here with success and null data, so the
    // room must open without needing anything from that reply.
    backend().on("POST", "/live/streams/{id}/enter", MockReply::envelope(nullptr));
    push(std::make_shared<LiveRoomViewController>(3));
    EXPECT_FALSE(harness->findAllByText(longName).empty()) << "the streamer's name shows, cut at its end";
    EXPECT_TRUE(harness->findByText("+ 关注")) << "the follow button keeps its place";
    EXPECT_TRUE(testsupport::snapshotState(*harness, "live/room-long-texts", true));
}

} // namespace
