#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Navigation/RootRouter.h"
#include "Services/Network/NetworkError.h"
#include "ViewModels/BaseViewModel.h"
#include "ViewModels/LoadTicket.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/LoadBinding.h"
#include "Views/Common/LoadingView.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controllers/ViewController.h"
#include "support/ScreenHarness.h"

namespace {

using testsupport::ScreenHarness;

// A one-shot load whose reply the test gives by hand: every load waits in `asked`.
class ScriptedDetailModel : public BaseViewModel {
public:
    std::optional<std::string> detail;
    std::vector<uint64_t> asked;

    void load() {
        asked.push_back(loads.begin());
        setLoading(true);
    }
    // Answers the load `index` (the latest by default).
    void answer(const std::string& text, std::optional<std::size_t> index = std::nullopt) {
        if (!loads.accept(asked.at(index.value_or(asked.size() - 1)))) return;
        setLoading(false);
        detail = text;
        notifySuccess();
    }
    void fail(const std::string& message) { failWith(NetworkError::serverError(500, message)); }
    void failWith(const NetworkError& error) {
        if (!loads.accept(asked.back())) return;
        setLoading(false);
        handleError(error);
    }

private:
    LoadTicket loads;
};

// A detail page on the binding, the way a feature screen uses it.
class BoundDetailScreen : public ui::ViewController {
public:
    void viewDidLoad() override {
        ui::ViewController::viewDidLoad();
        content->setFrame(view()->bounds());
        errorView->configure("加载失败");
        errorView->setFrame(view()->bounds());
        view()->addSubview(content);
        view()->addSubview(errorView);
        load.attach(*this,
                    {.reload = [this] { model.load(); }, .hasContent = [this] { return model.detail.has_value(); }},
                    {.errorView = errorView, .content = {content}, .errorSaysWhy = errorSaysWhy});
        load.bind(model);
        model.onSuccess = whileAlive(*this, [this] {
            load.loaded();
            content->setText(*model.detail);
        });
        model.load();
    }

    bool errorSaysWhy = false;
    ScriptedDetailModel model;
    std::shared_ptr<ui::Label> content = std::make_shared<ui::Label>();
    std::shared_ptr<ErrorView> errorView = std::make_shared<ErrorView>();
    LoadBinding load;
};

class LoadBindingTest : public ::testing::Test {
protected:
    void TearDown() override {
        Toast::hide();
        harness.advance(1);
    }

    std::shared_ptr<BoundDetailScreen> open(bool errorSaysWhy = false) {
        auto screen = std::make_shared<BoundDetailScreen>();
        screen->errorSaysWhy = errorSaysWhy;
        harness.setRoot(screen);
        harness.advance(0.1);
        return screen;
    }
    // Lets the queued callbacks run and the toast and overlay animations end.
    void settle() { harness.advance(0.5); }

    bool overlayShows() const { return harness.find<LoadingView>() != nullptr; }

