#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "Views/Common/LoadingView.h"
#include "Views/Live/LiveHomeViewController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/ViewController.h"
#include "support/LiveSamples.h"
#include "support/StateScreenTest.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
namespace live = testsupport::live;

// The live home, pushed from the Home tab as it is, in the states users meet.
class LiveStatesTest : public testsupport::StateScreenTest {
protected:
    void open()
    {
        showInTab(std::make_shared<ui::ViewController>(), 0);
        auto home = std::make_shared<LiveHomeViewController>();
        home->setHidesBottomBarWhenPushed(true);
        navigation->pushViewController(home, false);
        harness->advance(0.1);
        harness->waitUntil([&] { return !harness->find<LoadingView>(); }, 20);
        settle();
    }
};

TEST_F(LiveStatesTest, TheLiveHomeOffline)
{
    goOffline();
    open();
    EXPECT_TRUE(letRepeatsRunOutUntilToast("网络错误"));
    EXPECT_TRUE(harness->snapshot("live/state-offline.png"));
}

TEST_F(LiveStatesTest, ALongTitleNameAndViewerCount)
{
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

} // namespace
