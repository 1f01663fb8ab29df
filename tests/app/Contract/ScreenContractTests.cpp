// The contract every screen of the program keeps, held on every name of the screen table
// (app/Navigation/ScreenNames.cpp), signed in to the sample back end through a proxy that can fail
// every request or hold chosen replies:
//   (a) a failed load is a failure page: words and a retry in the page's place, never a blank page,
//       an empty list or "暂无…";
//   (b) shown again after another screen covered it, a screen that shows server data reads it again,
//       quietly: no loading overlay over what it shows;
//   (c) a reply to an older read never overwrites a newer one: the first reads held over a return
//       to the screen, the second answered, then the first released, the screen shows what the
//       second reads alone showed;
//   (d) a read held across a write and released after it leaves the write's result on screen;
//   (e) a load the server refused in its own words is a failure, with no retry beside the refusal.
// A screen left out of a part is in that part's table, with the reason.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Navigation/MainTabBarController.h"
#include "Navigation/ScreenNames.h"
#include "Services/CacheService.h"
#include "Services/NetworkService.h"
#include "Views/Common/LoadingView.h"
#include "Views/Common/Toast.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Window.h"
#include "support/MockBackend.h"
#include "support/SampleBackend.h"
#include "support/SampleScreenTest.h"
#include "support/ScreenHarness.h"
#include "support/TempHome.h"

#include "ContractProxy.h"
#include "ScreenWrites.h"
#include "SendsNothing.h"

namespace {

using testsupport::MockBackend;
using testsupport::MockGate;
using testsupport::MockReply;
using testsupport::RecordedRequest;
using testsupport::SampleBackend;
using testsupport::ScreenHarness;

// ---- The tables ---------------------------------------------------------------------------------

// (b) Screens that send something but read nothing to show as they open, so have nothing to read
// again when shown again (a screen of sendsNothing has nothing either). (c) leaves them out too:
// nothing is read again, so no reply can come late over a newer one.
const std::map<std::string_view, std::string_view> nothingToRefresh = {
    {"splash", "the launch page shows the program's own picture and moves on; nothing it shows is read"},
    {"ai-chat", "opening the service chat starts its session (a write); it shows only what is said in it"},
};

// Why a screen has nothing to read again, if it has nothing.
std::optional<std::string_view> nothingToReadAgain(std::string_view name) {
    if (const auto found = nothingToRefresh.find(name); found != nothingToRefresh.end()) return found->second;
    if (const auto found = contract::sendsNothing().find(name); found != contract::sendsNothing().end())
        return found->second;
    return std::nullopt;
}

// ---- The proxy ------------------------------------------------------------------------------------

// What the proxy in front of the sample back end does with the requests it gets.
enum class ProxyMode {
    pass,      // hands them on and back
    fail,      // answers every one with a server error
    refuse,    // answers every one with the server's refusal, in its own words
    holdFirst, // hands them on, and holds the answers, marked as the first reads', behind a gate
};

// What the server says as it refuses a request (case e).
constexpr std::string_view refusalWords = "没有权限查看";

// What a user reads of a first read's answer carries this, so that a late first reply shows.
constexpr std::string_view staleMarker = contract::Proxy::olderMarker;

class ContractProxy {
public:
    ContractProxy(MockBackend& proxy, std::string upstream) : upstream_(std::move(upstream)) {
        proxy.onUnrouted([this](const RecordedRequest& request) { return answer(request); });
    }
    void setMode(ProxyMode mode) {
        std::lock_guard lock(mutex_);
        mode_ = mode;
    }
    const std::shared_ptr<MockGate>& firstReads() const { return gate_; }

private:
    MockReply answer(const RecordedRequest& request) {
        ProxyMode mode;
        {
            std::lock_guard lock(mutex_);
            mode = mode_;
        }
        switch (mode) {
        case ProxyMode::pass: return MockBackend::forward(upstream_, request);
        case ProxyMode::fail: return MockReply::envelope(nullptr, 500, "服务器错误", 500);
        case ProxyMode::refuse: return MockReply::envelope(nullptr, 403, std::string(refusalWords), 403);
        case ProxyMode::holdFirst:
            return contract::Proxy::marked(MockBackend::forward(upstream_, request), contract::Proxy::olderMarker)
                .heldUntil(gate_);
        }
        return MockReply::empty(500);
    }