    ScreenHarness harness;
};

TEST_F(LoadBindingTest, EveryOutcomeEndsTheOverlayAndShowsWhatIsThere) {
    struct Case {
        const char* name;
        bool firstSucceeds;
        bool secondSucceeds;
        bool contentShows;
        bool errorShows;
        std::vector<std::string> toasts;
    };
    const Case cases[] = {
        {"loaded, then loaded again", true, true, true, false, {}},
        {"loaded, then a failure: the page stays", true, false, true, false, {"服务器开小差"}},
        {"nothing loaded, then a failure: the error view, which says it alone", false, false, false, true, {}},
        {"a failure, then loaded: the page comes back", false, true, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = open();
        harness.drain();
        EXPECT_TRUE(overlayShows()) << "the first load covers the screen";
        if (c.firstSucceeds) screen->model.answer("第一次");
        else screen->model.fail("服务器开小差");
        settle();
        EXPECT_FALSE(overlayShows());
        Toast::hide();
        settle();

        screen->model.load();
        harness.drain();
        EXPECT_TRUE(overlayShows());
        if (c.secondSucceeds) screen->model.answer("第二次");
        else screen->model.fail("服务器开小差");
        harness.drain();
        EXPECT_EQ(harness.toastTexts(), c.toasts);
        settle();
        EXPECT_FALSE(overlayShows());
        EXPECT_EQ(ScreenHarness::isVisible(*screen->content), c.contentShows);
        EXPECT_EQ(ScreenHarness::isVisible(*screen->errorView), c.errorShows);
        Toast::hide();
        settle();
    }
}

TEST_F(LoadBindingTest, TheRetryHidesTheErrorAndLoadsAgain) {
    auto screen = open();
    screen->model.fail("网络错误");
    settle();
    ASSERT_TRUE(ScreenHarness::isVisible(*screen->errorView));
    Toast::hide();
    settle();
    ASSERT_TRUE(harness.tap("重试"));
    EXPECT_EQ(screen->model.asked.size(), 2u);
    EXPECT_FALSE(ScreenHarness::isVisible(*screen->errorView));
    screen->model.answer("回来了");
    harness.drain();
    EXPECT_TRUE(harness.toastTexts().empty()) << "the failure the page said is past once it was asked for again";
    settle();
    EXPECT_TRUE(ScreenHarness::isVisible(*screen->content));
    EXPECT_EQ(screen->content->text(), "回来了");
}

// A load superseded by a later one: its reply is dropped, the overlay stays for the later one and
// ends with it, and the page shows the later reply.
TEST_F(LoadBindingTest, ASupersededReplyIsDroppedAndTheOverlayEndsWithTheLatest) {
    auto screen = open();
    screen->model.load();
    harness.drain();
    screen->model.answer("旧的", 0);
    settle();
    EXPECT_TRUE(overlayShows()) << "the later load is still out";
    EXPECT_NE(screen->content->text(), "旧的");
    screen->model.answer("新的");
    settle();
    EXPECT_FALSE(overlayShows());
    EXPECT_EQ(screen->content->text(), "新的");
}

// The error view says its set text, or, where the screen asks, the failure's own words.
TEST_F(LoadBindingTest, TheErrorViewSaysWhyWhereAsked) {
    for (const bool saysWhy : {false, true}) {
        SCOPED_TRACE(saysWhy ? "says why" : "set text");
        auto screen = open(saysWhy);
        screen->model.fail("比赛不存在");
        settle();
        Toast::hide(); // it says the same words
        harness.advance(1);
        ASSERT_TRUE(ScreenHarness::isVisible(*screen->errorView));
        EXPECT_EQ(harness.findByText("比赛不存在") != nullptr, saysWhy);
        EXPECT_EQ(harness.findByText("加载失败") != nullptr, !saysWhy);
    }
}

// An ended session is not asked again, whatever the screen's error view says otherwise: it offers
// to sign in, and the page loads again once a sign-in has ended.
TEST_F(LoadBindingTest, AnEndedSessionOffersSignInAndLoadsAgainOnceSignedIn) {
    for (const bool saysWhy : {false, true}) {
        SCOPED_TRACE(saysWhy ? "says why" : "set text");
        auto screen = open(saysWhy);
        screen->model.failWith(NetworkError::unauthorized());
        settle();
        Toast::hide();
        harness.advance(1);
        ASSERT_TRUE(ScreenHarness::isVisible(*screen->errorView));
        EXPECT_TRUE(harness.findByText("登录已过期，请重新登录"));
        EXPECT_FALSE(harness.findByText("重试"));
        ASSERT_TRUE(harness.tap("重新登录"));
        harness.advance(1);
        ASSERT_EQ(harness.presentedControllers().size(), 1u) << "the sign-in is presented over the page";
        RootRouter::finishSignIn(*harness.topViewController());
        harness.advance(1);
        ASSERT_EQ(screen->model.asked.size(), 2u) << "signed in, the page loads again";
        screen->model.answer("回来了");
        settle();
        EXPECT_TRUE(ScreenHarness::isVisible(*screen->content));
    }
}

// A load's end takes down its own overlay only: another one on the screen (an upload's, shown while
// the page loads again) stays until its own work ends.
TEST_F(LoadBindingTest, ALoadEndsOnlyItsOwnOverlay) {
    auto screen = open();
    std::shared_ptr<LoadingView> upload = LoadingView::show(*screen->view());
    screen->model.answer("详情");
    settle();
    EXPECT_EQ(screen->content->text(), "详情");
    EXPECT_TRUE(overlayShows()) << "the upload's overlay is not the load's to end";
    upload->hide();
    settle();
    EXPECT_FALSE(overlayShows());
}

// A reply that comes after its screen is gone reaches nothing.
TEST_F(LoadBindingTest, AReplyAfterTheScreenIsGoneIsDropped) {
    int ran = 0;
    std::function<void(int)> late;
    {
        auto screen = std::make_shared<BoundDetailScreen>();
        late = whileAlive(*screen, [&ran](int times) { ran += times; });
        late(1);
        EXPECT_EQ(ran, 1);
    }
    late(1);
    EXPECT_EQ(ran, 1);
}

} // namespace
