/*
 * Drives the Steam binding screen through a UI harness against a mock back end, and checks both
 * what it draws and which requests it sends. The fixture adds a simulated browser and OpenID
 * provider, so a sign-in runs from the tapped button over the loopback return address to the
 * profile lookup and the bind report. A test registers its replies first, opens the screen, acts
 * on it, waits for a text, toast or request, and then asserts. The service's configuration
 * override is static state shared by the fixture and the screen, so it is set on set-up, swapped
 * while the screen opens and cleared on teardown.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Navigation/Screens/Me.h"
#include "Services/SteamBindService.h"
#include "Views/Steam/SteamBindViewController.h"
#include "platform/core/URL.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/system/Device.h"
#include "support/PostScreenTest.h"
#include "support/SteamOpenIDBrowser.h"

namespace {

using nlohmann::json;
using posttest::MockReply;
using testsupport::ScreenHarness;
using testsupport::SteamOpenIDBrowser;

constexpr const char* infoPath = "/cs/steam/bind/info";
constexpr const char* bindPath = "/cs/steam/bind";
constexpr const char* steamId = "76561198000000042";
// The bundle's return address, named by the hint in the pictures.
constexpr const char* pictureReturnURL = "http://127.0.0.1:38917/steam/callback";

// An optional without a value leaves its key out of the record instead of writing null or an empty
// string. The screen tells the two apart: record(true, std::nullopt) is drawn as "SteamID:--",
// record(true, "") as "SteamID:".
json record(bool bound, std::optional<std::string> id, std::optional<std::string> name = std::nullopt,
            std::optional<std::string> avatar = std::nullopt) {
    json r = {{"bound", bound}, {"is_prime", false}, {"vac_ban", false}, {"cs_play_hour", 0}};
    if (id) r["steam64_id"] = *id;
    if (name) r["steam_name"] = *name;
    if (avatar) r["avatar"] = *avatar;
    return r;
}

class SteamBindTest : public posttest::PostScreenTest {
protected:
    void SetUp() override {
        // The order matters: the browser is built on the harness the base class sets up, and
        // configure() asks the browser for its endpoint.
        PostScreenTest::SetUp();
        browser = std::make_unique<SteamOpenIDBrowser>(*harness);
        configure("SAMPLEKEY");
    }
    void TearDown() override {
        // The override is static and would outlive this fixture, leaving the next test with the
        // origin of a back end that is gone.
        SteamBindService::setConfigurationOverride(std::nullopt);
        // The browser was given a reference to the harness, so it goes before the base class tears
        // down.
        browser.reset();
        PostScreenTest::TearDown();
    }

    // Each call takes a new free return address as well as the given key. The last field points
    // the profile lookup at the mock back end, which is why lookups() can find it among the
    // recorded requests.
    void configure(const std::string& key) {
        returnURL = SteamOpenIDBrowser::freeReturnURL();
        SteamBindService::setConfigurationOverride(
            SteamSignInConfiguration{returnURL, key, browser->endpoint(), backend().origin()});
    }
    // The screen's hint names the return address it was opened with: a fixed one, so that its
    // pictures are the same from run to run; the sign-in then listens on the free port configured.
    void open(MockReply info) {
        // Registered before the push, because the screen asks for the binding as soon as it is
        // shown.
        backend().on("GET", infoPath, std::move(info));
        const SteamSignInConfiguration configured = SteamBindService::configuration();
        SteamSignInConfiguration shown = configured;
        shown.returnURL = pictureReturnURL;
        SteamBindService::setConfigurationOverride(shown);
        show(std::make_shared<ui::ViewController>());
        navigation->pushViewController(std::make_shared<SteamBindViewController>(), false);
        harness->advance(0.1);
        SteamBindService::setConfigurationOverride(configured);
        // A recorded request says only that the screen asked. The step after it gives the reply
        // time to be drawn; with a held reply the screen is still waiting when open() returns.
        waitForRequests("GET", infoPath, 1);
        harness->advance(0.1);
    }
    // Serves a real 16 by 16 PNG from the mock back end and returns its absolute URL, so that the
    // avatar can load without any outside network.
    std::string avatarPicture() {
        const std::vector<std::uint8_t> png = ui::Image::fromColor(ui::Color(0.9, 0.5, 0.1, 1), {16, 16})->pngData();
        backend().onRoot("GET", "/pictures/steam.png",
                         MockReply::text(std::string(png.begin(), png.end()), 200, "image/png"));
        return backend().origin() + "/pictures/steam.png";
    }
    // Taps the bind button and lets the sign-in sheet come up: the sign-in request is handed to the
    // browser once the loopback return address listens, which a loaded machine may take a while to do.
    void tapBind() {
        // Counted before the tap, so that a second bind in the same test waits for its own
        // request: with one URL already opened, the wait ends at two.
        const std::size_t opened = harness->openedURLs().size();
        ASSERT_TRUE(harness->tap("去绑定 Steam"));
        harness->advance(0.5);
        waitFor([&] { return harness->openedURLs().size() > opened; }, "the sign-in request handed to the browser");
    }
    // The browser comes back with the provider's answer (changed as given).
    void comeBack(const std::vector<std::pair<std::string, std::string>>& changes = {}) {
        // Starts from an assertion the sign-in accepts and overwrites single fields, so a refused
        // sign-in can be put down to the fields a case names.
        auto fields = browser->assertion(steamId);
        for (const auto& [name, value] : changes) fields[name] = value;
        // The return address answers 200 for an altered assertion too. A refusal shows on the
        // screen, not in this status.
        EXPECT_EQ(browser->deliver(fields), 200);
    }
    void waitForToast(const std::string& text) {
        waitFor([&] { return toastShows(text); }, text.c_str());
        harness->advance(0.1);
    }
    // Binding and unbinding share one path, so the method is what keeps the DELETE requests out of
    // this list.
    std::vector<testsupport::RecordedRequest> reports() { return backend().requests("POST", bindPath); }
    std::vector<testsupport::RecordedRequest> lookups() {
        return backend().requests("GET", SteamOpenIDBrowser::webAPIPath);
    }
    // Gives the symbol's name while the placeholder is shown and an empty string once a loaded
    // picture has replaced it. An empty string also results when no image view is found, so it is
    // used together with checks of the rest of the look.
    std::string avatarSymbol() const {
        auto* avatar = harness->find<ui::ImageView>();
        return avatar ? ScreenHarness::symbolName(*avatar) : std::string();
    }
    // Uses EXPECT for all three texts, so one run reports each part of the look that is wrong,
    // with the missing text as the message.
    void expectLook(const char* name, const char* idLine, const char* button) {
        EXPECT_TRUE(harness->findByText(name)) << name;
        EXPECT_TRUE(harness->findByText(idLine)) << idLine;
        EXPECT_TRUE(harness->findByText(button)) << button;
    }

    std::unique_ptr<SteamOpenIDBrowser> browser;
    std::string returnURL;
};

TEST_F(SteamBindTest, RecordsAreDrawnBoundOrUnbound) {
    struct Case {
        const char* name;
        MockReply reply;
        const char* nameLine;
        const char* idLine;
        const char* status;
        const char* button;
    };
    const char* unboundStatus = "绑定 Steam 后可参与 CS2 匹配、房间、反作弊校验";
    const char* boundStatus = "已绑定,可在房间匹配中使用 Steam 资料";
    // Either the flag or an id is enough to count as bound: a false flag with "0765" and a true
    // flag without an id both offer the unbind. A missing name is drawn as "Steam 用户" and a
    // missing id as "--", while an empty id stays empty.
    const Case cases[] = {
        {"not bound", MockReply::envelope(record(false, std::nullopt)), "未绑定 Steam", "SteamID:--", unboundStatus,
         "去绑定 Steam"},
        {"bound with name and id", MockReply::envelope(record(true, steamId, "夜行者")), "夜行者",
         "SteamID:76561198000000042", boundStatus, "解绑 Steam"},
        {"flag false but an id: bound", MockReply::envelope(record(false, "0765", "n")), "n", "SteamID:0765",
         boundStatus, "解绑 Steam"},
        {"bound without an id", MockReply::envelope(record(true, std::nullopt, "n")), "n", "SteamID:--", boundStatus,
         "解绑 Steam"},
        {"bound with an empty id", MockReply::envelope(record(true, "", "n")), "n", "SteamID:", boundStatus,
         "解绑 Steam"},
        {"bound without a name", MockReply::envelope(record(true, steamId)), "Steam 用户", "SteamID:76561198000000042",
         boundStatus, "解绑 Steam"},
        // Not known is not unbound: no bind is offered for what may be bound, but a retry; the card
        // says why, and no toast says it again.
        {"the load fails", MockReply::envelope(nullptr, 500, "服务繁忙"), "绑定状态未知", "SteamID:--",
         "绑定信息加载失败:服务繁忙", "重试"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.reply);
        // The status line comes with the answer, so once it shows, the name, id and button can be
        // checked without waits of their own.
        waitFor([&] { return harness->findByText(c.status) != nullptr; }, c.status);
        expectLook(c.nameLine, c.idLine, c.button);
        EXPECT_TRUE(harness->toastTexts().empty());
        EXPECT_EQ(avatarSymbol(), "person.crop.circle") << "no avatar in the record: the placeholder stays";
        EXPECT_FALSE(harness->findByText("加载中...")) << "the overlay ends";
        // Rebuilds the fixture by hand, so that each row starts with a new harness and request
        // counts from zero. The loop ends on SetUp because the framework still runs its own
        // TearDown after the test.
        TearDown();
        SetUp();
    }
    // An empty name is not a missing one: it is drawn as it is, where the row without a name got
    // "Steam 用户". An avatar that is no URL leaves the placeholder in place.
    open(MockReply::envelope(record(true, steamId, "", "not a url")));
    EXPECT_TRUE(harness->findByText("")) << "an empty name stays empty";
    EXPECT_EQ(avatarSymbol(), "person.crop.circle");
    EXPECT_TRUE(harness->findByText(std::string("提示:iCloud/钥匙串会弹出浏览器授权,请保证回调地址 ") +
                                    pictureReturnURL + " 与 Steam 开发者后台登记一致。"))
        << "the hint names the return address itself";
}

TEST_F(SteamBindTest, ABindingNotKnownOffersNoBindAndARetryReadsIt) {
    // The gate holds the reply back, so the screen can be examined while the binding is still
    // unknown; without it the failure could already be drawn.
    auto answered = std::make_shared<testsupport::MockGate>();
    open(MockReply(MockReply::envelope(nullptr, 500, "服务繁忙")).heldUntil(answered));
    for (const char* claim : {"未绑定 Steam", "去绑定 Steam", "解绑 Steam"})
        EXPECT_FALSE(harness->findByText(claim)) << claim << " before the binding is known";
    answered->open();
    waitFor([&] { return harness->findByText("绑定信息加载失败:服务繁忙") != nullptr; }, "the card says why");
    EXPECT_TRUE(harness->toastTexts().empty()) << "the card says it, once";
    EXPECT_FALSE(harness->findByText("未绑定 Steam"));
    EXPECT_FALSE(harness->findByText("去绑定 Steam"));
    harness->advance(3);
    EXPECT_TRUE(harness->snapshot("Steam/unknown.png"));

    // Replaces the failing reply on the same path, so that the retry gets a bound record.
    backend().on("GET", infoPath, MockReply::envelope(record(true, steamId, "夜行者")));
    ASSERT_TRUE(harness->tap("重试"));
    // The count runs from the start of the fixture: one request for the first load and one for the
    // retry.
    waitForRequests("GET", infoPath, 2);
    waitFor([&] { return harness->findByText("解绑 Steam") != nullptr; }, "the binding");
    expectLook("夜行者", "SteamID:76561198000000042", "解绑 Steam");
    // The retry sits on the button that starts a sign-in in the unbound state, so the test makes
    // sure the tap only read the binding.
    EXPECT_TRUE(harness->openedURLs().empty()) << "the retry started no sign-in";
    EXPECT_TRUE(reports().empty());
}

TEST_F(SteamBindTest, BindingRunsTheSignInLooksTheProfileUpAndReportsIt) {
    open(MockReply::envelope(record(false, std::nullopt)));
    const std::string picture = avatarPicture();
    backend().onRoot("GET", SteamOpenIDBrowser::webAPIPath,
                     MockReply::json({{"response",
                                       {{"players", json::array({{{"steamid", steamId},
                                                                  {"personaname", "夜行者"},
                                                                  {"avatarmedium", "m.png"},
                                                                  {"avatarfull", picture}}})}}}}));
    // The info path still answers "not bound" in this test, so the bound look checked at the end
    // cannot come from reading the binding again.
    backend().on("POST", bindPath, MockReply::envelope(record(true, steamId, "夜行者", picture)));
    tapBind();
    EXPECT_TRUE(harness->findById("webAuthentication.waitSheet")) << "the sign-in sheet is up";
    ASSERT_EQ(harness->openedURLs().size(), 1u);
    comeBack();
    // The toast comes after the whole chain of confirmation, lookup and report, so the request
    // counts below are final by then.
    waitForToast("Steam 绑定成功");

    ASSERT_EQ(backend().requests("POST", SteamOpenIDBrowser::providerPath).size(), 1u) << "the provider confirmed";
    ASSERT_EQ(lookups().size(), 1u);
    EXPECT_EQ(lookups()[0].queryValue("key"), "SAMPLEKEY");
    EXPECT_EQ(lookups()[0].queryValue("steamids"), steamId);
    ASSERT_EQ(reports().size(), 1u);
    const json body = reports()[0].json();
    EXPECT_EQ(body["steam64_id"], steamId);
    EXPECT_EQ(body["steam_name"], "夜行者");
    EXPECT_EQ(body["avatar"], picture) << "avatarfull before avatarmedium";
    for (const char* unknown : {"is_prime", "vac_ban", "cs_play_hour"})
        EXPECT_FALSE(body.contains(unknown)) << unknown << ": what the client does not know is left out";
    EXPECT_EQ(body["device_id"], ui::Device::identifierForVendor());
    // A default of "" turns a missing key into two failed expectations below instead of an
    // exception.
    const std::string assertion = body.value("openid_assertion", "");
    EXPECT_NE(assertion.find("openid.mode=id_res"), std::string::npos);
    EXPECT_NE(assertion.find("state="), std::string::npos) << "the callback's query, unchanged";

    // The picture is fetched by a request of its own and may arrive after the toast, so the
    // placeholder's disappearance is waited for.
    waitFor([&] { return avatarSymbol().empty(); }, "the avatar");
    expectLook("夜行者", "SteamID:76561198000000042", "解绑 Steam");
    EXPECT_FALSE(harness->findByText("加载中..."));
    harness->advance(3);
    harness->snapshot("Steam/bound.png");
}

TEST_F(SteamBindTest, WhatTheLookupGivesDecidesNameAndAvatar) {
    struct Case {
        const char* name;
        // Without a value the key stays the "SAMPLEKEY" that SetUp configured.
        std::optional<std::string> key;
        std::optional<MockReply> reply;
        std::optional<std::string> sentName;
        std::optional<std::string> sentAvatar;
        std::size_t lookups = 1;
    };
    // The lookup is optional for the bind: each row ends in the success toast, whatever the lookup
    // gave. An empty player list, an empty name and a 403 page give nothing to send;
    // "avatarmedium" is used when "avatarfull" is absent, so "m.png" is sent. A key containing
    // "REPLACE" or "YOUR_" stops the lookup before any request, hence the expected count of 0.
    const Case cases[] = {
        {"empty players", std::nullopt, MockReply::json({{"response", {{"players", json::array()}}}}), std::nullopt,
         std::nullopt},
        {"only avatarmedium", std::nullopt,
         MockReply::json(
             {{"response", {{"players", json::array({{{"personaname", "x"}, {"avatarmedium", "m.png"}}})}}}}),
         "x", "m.png"},
        {"an empty name", std::nullopt,
         MockReply::json({{"response", {{"players", json::array({{{"personaname", ""}}})}}}}), std::nullopt,
         std::nullopt},
        {"no JSON", std::nullopt, MockReply::text("<html>403</html>", 403), std::nullopt, std::nullopt},
        {"a key with REPLACE", "MY_REPLACE_KEY", std::nullopt, std::nullopt, std::nullopt, 0},
        {"a key with YOUR_", "YOUR_KEY", std::nullopt, std::nullopt, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(MockReply::envelope(record(false, std::nullopt)));
        // The rows with an unusable key register no reply, since no lookup is expected from them.
        if (c.reply) backend().onRoot("GET", SteamOpenIDBrowser::webAPIPath, *c.reply);
        backend().on("POST", bindPath, MockReply::envelope(record(true, steamId, c.sentName)));
        tapBind();
        // The key changed while the sign-in ran: the lookup reads it when the sign-in is done.
        if (c.key) configure(*c.key);
        comeBack();
        waitForToast("Steam 绑定成功");
        EXPECT_EQ(lookups().size(), c.lookups);
        ASSERT_EQ(reports().size(), 1u);
        const json body = reports()[0].json();
        // A name the lookup could not give is left out, never sent as a stand-in over the real one.
        EXPECT_EQ(body.contains("steam_name"), c.sentName.has_value());
        if (c.sentName) {
            EXPECT_EQ(body["steam_name"], *c.sentName);
        }
        EXPECT_EQ(body.contains("avatar"), c.sentAvatar.has_value()) << "no \"avatar\" key without one";
        if (c.sentAvatar) {
            EXPECT_EQ(body["avatar"], *c.sentAvatar);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(SteamBindTest, ASignInThatEndsWithoutAnAccountReportsNothing) {
    struct Case {
        const char* name;
        bool cancel;
        std::vector<std::pair<std::string, std::string>> changes;
        const char* toast;
    };
    // The second row moves the claimed id and the identity together, so the two still agree and
    // only their host is wrong. The third row's signed list leaves out return_to, which OpenID 2.0
    // requires to be signed.
    const Case cases[] = {
        {"closing the sheet", true, {}, "已取消"},
        {"a claimed id on another host",
         false,
         {{"openid.claimed_id", "https://evil.example/openid/id/76561198000000042"},
          {"openid.identity", "https://evil.example/openid/id/76561198000000042"}},
         "Steam 授权失败:Steam 授权校验失败,请重试"},
        {"a field not signed",
         false,
         {{"openid.signed", "op_endpoint,claimed_id,identity,response_nonce"}},
         "Steam 授权失败:Steam 授权校验失败,请重试"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(MockReply::envelope(record(false, std::nullopt)));
        tapBind();
        if (c.cancel) {
            ASSERT_TRUE(harness->tap("取消"));
        } else {
            comeBack(c.changes);
        }
        waitForToast(c.toast);
        // Comparing the whole list, not just searching it, also catches a second toast for the
        // same failure.
        EXPECT_EQ(harness->toastTexts(), std::vector<std::string>{c.toast}) << "only the screen's own notice";
        EXPECT_TRUE(reports().empty());
        // No lookup either: the sign-in is rejected before the profile is asked for, so an
        // unverified id goes nowhere.
        EXPECT_TRUE(lookups().empty());
        expectLook("未绑定 Steam", "SteamID:--", "去绑定 Steam");
        EXPECT_FALSE(harness->findByText("加载中..."));
        TearDown();
        SetUp();
    }
}

TEST_F(SteamBindTest, AFailedReportKeepsTheLook) {
    struct Case {
        const char* name;
        MockReply reply;
        const char* toast;
    };
    // In the second row the request itself succeeds, but the returned record has neither the flag
    // nor an id. The screen goes by the record and reports a failure.
    const Case cases[] = {
        {"refused", MockReply::envelope(nullptr, 400, "Steam 授权校验失败"), "绑定上报失败:Steam 授权校验失败"},
        {"a record that is not bound", MockReply::envelope(record(false, std::nullopt)),
         "绑定上报失败:服务器未记录绑定"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(MockReply::envelope(record(false, std::nullopt)));
        backend().onRoot("GET", SteamOpenIDBrowser::webAPIPath,
                         MockReply::json({{"response", {{"players", json::array()}}}}));
        backend().on("POST", bindPath, c.reply);
        tapBind();
        comeBack();
        waitForToast(c.toast);
        EXPECT_FALSE(toastShows("Steam 绑定成功"));
        expectLook("未绑定 Steam", "SteamID:--", "去绑定 Steam");
        EXPECT_FALSE(harness->findByText("加载中..."));
        harness->advance(3);
        tapBind();
        // One URL from the failed attempt and one from this tap, which shows that the failure left
        // the button usable.
        EXPECT_EQ(harness->openedURLs().size(), 2u) << "the button binds again";
        TearDown();
        SetUp();
    }
}

TEST_F(SteamBindTest, UnbindingAsksFirst) {
    open(MockReply::envelope(record(true, steamId, "夜行者")));
    // The replies are handed out in order: the first DELETE fails and the second succeeds. A
    // request sent by the cancelled alert would use up the failure and shift both later steps.
    backend().on("DELETE", bindPath,
                 std::vector<MockReply>{MockReply::envelope(nullptr, 500, "服务繁忙"), MockReply::envelope(nullptr)});
    ASSERT_TRUE(harness->tap("解绑 Steam"));
    harness->advance(0.5);
    ui::AlertController* alert = harness->alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "解绑 Steam");
    EXPECT_EQ(alert->message(), "解绑后将无法使用 Steam 匹配房间,确认解绑?");
    EXPECT_TRUE(harness->snapshot(ScreenHarness::snapshotPath("Steam/unbind-alert.png")));
    ASSERT_TRUE(harness->chooseAlertAction("取消"));
    // Gives a request sent by mistake time to arrive; checked at once, the empty list would prove
    // little.
    settle();
    EXPECT_TRUE(backend().requests("DELETE", bindPath).empty()) << "取消 sends nothing";

    ASSERT_TRUE(harness->tap("解绑 Steam"));
    harness->advance(0.5);
    ASSERT_TRUE(harness->chooseAlertAction("解绑"));
    waitForToast("解绑失败:服务繁忙");
    expectLook("夜行者", "SteamID:76561198000000042", "解绑 Steam");
    harness->advance(3);

    ASSERT_TRUE(harness->tap("解绑 Steam"));
    harness->advance(0.5);
    ASSERT_TRUE(harness->chooseAlertAction("解绑"));
    waitForToast("已解绑");
    // Two requests for three alerts: the cancelled one sent nothing, the other two one each.
    const auto deletes = backend().requests("DELETE", bindPath);
    ASSERT_EQ(deletes.size(), 2u);
    EXPECT_TRUE(deletes[1].body.empty()) << "no parameters";
    expectLook("未绑定 Steam", "SteamID:--", "去绑定 Steam");
    harness->advance(3);
    harness->snapshot("Steam/unbound.png");
    tapBind();
    // No sign-in ran earlier in this test, so the single URL belongs to this tap.
    EXPECT_EQ(harness->openedURLs().size(), 1u) << "after an unbind the button binds";
}

// Shown again, the screen reads the binding again quietly: a change made elsewhere shows, a failed
// read keeps the binding shown without a word, and a read held over an unbind never brings the
// binding back over the unbind's answer.
TEST_F(SteamBindTest, ShownAgainItReadsTheBindingAgainAndAWriteOutranksAnOlderRead) {
    open(MockReply::envelope(record(false, std::nullopt)));
    expectLook("未绑定 Steam", "SteamID:--", "去绑定 Steam");
    // Covers the screen with another controller and pops it again, so the same instance reappears.
    // That sets off the new read, where pushing a new screen would test a first load.
    const auto coverAndReturn = [&] {
        navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
        harness->advance(0.1);
        navigation->popViewController(false);
        harness->advance(0.1);
    };

    backend().on("GET", infoPath, MockReply::envelope(record(true, steamId, "夜行者")));
    coverAndReturn();
    // Request counts add up over the test: the first load made one, and each return adds another,
    // giving 2, 3 and 4.
    waitForRequests("GET", infoPath, 2);
    expectLook("夜行者", "SteamID:76561198000000042", "解绑 Steam");

    backend().on("GET", infoPath, MockReply::envelope(nullptr, 500, "服务繁忙"));
    coverAndReturn();
    waitForRequests("GET", infoPath, 3);
    // The failed reply needs time to be handled, or the unchanged look below would only show that
    // it had not arrived.
    harness->advance(0.1);
    expectLook("夜行者", "SteamID:76561198000000042", "解绑 Steam");
    EXPECT_FALSE(harness->findByText("绑定状态未知")) << "a binding read before is not made unknown";
    EXPECT_TRUE(harness->toastTexts().empty()) << "a quiet read's failure says nothing";

    // This read carries the bound record but is held until after the unbind, so the older answer
    // arrives last. If the screen took whichever answer came last, the name and the unbind button
    // would return.
    auto older = std::make_shared<testsupport::MockGate>();
    backend().on("GET", infoPath, MockReply(MockReply::envelope(record(true, steamId, "夜行者"))).heldUntil(older));
    backend().on("DELETE", bindPath, MockReply::envelope(nullptr));
    coverAndReturn();
    waitForRequests("GET", infoPath, 4);
    ASSERT_TRUE(harness->tap("解绑 Steam"));
    harness->advance(0.5);
    ASSERT_TRUE(harness->chooseAlertAction("解绑"));
    waitForToast("已解绑");
    // Opened only after the unbind's toast, which fixes the order: read asked, unbind answered,
    // read answered.
    older->open();
    // The released reply must have reached the screen before the look is checked; otherwise the
    // test would pass without the late answer being dropped.
    ASSERT_TRUE(harness->waitForRepliesOnTheirWay());
    settle();
    harness->advance(0.1);
    expectLook("未绑定 Steam", "SteamID:--", "去绑定 Steam");
    EXPECT_FALSE(harness->findByText("夜行者")) << "the read held over the unbind is dropped";
}

// Builds the screen through the factory instead of its constructor, as open() does. The cast gives
// null if the factory returns any other controller, so a placeholder screen would fail here.
TEST_F(SteamBindTest, TheMeTabsFactoryOpensTheRealScreen) {
    backend().on("GET", infoPath, MockReply::envelope(record(false, std::nullopt)));
    show(std::make_shared<ui::ViewController>());
    navigation->pushViewController(Screens::makeSteamBind(), false);
    harness->advance(0.1);
    waitForRequests("GET", infoPath, 1);
    EXPECT_TRUE(dynamic_cast<SteamBindViewController*>(navigation->topViewController()));
    EXPECT_EQ(navigation->topViewController()->title(), "Steam 绑定");
    EXPECT_TRUE(harness->findByText("去绑定 Steam"));
}

} // namespace
