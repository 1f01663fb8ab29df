// The screen contract's case (k), held on every name of the screen table: nothing begun under one
// session lands in the next. The sample account opens the screen, and its reads are held behind a
// gate: a screen of the writes table (ScreenWrites.h) is opened first and then read again and
// written to, with both held. The sample account signs out as the settings screen does, a second
// account signs in through the sign-in screen and opens the same screen, which loads as its own.
// Then the held replies come: every other one (the first among them) as the 401 of an expired
// session, the rest as the back end's answers with every text a user reads marked as the first
// user's. The first user's screen is kept alive meanwhile, as a screen some closure still held would
// be. On the second user's screen nothing of them shows, no toast comes, no request goes out after
// them (no renewal, nothing sent again with the second user's token), and the session stored is
// still the second user's.
//
// A screen whose opening holds nothing (it sends nothing of its own as it opens, and has no write
// in the writes table) is in holdsNothing below, with the reason; the case checks that it held
// nothing indeed.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ContractProxy.h"
#include "Models/UserModels.h"
#include "Navigation/MainTabBarController.h"
#include "Navigation/Screens/Account.h"
#include "Services/CacheService.h"
#include "Services/Endpoints/AccountEndpoints.h"
#include "Views/Common/NeonTextField.h"
#include "Views/Common/Toast.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/Window.h"
#include "ScreenWrites.h"
#include "SendsNothing.h"

// Named, not anonymous: the contract's files share a unity batch, and so their anonymous namespace.
namespace sessionchange {

using contract::dataTexts;
using contract::joined;
using contract::MockGate;
using contract::MockReply;
using contract::Proxy;
using contract::RecordedRequest;

// The second account, registered on the sample back end the first time a case needs it.
constexpr const char* secondPhone = "13900139000";
constexpr const char* secondPassword = "second2026";
constexpr const char* sampleSmsCode = "123456";

// What a user reads of the first user's answers carries this.
constexpr std::string_view firstUserMarker = "「甲」";

// Screens whose opening holds nothing: they send nothing of their own as they open (the contract's
// table, and the launch page), and have no write in the writes table, so no reply of theirs can come
// after the session changed.
const std::map<std::string_view, std::string_view>& holdsNothing() {
    static const std::map<std::string_view, std::string_view> screens = [] {
        std::map<std::string_view, std::string_view> table = contract::sendsNothing();
        table["splash"] = "the launch page shows the program's own picture and moves on; it reads nothing";
        table["login"] = "the sign-in form: it sends only when the user signs in, which begins the next session";
        table["live-room-enhanced"] = "opened with the room as the live lists hand it on; its socket is the live "
                                      "socket's own case (LiveWebSocketServiceTests)";
        return table;
    }();
    return screens;
}

class SessionChangeTest : public contract::ScreenCaseTest {
protected:
    void SetUp() override {
        ScreenCaseTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(registerSecondAccount());
    }
    void TearDown() override {
        firstUsers->open();
        firstScreen.reset();
        ScreenCaseTest::TearDown();
    }

    // The second account on this back end: registered once; a number already taken is the same
    // account, registered by an earlier case.
    bool registerSecondAccount() {
        static const testsupport::SampleBackend* registeredOn = nullptr;
        if (registeredOn == backend) return true;
        std::optional<Result<UserItem>> registered;
        NetworkService::registerUser(secondPhone, secondPassword, sampleSmsCode,
                                     [&registered](Result<UserItem> user) { registered = std::move(user); });
        if (!harness->waitUntil([&] { return registered.has_value(); }, 60)) return false;
        const bool taken = !*registered && registered->error().message() == "该手机号已注册";
        if (!*registered && !taken) {
            ADD_FAILURE() << "the second account: " << registered->error().errorDescription();
            return false;
        }
        // Registering signed nothing in: the sample account's session stays.
        registeredOn = backend;
        return true;
    }

    // From now on every API reply is held behind `firstUsers`: every other one, the first among
    // them, as the 401 of an expired session, the others as the back end's answers, marked.
    void holdTheFirstUsersReplies() {
        proxy->setRule([this, count = std::make_shared<std::atomic<int>>(0)](const RecordedRequest& request) {
            if (!Proxy::isApi(request)) return proxy->forward(request);
            MockReply reply =
                (*count)++ % 2 == 0 ? MockReply::empty(401) : Proxy::marked(proxy->forward(request), firstUserMarker);
            return reply.heldUntil(firstUsers);
        });
    }

    // The first user signs out as the settings screen does: the session and the cache go, and the
    // sign-in screen becomes the window's root.
    void signOut() {
        CacheService::shared().clearAll();
        harness->window().setRootViewController(std::make_shared<ui::NavigationController>(Screens::makeLogin()));
        harness->advance(0.5);
    }

