/*
 * Takes the Steam binding screen through its unbound, bound, load-failed, sign-in-failed and
 * unbind-failed states and compares each with a stored picture. The fixture signs an account in,
 * adds a simulated browser for the OpenID sign-in and opens the screen inside a tab. Each test
 * prepares its replies or its failure before opening, checks the texts, and takes the picture
 * last, once the screen has come to rest. The configuration override is static, so it is changed
 * around the opening and cleared on teardown.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Services/SteamBindService.h"
#include "Views/Steam/SteamBindViewController.h"
#include "support/StateScreenTest.h"
#include "support/StateSnapshots.h"
#include "support/SteamOpenIDBrowser.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::snapshotState;
using testsupport::SteamOpenIDBrowser;

constexpr const char* stateInfoPath = "/cs/steam/bind/info";
constexpr const char* stateBindPath = "/cs/steam/bind";
// The return address the hint names in the pictures: the bundle's own, the same from run to run.
constexpr const char* stateHintReturnURL = "http://127.0.0.1:38917/steam/callback";

// Keys without a value are left out, so bindRecord(false) carries no id or name and is drawn as
// unbound.
json bindRecord(bool bound, std::optional<std::string> id = std::nullopt,
                std::optional<std::string> name = std::nullopt) {
    json r = {{"bound", bound}, {"is_prime", false}, {"vac_ban", false}, {"cs_play_hour", 0}};
    if (id) r["steam64_id"] = *id;
    if (name) r["steam_name"] = *name;
    return r;
}

// The Steam binding, pushed on the Me tab, in the states users meet.
class SteamStatesTest : public testsupport::StateScreenTest {
protected:
    void SetUp() override {
        StateScreenTest::SetUp();
        // Needs the harness from the base set-up, and is released before the base teardown for the
        // same reason.
        browser = std::make_unique<SteamOpenIDBrowser>(*harness);
        signIn(Account::signedIn);
    }
    void TearDown() override {
        SteamBindService::setConfigurationOverride(std::nullopt);
        browser.reset();
        StateScreenTest::TearDown();
    }

    // Opens the screen with the hint naming the pictures' fixed address; the sign-in itself then
    // listens on a free port, as two test processes at once need.
    void open() {
        SteamBindService::setConfigurationOverride(
            SteamSignInConfiguration{stateHintReturnURL, "SAMPLEKEY", browser->endpoint(), backend().origin()});
        showInTab(std::make_shared<ui::ViewController>(), 4);
        navigation->pushViewController(std::make_shared<SteamBindViewController>(), false);
        harness->advance(0.1);
        // Replaced only after the screen has been pushed and drawn, since the hint keeps the
        // address it was opened with.
        SteamBindService::setConfigurationOverride(SteamSignInConfiguration{
            SteamOpenIDBrowser::freeReturnURL(), "SAMPLEKEY", browser->endpoint(), backend().origin()});
    }
    // For loads that get an answer. A test that is offline or signed out calls open() directly,
    // because its request may not reach the back end to be counted.
    void openAnswered(MockReply info) {
        backend().on("GET", stateInfoPath, std::move(info));
        open();
        waitForRequests("GET", stateInfoPath, 1);
        harness->advance(0.5);
    }
    void tapBind() {
        // Taken before the tap, so the wait below ends on a newly opened URL and not on an earlier
        // one.
        const std::size_t opened = harness->openedURLs().size();
        ASSERT_TRUE(harness->tap("去绑定 Steam"));
        harness->advance(0.5);
        waitFor([&] { return harness->openedURLs().size() > opened; }, "the sign-in request handed to the browser");
    }
    void waitForToastShown(const std::string& text) {
        waitFor([&] { return toastShows(text); }, text.c_str());
        harness->advance(0.3);
    }
    // Requires all three texts at once, so a screen that is half updated does not count as
    // unbound.
    bool unboundLook() const {
        return harness->findByText("未绑定 Steam") && harness->findByText("SteamID:--") &&
               harness->findByText("去绑定 Steam");
    }

    std::unique_ptr<SteamOpenIDBrowser> browser;
};

TEST_F(SteamStatesTest, HintNamesTheAddressItWasOpenedWith) {
    openAnswered(MockReply::envelope(bindRecord(false)));
    EXPECT_TRUE(harness->findContainingText(std::string("回调地址 ") + stateHintReturnURL + " 与"));
    EXPECT_TRUE(snapshotState(*harness, "steam/unbound", true));
}

TEST_F(SteamStatesTest, ALongNameAndItsId) {
    openAnswered(MockReply::envelope(bindRecord(true, "76561198000000042", longName)));
    EXPECT_TRUE(harness->findByText(longName));
    EXPECT_TRUE(harness->findByText("SteamID:76561198000000042"));
    EXPECT_TRUE(snapshotState(*harness, "steam/bound-long", true));
}

TEST_F(SteamStatesTest, OfflineOrSignedOutTheLoadSaysItFailed) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* reason;
    };
    const Case cases[] = {
        {"steam/offline", [this] { goOffline(); }, "无法连接到服务器"},
        {"steam/session-expired", [this] { expireSession(); }, "登录已过期"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Registered for both rows, but the offline row expects the connection message, so there
        // the load fails before this 401 matters.
        backend().on("GET", stateInfoPath, MockReply::envelope(nullptr, 401, "未授权", 401));
        // Runs before the screen opens, so that its very first load meets the failure.
        c.arrange();
        open();
        EXPECT_TRUE(letRepeatsRunOutUntilShown(std::string("绑定信息加载失败:") + c.reason)) << "the card says why";
        EXPECT_TRUE(harness->toastTexts().empty()) << "once: no toast says it again";
        harness->advance(0.3);
        EXPECT_FALSE(harness->findByText("加载中...")) << "the overlay ends";
        EXPECT_FALSE(harness->findByText("去绑定 Steam")) << "no bind for an account that may be bound";
        EXPECT_FALSE(harness->findByText(SteamBindViewController::title) && harness->findByText("解绑 Steam"));
        EXPECT_TRUE(snapshotState(*harness, c.name, true));
        // Also undoes the offline or expired state, which would otherwise carry into the next row.
        TearDown();
        SetUp();
    }
}

TEST_F(SteamStatesTest, ASignInCancelledOrRefusedLeavesItUnbound) {
    struct Case {
        const char* name;
        bool cancel;
        const char* toast;
    };
    // The name serves as trace text and as the picture's path, so it has to be unique.
    const Case cases[] = {
        {"steam/bind-cancelled", true, "已取消"},
        {"steam/bind-refused", false, "绑定上报失败:Steam 授权校验失败"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openAnswered(MockReply::envelope(bindRecord(false)));
        // An empty player list lets the lookup finish without a name or avatar, and the bind goes
        // on to its report.
        backend().onRoot("GET", SteamOpenIDBrowser::webAPIPath,
                         MockReply::json({{"response", {{"players", json::array()}}}}));
        // Only the second row gets this far: closing the sheet ends the sign-in before anything is
        // reported.
        backend().on("POST", stateBindPath, MockReply::envelope(nullptr, 400, "Steam 授权校验失败"));
        tapBind();
        if (c.cancel) ASSERT_TRUE(harness->tap("取消"));
        else EXPECT_EQ(browser->deliver(browser->assertion("76561198000000042")), 200);
        waitForToastShown(c.toast);
        EXPECT_FALSE(toastShows("Steam 绑定成功"));
        EXPECT_TRUE(unboundLook());
        EXPECT_FALSE(harness->findByText("加载中..."));
        // The sign-in sheet has finished leaving.
        harness->advance(0.7);
        EXPECT_FALSE(harness->findByText("已在浏览器中打开登录页面…"));
        // One second of harness time has passed since the toast was seen (0.3 and then 0.7), and
        // the picture is meant to include it, so its presence is checked again.
        EXPECT_TRUE(toastShows(c.toast));
        EXPECT_TRUE(snapshotState(*harness, c.name, true));
        TearDown();
        SetUp();
    }
}

TEST_F(SteamStatesTest, AnUnbindThatFailedKeepsTheBinding) {
    openAnswered(MockReply::envelope(bindRecord(true, "76561198000000042", "夜行者")));
    // The alert is confirmed, so the request is really sent; the 500 is what must leave the name
    // and the unbind button as they were.
    backend().on("DELETE", stateBindPath, MockReply::envelope(nullptr, 500, "服务繁忙"));
    ASSERT_TRUE(harness->tap("解绑 Steam"));
    harness->advance(0.5);
    ASSERT_TRUE(harness->chooseAlertAction("解绑"));
    waitForToastShown("解绑失败:服务繁忙");
    EXPECT_TRUE(harness->findByText("夜行者"));
    EXPECT_TRUE(harness->findByText("解绑 Steam"));
    EXPECT_TRUE(snapshotState(*harness, "steam/unbind-failed", true));
}

} // namespace
