/*
 * Drives the followed-anchors screen with canned replies from the mock back end and checks where
 * each row leads. The fixture registers a reply, shows the screen and keeps its table, which the
 * tests then read and tap. One test follows three rows to a room or a profile and tells the
 * targets apart by controller type and by the request each one sends. The other feeds a reply the
 * screen cannot parse, then a good one through the retry button.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "LiveDiscoveryScreenTest.h"
#include "Views/Common/ErrorView.h"
#include "Views/Live/LiveRoomDetailViewController.h"
#include "Views/User/UserProfileViewController.h"
#include "Views/Live/FollowedAnchorsViewController.h"
#include "platform/ui/lists/TableView.h"
#include "support/StateSnapshots.h"

namespace {

using nlohmann::json;
using posttest::MockReply;
using testsupport::ScreenHarness;

class FollowedAnchorsTest : public LiveDiscoveryScreenTest {
protected:
    // The reply is registered before the screen is shown, since showing it sends the request.
    // `table` points into the view tree of `screen`, so it is good only while that controller
    // keeps its view.
    void open(MockReply reply) {
        backend().on("GET", "/live/followed-anchors", std::move(reply));
        screen = std::make_shared<FollowedAnchorsViewController>();
        show(screen);
        waitForRequests("GET", "/live/followed-anchors", 1);
        table = findIn<ui::TableView>(*screen->view());
    }
    std::shared_ptr<FollowedAnchorsViewController> screen;
    ui::TableView* table = nullptr;
};

TEST_F(FollowedAnchorsTest, LiveAnchorsOpenTheRoomDetailOthersTheProfile) {
    open(MockReply::envelope(json::array({
        {{"user_id", 7},
         {"username", "在播甲"},
         {"is_live", true},
         {"live_title", "今晚上分"},
         {"viewer_count", 12345},
         {"room_id", 42}},
        {{"user_id", 8}, {"username", "休息乙"}, {"is_live", false}, {"viewer_count", 0}},
        {{"user_id", 9}, {"username", "在播无题"}, {"is_live", true}, {"viewer_count", 3}},
    })));
    waitFor([&] { return table->numberOfRows(0) == 3; }, "the anchors");
    EXPECT_TRUE(harness->findByText("今晚上分"));
    EXPECT_TRUE(harness->findByText("12345"));
    EXPECT_FALSE(harness->findByText("未开播")) << "an anchor on air without a title shows no title text";
    // Only the off-air anchor has a count of 0, so this shows that its count is not printed.
    EXPECT_FALSE(harness->findByText("0"));
    EXPECT_TRUE(harness->snapshot("live/followed-anchors.png"));

    struct Case {
        const char* what;
        int row;
        // A `type_info` cannot be copied, so the case holds a reference; the object behind
        // `typeid` lives until the program ends.
        const std::type_info& opened;
        std::string request;
    } cases[] = {{"on air: its room", 0, typeid(LiveRoomDetailViewController), "/live/rooms/42"},
                 {"off air: the profile", 1, typeid(UserProfileViewController), "8"},
                 {"on air without a room id: the profile", 2, typeid(UserProfileViewController), "9"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, a request left from an earlier step could satisfy the wait below.
        backend().clearRequests();
        table->tapRow({0, c.row});
        harness->advance(0.5);
        ASSERT_EQ(harness->navigationStack().size(), 2u);
        EXPECT_EQ(typeid(*harness->navigationStack().back()), c.opened);
        // The screen opened asks for what it was opened with.
        waitFor(
            [&] {
                // A case gives either a whole path, "/live/rooms/42", or a bare id. "8" matches a
                // path ending in "/8" or a `user_id` of 8, but not "/18", because the slash is
                // part of the comparison.
                for (const auto& request : backend().requests())
                    if (request.path == c.request || request.path.ends_with("/" + c.request) ||
                        request.queryValue("user_id") == std::optional<std::string>(c.request))
                        return true;
                return false;
            },
            "the opened screen's request");
        navigation->popViewController(false);
        harness->advance(0.5);
    }
}

// A list that could not be had says why in its place, never as an empty list, and its retry asks
// for it again.
TEST_F(FollowedAnchorsTest, AnUnreadableListIsAFailurePageWithARetry) {
    // `is_live` is the number 1 instead of a boolean, and that one field costs the whole list: no
    // row is kept.
    open(MockReply::envelope(json::array({{{"user_id", 7}, {"username", "甲"}, {"is_live", 1}, {"viewer_count", 1}}})));
    settle();
    EXPECT_EQ(table->numberOfRows(0), 0);
    EXPECT_TRUE(harness->shows("数据解析失败: 数据格式不正确"));
    EXPECT_TRUE(harness->toastTexts().empty());
    EXPECT_TRUE(testsupport::snapshotState(*harness, "live/followed-anchors-failed", true));

    // The good reply has to be in place before the tap, which sends the second request.
    backend().on("GET", "/live/followed-anchors",
                 MockReply::envelope(
                     json::array({{{"user_id", 7}, {"username", "甲"}, {"is_live", false}, {"viewer_count", 0}}})));
    ASSERT_TRUE(harness->tap(ErrorView::retryTitle));
    // The count includes the first load, so 2 means exactly one retry has gone out.
    waitForRequests("GET", "/live/followed-anchors", 2);
    EXPECT_EQ(table->numberOfRows(0), 1);
    EXPECT_TRUE(harness->shows("甲"));
    EXPECT_FALSE(harness->shows(ErrorView::retryTitle));
}

} // namespace