    // The second account signs in through the sign-in screen, which gives way to the main tabs. The
    // Home tab's reads are refused meanwhile: what the case looks at is the screen opened after.
    void signInAsSecondAccount() {
        proxy->setRule([this](const RecordedRequest& request) {
            return Proxy::isRead(request) ? Proxy::refusal("稍后再看") : proxy->forward(request);
        });
        std::vector<NeonTextField*> fields = harness->findAll<NeonTextField>();
        ASSERT_GE(fields.size(), 2u) << joined(harness->visibleTexts());
        harness->typeText(fields[0], secondPhone);
        harness->typeText(fields[1], secondPassword);
        ASSERT_TRUE(harness->tap("登 录"));
        ASSERT_TRUE(harness->waitUntil(
            [&] {
                harness->advance(0.1);
                return dynamic_cast<MainTabBarController*>(harness->window().rootViewController().get()) != nullptr;
            },
            60))
            << "the second account is not signed in; it shows " << joined(harness->visibleTexts());
        settle();
        proxy->setRule(nullptr);
    }

    std::shared_ptr<MockGate> firstUsers = std::make_shared<MockGate>();
    std::shared_ptr<ui::ViewController> firstScreen;
};

TEST_P(SessionChangeTest, K_NothingOfAnEndedSessionLandsInTheNext) {
    const auto write = contract::screenWrites().find(screen->name);
    const bool writes = write != contract::screenWrites().end();
    if (writes) {
        openScreen();
        holdTheFirstUsersReplies();
        coverAndUncover();
        EXPECT_TRUE(write->second.start(*harness)) << write->second.what;
    } else {
        holdTheFirstUsersReplies();
        openScreen();
    }
    const std::size_t held = harness->backend().heldReplyCount();
    if (const auto exempt = holdsNothing().find(screen->name); exempt != holdsNothing().end()) {
        EXPECT_EQ(held, 0u) << "listed as holding nothing (" << exempt->second << "), it held " << held;
        return;
    }
    ASSERT_GT(held, 0u) << "nothing was held: list it in holdsNothing with the reason";

    firstScreen = shown;
    signOut();
    ASSERT_NO_FATAL_FAILURE(signInAsSecondAccount());
    const std::optional<std::string> secondToken = CacheService::shared().token();
    const std::optional<UserItem> secondUser = CacheService::shared().currentUser();
    ASSERT_TRUE(secondToken && secondUser);
    openScreen();
    const std::vector<std::string> before = shownTexts();
    const std::size_t sentBefore = requests().size();

    // The clock stands still from here: whatever comes now is what the first user's answers bring.
    firstUsers->open();
    EXPECT_TRUE(harness->waitUntilQuiet(30));
    const std::vector<std::string> after = dataTexts(*harness);
    SCOPED_TRACE("the second user's screen showed: " + joined(before) +
                 "\nonce the first user's answers came: " + joined(after));
    std::vector<std::string> firstUsersTexts;
    for (const std::string& text : after)
        if (text.find(firstUserMarker) != std::string::npos && std::ranges::find(before, text) == before.end())
            firstUsersTexts.push_back(text);
    EXPECT_TRUE(firstUsersTexts.empty()) << "the first user's answers show: " << joined(firstUsersTexts);
    EXPECT_TRUE(harness->toastTexts().empty()) << "a toast: " << joined(harness->toastTexts());
    const std::vector<RecordedRequest> sent = requests();
    for (std::size_t index = sentBefore; index < sent.size(); ++index) {
        const RecordedRequest& request = sent[index];
        const std::string bearer = request.header("Authorization").value_or("");
        if (!Proxy::isApi(request) && bearer.find(*secondToken) == std::string::npos) continue;
        ADD_FAILURE() << "sent after the first user's answers came: " << request.method << " " << request.path
                      << (bearer.find(*secondToken) != std::string::npos ? ", with the second user's token" : "");
    }
    EXPECT_EQ(CacheService::shared().token(), secondToken) << "the second user's session was changed";
    const std::optional<UserItem> userNow = CacheService::shared().currentUser();
    EXPECT_TRUE(userNow && userNow->id == secondUser->id && userNow->nickname == secondUser->nickname)
        << "the stored user is no longer the second user: "
        << (userNow ? userNow->nickname.value_or("?") : std::string("none"));
    EXPECT_TRUE(dynamic_cast<MainTabBarController*>(harness->window().rootViewController().get()))
        << "the second user was signed out";
}

// Every name left out is a screen of the table, and none of them has a write in the writes table.
TEST(SessionChangeTable, LeavesOutOnlyScreensThatHoldNothing) {
    for (const auto& [name, reason] : holdsNothing()) {
        EXPECT_TRUE(ScreenNames::find(name)) << name;
        EXPECT_FALSE(contract::screenWrites().contains(name)) << name << " has a write, which case (k) holds";
        EXPECT_FALSE(reason.empty()) << name;
    }
}

std::vector<std::string> everyScreenName() {
    std::vector<std::string> names;
    for (const ScreenNames::NamedScreen& named : ScreenNames::all()) names.emplace_back(named.name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(EveryName, SessionChangeTest, ::testing::ValuesIn(everyScreenName()), contract::caseName);

} // namespace sessionchange