    std::string upstream_;
    std::mutex mutex_;
    ProxyMode mode_ = ProxyMode::pass;
    std::shared_ptr<MockGate> gate_ = std::make_shared<MockGate>();
};

// ---- Helpers ----------------------------------------------------------------------------------------

std::vector<std::string> tableNames() {
    std::vector<std::string> names;
    for (const ScreenNames::NamedScreen& screen : ScreenNames::all()) names.emplace_back(screen.name);
    return names;
}

using contract::apiReads;
using contract::dataTexts;
using contract::familyOf;
using contract::joined;

std::size_t apiRequestCount(const std::vector<RecordedRequest>& requests) { return apiReads(requests).size(); }

class ScreenContractTest : public ::testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite() { backend = new SampleBackend(); }
    static void TearDownTestSuite() {
        delete backend;
        backend = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(backend->running()) << backend->failure();
        screen = ScreenNames::find(GetParam());
        ASSERT_TRUE(screen);
        // A part a screen is left out of is skipped before anything is opened.
        const std::string_view part = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        if (const auto exempt = nothingToReadAgain(screen->name);
            (part.starts_with("B_") || part.starts_with("C_")) && exempt)
            GTEST_SKIP() << "nothing is read again: " << *exempt;
        if (part.starts_with("D_") && !contract::screenWrites().contains(screen->name))
            GTEST_SKIP() << "no write of this screen in the table";
        if (const auto exempt = contract::sendsNothing().find(screen->name);
            part.starts_with("E_") && exempt != contract::sendsNothing().end())
            GTEST_SKIP() << "it sends nothing as it opens: " << exempt->second;
        ScreenHarness::setBaseURLInjector(
            [](const std::optional<std::string>& baseURL) { NetworkService::setBaseURLOverride(baseURL); });
        harness = std::make_unique<ScreenHarness>();
        proxy = std::make_unique<ContractProxy>(harness->backend(), backend->origin());
        ASSERT_TRUE(testsupport::signInAsSampleAccount(*harness));
        showTabs();
    }
    void TearDown() override {
        if (harness && proxy) {
            Toast::hide();
            proxy->firstReads()->open();
            harness->advance(1);
            EXPECT_TRUE(harness->waitUntilQuiet(30));
        }
        harness.reset();
        proxy.reset();
        NetworkService::setBaseURLOverride(std::nullopt);
        CacheService::shared().clearUser();
    }

    // The main tabs as the window's root, the Home tab shown: the screens are pushed on its stack,
    // as ScreenNames::open does, once Home's own requests are done, so that every request logged
    // after that is the screen's own. Home's reads are refused meanwhile: its page says so, which
    // costs little to lay out, where its posts and pictures, laid out again for every case, took
    // half of a case's time; what the screens under test show is read by themselves.
    void showTabs() {
        proxy->setMode(ProxyMode::refuse);
        harness->window().setRootViewController(std::make_shared<MainTabBarController>());
        harness->window().makeKeyAndVisible();
        settle();
        Toast::hide();
        harness->advance(1);
        proxy->setMode(ProxyMode::pass);
        harness->backend().clearRequests();
    }
    // Pushes the screen over the Home tab (the tab bar hidden), and says which family it is of.
    void openScreen() {
        ui::NavigationController* navigation = homeStack();
        ASSERT_TRUE(navigation);
        navigation->popToRootViewController(false);
        std::shared_ptr<ui::ViewController> shown = screen->make();
        shown->setHidesBottomBarWhenPushed(true);
        std::cout << "[contract] " << screen->name << " is in " << familyOf(*shown) << std::endl;
        navigation->pushViewController(std::move(shown), false);
        harness->advance(0.1);
    }
    // The Home tab's stack, which the screen is pushed on.
    ui::NavigationController* homeStack() const {
        auto* tabs = dynamic_cast<ui::TabBarController*>(harness->window().rootViewController().get());
        if (!tabs || tabs->viewControllers().empty()) return nullptr;
        return dynamic_cast<ui::NavigationController*>(tabs->viewControllers().front().get());
    }
    // Lets what the screen asked for arrive and be shown (replies behind a closed gate excepted),
    // with the clock past the animations.
    void settle() {
        for (int step = 0; step < 3; ++step) {
            EXPECT_TRUE(harness->waitUntilQuiet(30));
            harness->advance(0.5);
        }
        EXPECT_TRUE(harness->waitUntilQuiet(30));
    }
    // Lets the road's repeats of failed requests (1, 2 and 4 s apart on the clock) run out: each
    // step lets what is out come back and be handled, then moves the clock past the next repeat.
    // `look` sees the screen as each step's answers have left it, before the clock moves on.
    void letRepeatsRunOut(const std::function<void()>& look = nullptr) {
        for (const double seconds : {1.0, 2.0, 4.0, 8.0, 8.0}) {
            EXPECT_TRUE(harness->waitUntilQuiet(30));
            if (look) look();
            harness->advance(seconds);
        }
        EXPECT_TRUE(harness->waitUntilQuiet(30));
        if (look) look();
    }
    // Whether a retry (or a sign-in) of a failure page shows.
    bool showsARetry() const {
        return std::ranges::any_of(std::initializer_list<std::string_view>{"重试", "点击重试", "重新加载", "重新登录"},
                                   [&](std::string_view title) { return harness->shows(title); });
    }
    // The error toasts shown over a failure page at this moment: the failure said twice at once.
    std::vector<std::string> toastsOverTheFailurePage() const {
        std::vector<std::string> toasts;
        if (!showsARetry()) return toasts;
        for (const ui::View* toast : harness->toasts())
            if (toast->accessibilityIdentifier() == "toast.error") toasts.push_back(toast->accessibilityLabel());
        return toasts;
    }
    // Another screen over this one, then back to it.
    void coverAndUncover() {
        ui::NavigationController* navigation = homeStack();
        ASSERT_TRUE(navigation);
        auto cover = std::make_shared<ui::ViewController>();
        cover->setTitle("遮挡");
        navigation->pushViewController(cover, true);
        settle();
        navigation->popViewController(true);
        settle();
    }
    std::vector<RecordedRequest> requests() const { return harness->backend().requests(); }

