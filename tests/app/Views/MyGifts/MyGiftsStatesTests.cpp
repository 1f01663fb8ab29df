/*
 * Puts the claimed gift codes screen through an empty list, a lost connection and overlong texts,
 * with a state snapshot of each. Each test sets its reply or base address before it shows the
 * screen, since showing it sends the request, and then waits before it looks. The time zone is a
 * shared setting, so the fixture sets it before each test and puts it back after.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "Services/NetworkService.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/LoadingView.h"
#include "Views/MyGifts/MyGiftsViewController.h"
#include "platform/core/TimeZone.h"
#include "support/PostScreenTest.h"
#include "support/StateSnapshots.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;
using testsupport::snapshotState;
using testsupport::waitThroughRetries;

// Forty characters, as a long pack name reads.
constexpr const char* stateLongName = "王者荣耀周年庆限定至尊礼包（含限定皮肤体验卡、金币与钻石若干以及专属头像框）";

// The claimed gift codes in the states users meet.
class MyGiftsStatesTest : public posttest::PostScreenTest {
protected:
    void SetUp() override {
        PostScreenTest::SetUp();
        // Fixed so that the times in the replies do not depend on the zone of the machine running
        // the test.
        core::TimeZone::setCurrent(core::TimeZone::named("UTC"));
    }
    void TearDown() override {
        core::TimeZone::setCurrent(std::nullopt);
        PostScreenTest::TearDown();
    }
};

TEST_F(MyGiftsStatesTest, NoCodesYet) {
    backend().on("GET", "/gift/my", MockReply::envelope(json::array()));
    show(std::make_shared<MyGiftsViewController>());
    waitForRequests("GET", "/gift/my", 1);
    EXPECT_TRUE(harness->shows("暂无礼包"));
    EXPECT_TRUE(snapshotState(*harness, "my-gifts/empty", true));
}

TEST_F(MyGiftsStatesTest, Offline) {
    // Port 1 of the local machine, where normally nothing listens, so the load fails without
    // reaching the mock back end.
    NetworkService::setBaseURLOverride("http://127.0.0.1:1/api/v1");
    show(std::make_shared<MyGiftsViewController>());
    EXPECT_TRUE(waitThroughRetries(*harness, [&] {
        auto* error = harness->find<ErrorView>();
        return error && ScreenHarness::isVisible(*error);
    }));
    EXPECT_FALSE(harness->find<LoadingView>()) << "the overlay ends";
    EXPECT_FALSE(harness->shows("暂无礼包")) << "a failure is not an empty list";
    harness->advance(0.3);
    EXPECT_TRUE(snapshotState(*harness, "my-gifts/offline", true));
}

TEST_F(MyGiftsStatesTest, ALongNameAndCode) {
    // The code is ten characters three times over. Status 0 with an expiry date makes the card
    // carry its code and date besides the long texts.
    json gift = {{"id", 1},
                 {"gift_name", stateLongName},
                 {"code", "QV8K2M77XPQV8K2M77XPQV8K2M77XP"},
                 {"status", 0},
                 {"game_name", "超长游戏名称的大型多人在线角色扮演游戏国际服"},
                 {"description", stateLongName},
                 {"received_at", "2026-01-02 10:00:00"},
                 {"expire_at", "2026-03-05 12:00:00"}};
    backend().on("GET", "/gift/my", MockReply::envelope(json::array({gift})));
    show(std::make_shared<MyGiftsViewController>());
    waitForRequests("GET", "/gift/my", 1);
    EXPECT_TRUE(snapshotState(*harness, "my-gifts/long", true));
}

} // namespace