    // The page says its load failed, with a retry (or, for an ended session, a sign-in), and
    // nothing that reads as an empty result.
    void expectFailurePage(const char* how) {
        SCOPED_TRACE(how);
        Toast::hide();
        harness->advance(1);
        const std::vector<std::string> texts = harness->visibleTexts();
        SCOPED_TRACE("it shows: " + joined(texts));
        const bool retry =
            std::ranges::any_of(std::initializer_list<std::string_view>{"重试", "点击重试", "重新加载", "重新登录"},
                                [&](std::string_view title) { return harness->shows(title); });
        EXPECT_TRUE(retry) << "a failure page with a retry";
        for (const std::string& text : texts) EXPECT_EQ(text.find("暂无"), std::string::npos) << text;
    }

    static SampleBackend* backend;
    const ScreenNames::NamedScreen* screen = nullptr;
    testsupport::TempHome home;
    std::unique_ptr<ScreenHarness> harness;
    std::unique_ptr<ContractProxy> proxy;
};

SampleBackend* ScreenContractTest::backend = nullptr;

// (a) Every request failing: first with server errors, then with the back end gone.
TEST_P(ScreenContractTest, A_AFailedLoadIsAFailurePage) {
    const auto exempt = contract::sendsNothing().find(screen->name);
    proxy->setMode(ProxyMode::fail);
    openScreen();
    // The failure is said once: by the page, or by a toast over what still shows, never both.
    std::set<std::string> saidTwice;
    const auto lookForToasts = [&] {
        for (std::string& toast : toastsOverTheFailurePage()) saidTwice.insert(std::move(toast));
    };
    letRepeatsRunOut(lookForToasts);
    if (exempt != contract::sendsNothing().end()) {
        EXPECT_EQ(apiRequestCount(requests()), 0u)
            << "listed as sending nothing (" << exempt->second << "), it sent " << joined(apiReads(requests()));
        return;
    }
    ASSERT_GT(apiRequestCount(requests()), 0u)
        << "it sent nothing: list it in sendsNothing (SendsNothing.cpp) with the reason";
    expectFailurePage("server errors");

    // Opened again with no back end there at all.
    NetworkService::setBaseURLOverride("http://127.0.0.1:1/api/v1");
    openScreen();
    letRepeatsRunOut(lookForToasts);
    expectFailurePage("the back end gone");
    EXPECT_TRUE(saidTwice.empty()) << "a toast over the failure page says it again: "
                                   << joined(std::vector<std::string>(saidTwice.begin(), saidTwice.end()));
}

// (b) Opened, covered by another screen, uncovered: its reads go out again, quietly: while they are
// out, no loading overlay covers what the page shows.
TEST_P(ScreenContractTest, B_ShownAgainItReadsAgainQuietly) {
    openScreen();
    settle();
    const std::vector<std::string> first = apiReads(requests());
    harness->backend().clearRequests();
    proxy->setMode(ProxyMode::holdFirst);
    coverAndUncover();
    const std::vector<std::string> again = apiReads(requests());
    ASSERT_FALSE(first.empty()) << "it reads nothing: list it in nothingToRefresh with the reason";
    const bool readAgain = std::ranges::any_of(
        first, [&](const std::string& read) { return std::ranges::find(again, read) != again.end(); });
    EXPECT_TRUE(readAgain) << "read first: " << joined(first) << "; shown again: " << joined(again);
    EXPECT_FALSE(harness->find<LoadingView>([](const LoadingView& overlay) {
        return ScreenHarness::isVisible(overlay);
    })) << "a loading overlay over the page while it is read again";
    proxy->setMode(ProxyMode::pass);
}

// (c) The first reads held (their answers marked as older), the screen covered and shown again, the
// second reads answered, then the first released: what shows is what the second reads showed, and
// no text of the first reads' answers.
TEST_P(ScreenContractTest, C_TheNewestAnswerWins) {
    proxy->setMode(ProxyMode::holdFirst);
    openScreen();
    settle();
    proxy->setMode(ProxyMode::pass);
    coverAndUncover();
    // The clock stands still from here: what changes is what the late replies change (a banner
    // turning or a countdown would move on with it).
    const std::vector<std::string> second = dataTexts(*harness);
    proxy->firstReads()->open();
    EXPECT_TRUE(harness->waitUntilQuiet(30));
    const std::vector<std::string> after = dataTexts(*harness);
    SCOPED_TRACE("after the late first replies it shows: " + joined(after));
    // A text of the screen's own may hold the marker (a "旧密码" field): it showed before the release.
    std::vector<std::string> stale;
    for (const std::string& text : after)
        if (text.find(staleMarker) != std::string::npos && std::ranges::find(second, text) == second.end())
            stale.push_back(text);
    EXPECT_TRUE(stale.empty()) << "late first replies show: " << joined(stale);
    EXPECT_EQ(after, second) << "the second reads alone showed: " << joined(second);
}

// (d) The screen opened and shown, its reads held as it is covered and shown again, the write made
// and answered, then the reads released: the write's result stays. (What the held reads brought of
// what the write did not touch may show: no newer read of it was made.)
TEST_P(ScreenContractTest, D_AWritesAnswerOutranksOlderReads) {
    const contract::ScreenWrite& write = contract::screenWrites().at(screen->name);
    openScreen();
    settle();
    proxy->setMode(ProxyMode::holdFirst);
    coverAndUncover();
    proxy->setMode(ProxyMode::pass);
    ASSERT_GT(harness->backend().heldReplyCount(), 0u) << "shown again, it read nothing to hold over the write";
    ASSERT_TRUE(write.start(*harness)) << write.what;
    settle();
    ASSERT_TRUE(write.holds(*harness)) << write.what << ": not shown once answered; it shows "
                                       << joined(harness->visibleTexts());
    proxy->firstReads()->open();
    settle();
    SCOPED_TRACE("after the held reads it shows: " + joined(harness->visibleTexts()));
    EXPECT_TRUE(write.holds(*harness)) << write.what << ": a read that started before the write took its answer away";
}

// (e) Every request refused by the server in its own words: the page says it failed, and no retry
// stands beside the refusal, as asking again unchanged gets the same answer.
TEST_P(ScreenContractTest, E_ARefusalOffersNoRetryThatCannotHelp) {
    proxy->setMode(ProxyMode::refuse);
    openScreen();
    letRepeatsRunOut();
    ASSERT_GT(apiRequestCount(requests()), 0u)
        << "it sent nothing: list it in sendsNothing (SendsNothing.cpp) with the reason";
    Toast::hide();
    harness->advance(1);
    const std::vector<std::string> texts = harness->visibleTexts();
    SCOPED_TRACE("it shows: " + joined(texts));
    for (const std::string& text : texts) EXPECT_EQ(text.find("暂无"), std::string::npos) << text;
    if (!harness->shows(refusalWords)) return;
    for (const std::string_view retry : {"重试", "点击重试", "重新加载"})
        EXPECT_FALSE(harness->shows(retry)) << "a retry beside the refusal: " << retry;
}

// Every name of case (d)'s tables is a screen of the screen table, in one of them only.
TEST(ScreenWritesTable, NamesScreensOfTheTableOnce) {
    for (const auto& [name, write] : contract::screenWrites()) {
        EXPECT_TRUE(ScreenNames::find(name)) << name;
        EXPECT_FALSE(contract::writesLeftOut().contains(name)) << name << " is both written and left out";
        EXPECT_TRUE(write.start && write.holds) << name;
    }
    for (const auto& [name, reason] : contract::writesLeftOut()) {
        EXPECT_TRUE(ScreenNames::find(name)) << name;
        EXPECT_FALSE(reason.empty()) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryName, ScreenContractTest, ::testing::ValuesIn(tableNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::ranges::replace(name, '-', '_');
                             return name;
                         });

} // namespace
