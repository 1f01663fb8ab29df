#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Bundle.h"
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/URL.h"
#include "platform/core/URLSession.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/images/ImageFetcher.h"
#include "platform/ui/input/EventDispatcher.h"
#include "platform/ui/lists/ContextualAction.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/views/Window.h"
#include "support/MockBackend.h"
#include "support/ScreenHarness.h"

namespace {

using testsupport::ScreenHarness;

std::shared_ptr<ui::Label> label(const std::string& text, ui::Rect frame) {
    auto l = std::make_shared<ui::Label>(frame);
    l->setText(text);
    return l;
}

std::shared_ptr<ui::Button> button(const std::string& title, ui::Rect frame) {
    auto b = std::make_shared<ui::Button>();
    b->setFrame(frame);
    b->setTitle(title);
    return b;
}

// A small screen: a title, a hidden panel holding a label, a list of two "Follow" buttons, a
// text field with a placeholder and a symbol image.
struct SampleScreen {
    std::shared_ptr<ui::View> root = std::make_shared<ui::View>();
    std::shared_ptr<ui::Label> title = label("Players", {20, 60, 200, 30});
    std::shared_ptr<ui::View> panel = std::make_shared<ui::View>(ui::Rect{0, 100, 390, 100});
    std::shared_ptr<ui::Label> secret = label("Hidden text", {10, 10, 200, 20});
    std::shared_ptr<ui::Button> follow1 = button("Follow", {20, 220, 100, 40});
    std::shared_ptr<ui::Button> follow2 = button("Follow", {20, 280, 100, 40});
    std::shared_ptr<ui::TextField> field = std::make_shared<ui::TextField>(ui::Rect{20, 340, 300, 40});
    std::shared_ptr<ui::ImageView> heart = std::make_shared<ui::ImageView>(ui::Rect{20, 400, 24, 24});

    SampleScreen() {
        root->addSubview(title);
        panel->addSubview(secret);
        panel->setHidden(true);
        root->addSubview(panel);
        follow1->setTag(1);
        follow2->setTag(2);
        follow2->setAccessibilityIdentifier("follow.second");
        root->addSubview(follow1);
        root->addSubview(follow2);
        field->setPlaceholder("Nickname");
        root->addSubview(field);
        heart->setImage(ui::Image::systemName("heart.fill"));
        root->addSubview(heart);
    }
};

TEST(ScreenHarnessTests, FindersSeeWhatAUserSees) {
    ScreenHarness h;
    SampleScreen s;
    h.show(s.root);

    EXPECT_EQ(h.findByText("Players"), s.title.get());
    // Both buttons, each once (not their title labels beside them), top one first.
    EXPECT_EQ(h.findAllByText("Follow"), (std::vector<ui::View*>{s.follow1.get(), s.follow2.get()}));
    EXPECT_EQ(h.findByText("Follow"), s.follow1.get());
    EXPECT_EQ(h.findByText("Nickname"), s.field.get()) << "an empty field is found by its placeholder";
    EXPECT_EQ(h.findContainingText("Play"), s.title.get());
    EXPECT_EQ(h.findById("follow.second"), s.follow2.get());
    EXPECT_EQ(h.findByTag(2), s.follow2.get());
    EXPECT_EQ(h.findAll<ui::Button>().size(), 2u);
    EXPECT_EQ(h.find<ui::Button>([](const ui::Button& b) { return b.tag() == 2; }), s.follow2.get());
    EXPECT_EQ(h.find<ui::TextField>(), s.field.get());

    // Hidden ancestors hide their subtree from every finder.
    EXPECT_EQ(h.findByText("Hidden text"), nullptr);
    EXPECT_TRUE(h.findAll<ui::Label>([](const ui::Label& l) { return l.text() == "Hidden text"; }).empty());
    EXPECT_TRUE(ScreenHarness::isHidden(*s.secret));
    s.panel->setHidden(false);
    EXPECT_EQ(h.findByText("Hidden text"), s.secret.get());
    EXPECT_FALSE(ScreenHarness::isHidden(*s.secret));
    s.panel->setAlpha(0);
    EXPECT_EQ(h.findByText("Hidden text"), nullptr) << "transparent views cannot be seen either";
    EXPECT_FALSE(ScreenHarness::isVisible(*s.secret));

    // A layer in front (an overlay added to the window later) wins for the first match.
    auto overlay = std::make_shared<ui::View>(h.window().bounds());
    auto front = button("Follow", {200, 500, 100, 40});
    overlay->addSubview(front);
    h.window().addSubview(overlay);
    EXPECT_EQ(h.findByText("Follow"), front.get());
    EXPECT_EQ(h.findAllByText("Follow").size(), 3u);
}

TEST(ScreenHarnessTests, ReadsWhatAViewShows) {
    ScreenHarness h;
    SampleScreen s;
    h.show(s.root);
    s.follow2->setEnabled(false);
    s.follow1->setImage(ui::Image::systemName("plus"));
    h.layout();

    EXPECT_EQ(ScreenHarness::text(*s.follow1), "Follow");
    EXPECT_EQ(ScreenHarness::text(*s.root), std::nullopt);
    EXPECT_EQ(ScreenHarness::symbolName(*s.heart), "heart.fill");
    EXPECT_EQ(ScreenHarness::symbolName(*s.follow1), "plus");
    EXPECT_EQ(ScreenHarness::symbolName(*s.title), "");
    EXPECT_TRUE(ScreenHarness::isEnabled(*s.follow1));
    EXPECT_FALSE(ScreenHarness::isEnabled(*s.follow2));
    EXPECT_EQ(ScreenHarness::frameInWindow(*s.secret), (ui::Rect{10, 110, 200, 20}));
    EXPECT_EQ(h.visibleTexts(), (std::vector<std::string>{"Players", "Follow", "Follow", "Nickname"}));
}

TEST(ScreenHarnessTests, TapsTypesAndMovesTimeLikeAUser) {
    ScreenHarness h;
    SampleScreen s;
    h.show(s.root);
    std::vector<std::string> log;
    s.follow1->addAction([&](ui::Control&) { log.push_back("follow1"); }, ui::ControlEvent::TouchUpInside);
    s.follow2->addAction([&](ui::Control&) { log.push_back("follow2"); }, ui::ControlEvent::TouchUpInside);
    s.field->addAction([&](ui::Control&) { log.push_back("changed"); }, ui::ControlEvent::EditingChanged);

    EXPECT_TRUE(h.tap(h.findByTag(2)));
    s.follow2->setEnabled(false);
    h.advance(1);
    h.tap(s.follow2.get()); // a disabled control takes no touch
    EXPECT_EQ(log, (std::vector<std::string>{"follow2"}));

    log.clear();
    EXPECT_TRUE(h.typeText(h.findByText("Nickname"), "小明"));
    EXPECT_EQ(s.field->text(), "小明");
    EXPECT_EQ(log, (std::vector<std::string>{"changed", "changed"}));
    h.replaceText("Ann");
    EXPECT_EQ(s.field->text(), "Ann");
    EXPECT_EQ(h.findByText("Ann"), s.field.get());

    // Work queued for later runs when the clock reaches it, not before.
    bool fired = false;
    core::DispatchQueue::main().asyncAfter(2.0, [&] { fired = true; });
    h.advance(1.9);
    EXPECT_FALSE(fired);
    h.advance(0.1);
    EXPECT_TRUE(fired);

    // A missing view is a test failure, not a crash.
    EXPECT_NONFATAL_FAILURE(h.tap(h.findByText("No such text")), "no such view");
}

TEST(ScreenHarnessTests, SnapshotWritesThePictureUnderTheBuildFolder) {
    ScreenHarness h({200, 100});
    auto root = std::make_shared<ui::View>();
    root->setBackgroundColor(ui::Color::systemRed());
    h.show(root);
    const auto path = ScreenHarness::snapshotPath("harness/red.png");
    std::filesystem::remove(path);
    const auto pixels = h.snapshot("harness/red.png", 1);
    ASSERT_TRUE(pixels.has_value()) << pixels.error();
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(pixels->width(), 200);
    EXPECT_EQ(pixels->height(), 100);
    EXPECT_GT(pixels->pixel(100, 50).r, 200);
}

TEST(ScreenHarnessTests, FollowsStacksPresentationsToastsAndOpenedLinks) {
    ScreenHarness h;
    auto first = std::make_shared<ui::ViewController>();
    auto second = std::make_shared<ui::ViewController>();
    auto navigation = std::make_shared<ui::NavigationController>(first);
    auto tabs = std::make_shared<ui::TabBarController>();
    tabs->setViewControllers({navigation, std::make_shared<ui::ViewController>()});
    h.setRoot(tabs);
    EXPECT_EQ(h.root(), tabs.get());
    navigation->pushViewController(second, false);
    h.drain();
    EXPECT_EQ(h.navigationController(), navigation.get());
    EXPECT_EQ(h.navigationStack(), (std::vector<ui::ViewController*>{first.get(), second.get()}));

    // A presented screen with no stack of its own leaves the stack below as the one shown.
    auto modal = std::make_shared<ui::ViewController>();
    second->present(modal, false);
    h.drain();
    EXPECT_EQ(h.presentedControllers(), (std::vector<ui::ViewController*>{modal.get()}));
    EXPECT_EQ(h.topViewController(), modal.get());
    EXPECT_EQ(h.navigationStack().size(), 2u);
    EXPECT_EQ(h.alert(), nullptr);
    EXPECT_NONFATAL_FAILURE(h.chooseAlertAction("OK"), "no alert");

    // Toasts: the outermost view marked "toast...", with the texts inside it.
    auto toast = std::make_shared<ui::View>(ui::Rect{95, 700, 200, 44});
    toast->setAccessibilityIdentifier("toast.success");
    auto message = label("关注成功", {10, 0, 180, 44});
    message->setAccessibilityIdentifier("toastLabel");
    toast->addSubview(message);
    modal->view()->addSubview(toast);
    EXPECT_EQ(h.toasts(), (std::vector<ui::View*>{toast.get()}));
    EXPECT_EQ(h.toastTexts(), (std::vector<std::string>{"关注成功"}));
    toast->setHidden(true);
    EXPECT_TRUE(h.toasts().empty());

    // Links go to the harness, never to a real browser.
    bool opened = false;
    ui::Application::shared().open(*core::URL::parse("tel:4008001234"), [&](bool ok) { opened = ok; });
    h.drain();
    EXPECT_TRUE(opened);
    EXPECT_EQ(h.openedURLs(), (std::vector<std::string>{"tel:4008001234"}));
}

// A scripted demo drives a window its host already shows: taps take the host's dispatcher, time is
// the steady clock's, and the host's queued work and what the window shows stay the host's.
TEST(ScreenHarnessTests, DrivesAHostsWindowInRealTime) {
    core::Clock::install(nullptr);
    ui::HeadlessHost host({390, 844}, 1);
    ui::EventDispatcher dispatcher(host.window());
    SampleScreen s;
    std::vector<std::string> log;
    s.follow2->addAction([&](ui::Control&) { log.push_back("follow2"); }, ui::ControlEvent::TouchUpInside);
    bool hostWorkRan = false;
    core::DispatchQueue::main().async([&] { hostWorkRan = true; });
    {
        ScreenHarness h(host.windowPtr(), dispatcher);
        EXPECT_TRUE(hostWorkRan) << "attaching must not drop the host's queued work";
        h.show(s.root);
        EXPECT_TRUE(h.tap(h.findById("follow.second")));
        EXPECT_EQ(log, (std::vector<std::string>{"follow2"}));

        bool fired = false;
        core::DispatchQueue::main().asyncAfter(0.02, [&] { fired = true; });
        const double start = core::Clock::current().now();
        h.advance(0.05);
        EXPECT_TRUE(fired);
        EXPECT_GE(core::Clock::current().now() - start, 0.05);
        EXPECT_THROW(h.clock(), std::logic_error);
    }
    EXPECT_EQ(s.root->window(), &host.window());
    EXPECT_FALSE(core::Clock::current().isManual());
}

TEST(ScreenHarnessTests, InjectsTheBackendAddress) {
    std::vector<std::optional<std::string>> injected;
    ScreenHarness::setBaseURLInjector([&](const std::optional<std::string>& url) { injected.push_back(url); });
    {
        ScreenHarness h;
        EXPECT_TRUE(injected.empty()) << "no back end until one is asked for";
        const std::string base = h.backend().baseURL();
        EXPECT_EQ(injected, (std::vector<std::optional<std::string>>{base}));
    }
    EXPECT_EQ(injected.size(), 2u);
    EXPECT_EQ(injected.back(), std::nullopt) << "the default comes back with the harness gone";
    ScreenHarness::setBaseURLInjector(nullptr);

    // Without an injector the address goes to the bundle's override in the environment.
    const char* before = std::getenv("ORV_BASE_URL");
    const std::optional<std::string> previous = before ? std::optional<std::string>(before) : std::nullopt;
    {
        ScreenHarness h;
        const std::string base = h.backend().baseURL();
        EXPECT_EQ(core::Bundle::fromEnvironment().string("BASE_URL"), base);
    }
    const char* after = std::getenv("ORV_BASE_URL");
    EXPECT_EQ(after ? std::optional<std::string>(after) : std::nullopt, previous);
}

// The wait before asserting that nothing else happened ends once every request started has been
// answered and handled, the work its handling started included (a picture decoded off the main
// thread, a block handed to the pool), and not before; a reply held behind a closed gate does not
// keep it waiting, and one whose gate opened does.
TEST(ScreenHarnessTests, WaitsUntilEveryStartedRequestIsAnsweredAndHandled) {
    ScreenHarness h;
    testsupport::MockBackend& backend = h.backend();
    auto gate = std::make_shared<testsupport::MockGate>();
    backend.on("GET", "/held", testsupport::MockReply::json({{"late", true}}).heldUntil(gate));
    backend.on("GET", "/first", testsupport::MockReply::json({{"ok", true}}));
    ui::PixelBuffer pixels(4, 4);
    const auto png = ui::Image::fromPixels(pixels)->pngData();
    backend.onRoot("GET", "/picture.png", testsupport::MockReply::text({png.begin(), png.end()}, 200, "image/png"));
    const auto get = [&](const std::string& path) {
        return core::URLRequest(*core::URL::parse(backend.baseURL() + path), 10.0);
    };

    std::vector<std::string> log;
    core::URLSession& session = core::URLSession::shared();
    auto held = session.dataTask(get("/held"), [&log](auto, auto, auto) {
        core::DispatchQueue::main().async([&log] { log.push_back("late"); });
    });
    held->resume();
    auto first = session.dataTask(get("/first"), [&](auto, auto, auto) {
        core::DispatchQueue::main().async([&] {
            log.push_back("first");
            ui::ImageFetcher::shared().fetch(
                backend.origin() + "/picture.png", [&log](std::shared_ptr<ui::Image> image) {
                    log.push_back(image ? "picture" : "no picture");
                    core::DispatchQueue::global().async(
                        [&log] { core::DispatchQueue::main().async([&log] { log.push_back("handed on"); }); });
                });
        });
    });
    first->resume();
    ASSERT_TRUE(h.waitUntilQuiet());
    EXPECT_EQ(log, (std::vector<std::string>{"first", "picture", "handed on"}));
    EXPECT_EQ(backend.heldReplyCount(), 1u) << "the held request arrived and waits";

    gate->open();
    EXPECT_EQ(backend.heldReplyCount(), 0u) << "an open gate holds nothing back";
    ASSERT_TRUE(h.waitUntilQuiet());
    EXPECT_EQ(log.back(), "late");

    // Work that never ends is named when the bound passes.
    std::promise<void> release;
    core::DispatchQueue::global().async([ends = release.get_future().share()] { ends.wait(); });
    const ::testing::AssertionResult stuck = h.waitUntilQuiet(0.05);
    EXPECT_FALSE(stuck);
    EXPECT_NE(std::string(stuck.message()).find("1 block(s) on the worker queues"), std::string::npos)
        << stuck.message();
    release.set_value();
    EXPECT_TRUE(h.waitUntilQuiet());
}

// The wait for replies on their way counts a gated reply as held only while its gate is closed: one
// opened just before the wait is waited for, though the server has not looked at the gate again
// yet. And a held request the client gave up on does not stand in for one still on its way.
TEST(ScreenHarnessTests, WaitsForARepliesWhoseGateJustOpenedAndNotForOnesGivenUp) {
    ScreenHarness h;
    testsupport::MockBackend& backend = h.backend();
    const auto get = [&](const std::string& path) {
        return core::URLRequest(*core::URL::parse(backend.baseURL() + path), 10.0);
    };
    backend.on("GET", "/now", testsupport::MockReply::json({{"ok", true}}));
    core::URLSession& session = core::URLSession::shared();
    // Rounds, so that a window of a few milliseconds in which the wait could end early is met.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        auto gate = std::make_shared<testsupport::MockGate>();
        backend.on("GET", "/held", testsupport::MockReply::json({{"late", true}}).heldUntil(gate));
        bool handled = false;
        auto held = session.dataTask(get("/held"), [&handled](auto, auto, auto) {
            core::DispatchQueue::main().async([&handled] { handled = true; });
        });
        held->resume();
        ASSERT_TRUE(backend.waitForHeldReplies(1));
        gate->open();
        ASSERT_TRUE(h.waitForRepliesOnTheirWay());
        EXPECT_TRUE(handled) << "the reply let through was handled before the wait ended";
    }
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("given up, round " + std::to_string(round));
        auto gate = std::make_shared<testsupport::MockGate>();
        backend.on("GET", "/held", testsupport::MockReply::json({{"late", true}}).heldUntil(gate));
        auto given = session.dataTask(get("/held"), [](auto, auto, auto) {});
        given->resume();
        ASSERT_TRUE(backend.waitForHeldReplies(1));
        given->cancel();
        bool handled = false;
        auto next = session.dataTask(get("/now"), [&handled](auto, auto, auto) {
            core::DispatchQueue::main().async([&handled] { handled = true; });
        });
        next->resume();
        ASSERT_TRUE(h.waitForRepliesOnTheirWay());
        EXPECT_TRUE(handled) << "the request after the one given up was waited for";
        EXPECT_TRUE(h.waitUntilQuiet());
        EXPECT_TRUE(handled);
        gate->open();
    }
}

// A gate opens only when the test opens it. One the test leaves shut is a test that never saw the
// reply it ordered: when the back end goes, the test fails naming the request the gate still
// holds, and the client never gets that reply. A gate that was opened is not named.
TEST(ScreenHarnessTests, AGateLeftShutFailsTheTestNamingTheRequest) {
    ScreenHarness h;
    auto backend = std::make_unique<testsupport::MockBackend>();
    auto opened = std::make_shared<testsupport::MockGate>();
    auto forgotten = std::make_shared<testsupport::MockGate>();
    backend->on("GET", "/opened", testsupport::MockReply::json({{"ok", true}}).heldUntil(opened));
    backend->on("GET", "/forgotten", testsupport::MockReply::json({{"late", true}}).heldUntil(forgotten));
    const auto get = [&](const std::string& path) {
        return core::URLRequest(*core::URL::parse(backend->baseURL() + path), 30.0);
    };
    std::vector<std::string> answers;
    const auto record = [&answers](const std::string& name) {
        return [&answers, name](auto data, auto, auto error) {
            core::DispatchQueue::main().async(
                [&answers, name, ok = data && !error] { answers.push_back(name + (ok ? " answered" : " failed")); });
        };
    };
    core::URLSession& session = core::URLSession::shared();
    auto first = session.dataTask(get("/opened"), record("opened"));
    auto second = session.dataTask(get("/forgotten?page=2"), record("forgotten"));
    first->resume();
    second->resume();
    ASSERT_TRUE(backend->waitForHeldReplies(2));
    opened->open();
    ASSERT_TRUE(testsupport::waitUntilQuiet(backend.get()));
    EXPECT_EQ(answers, std::vector<std::string>{"opened answered"});

    EXPECT_NONFATAL_FAILURE(backend.reset(), "the reply to GET /api/v1/forgotten?page=2 is still held by a gate");
    ASSERT_TRUE(h.waitUntilQuiet());
    EXPECT_EQ(answers, (std::vector<std::string>{"opened answered", "forgotten failed"}))
        << "the held reply never came: its connection ended with the back end";
}

// Every wait of the back end ends at its bound but a gate's: a gate kept shut holds its reply past
// the bound, however long, until the test opens it. A reply delayed past the bound, sent once the
// gated one is held, is cut to the bound: its answer shows that the bound has passed for the held
// one too. Both with a short bound and with the default one, the longest wait a back end knows, at
// which a gate that opened by itself would most likely open (this case then waits ten seconds).
TEST(ScreenHarnessTests, AShutGateOutlastsTheBackEndsBound) {
    ScreenHarness h;
    for (const int bound : {50, testsupport::MockBackend::defaultMaxDelayMs}) {
        SCOPED_TRACE("bound " + std::to_string(bound) + " ms");
        testsupport::MockBackend backend(bound);
        EXPECT_EQ(backend.maxDelayMs(), bound);
        auto gate = std::make_shared<testsupport::MockGate>();
        backend.on("GET", "/held", testsupport::MockReply::json({{"late", true}}).heldUntil(gate));
        backend.on("GET", "/slow", testsupport::MockReply::json({{"ok", true}}).withDelay(600000)); // ten minutes
        const auto get = [&](const std::string& path) {
            return core::URLRequest(*core::URL::parse(backend.baseURL() + path), 60.0);
        };
        std::vector<std::string> answers;
        const auto record = [&answers](const std::string& name) {
            return [&answers, name](auto data, auto, auto error) {
                core::DispatchQueue::main().async(
                    [&answers, name, ok = data && !error] { answers.push_back(name + (ok ? " answered" : " failed")); });
            };
        };
        core::URLSession& session = core::URLSession::shared();
        auto held = session.dataTask(get("/held"), record("held"));
        held->resume();
        ASSERT_TRUE(backend.waitForHeldReplies(1));
        auto slow = session.dataTask(get("/slow"), record("slow"));
        slow->resume();
        ASSERT_TRUE(testsupport::waitUntilQuiet(&backend, bound / 1000.0 + 10));
        EXPECT_EQ(answers, std::vector<std::string>{"slow answered"})
            << "the delay ended at the bound, and the gate held its reply past it";
        EXPECT_EQ(backend.stalledReplyCount(), 1u) << "the gate still holds its reply";

        gate->open();
        ASSERT_TRUE(testsupport::waitUntilQuiet(&backend));
        EXPECT_EQ(answers.back(), "held answered");
    }
}

// Rows that a reply brings: none until then.
class ArrivingRows : public ui::TableViewDataSource {
public:
    int count = 0;
    int numberOfRowsInSection(ui::TableView&, int) override { return count; }
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& table, ui::IndexPath path) override {
        auto cell = table.dequeueReusableCell("row", path);
        cell->textLabel()->setText("Arrived " + std::to_string(path.row));
        return cell;
    }
};

// A wait on what the window shows finds the rows a reply put into a list, which the list makes in
// its layout pass (the window's host lays the window out every frame); the reply is handled inside
// the wait.
TEST(ScreenHarnessTests, AWaitForWhatTheWindowShowsFindsRowsAReplyBrought) {
    ScreenHarness h;
    testsupport::MockBackend& backend = h.backend();
    backend.on("GET", "/rows", testsupport::MockReply::json({{"count", 3}}));
    auto source = std::make_shared<ArrivingRows>();
    auto table = std::make_shared<ui::TableView>();
    table->registerClass<ui::TableViewCell>("row");
    table->setDataSource(source);
    h.show(table);

    auto task = core::URLSession::shared().dataTask(
        core::URLRequest(*core::URL::parse(backend.baseURL() + "/rows"), 10.0),
        [source, weakTable = std::weak_ptr<ui::TableView>(table)](auto data, auto, auto error) {
            core::DispatchQueue::main().async([source, weakTable, ok = data && !error] {
                auto shown = weakTable.lock();
                if (!ok || !shown) return;
                source->count = 3;
                shown->reloadData();
            });
        });
    task->resume();
    EXPECT_EQ(h.findByText("Arrived 2"), nullptr);
    EXPECT_TRUE(h.waitUntilShown([&h] { return h.findByText("Arrived 2") != nullptr; }, 30));
    ASSERT_TRUE(h.waitUntilQuiet());
}

// Rows of a table: "Row 0", "Row 1"... with a trailing "置顶" action and an editable "Delete".
class RowsSource : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    std::vector<std::string> log;
    int numberOfRowsInSection(ui::TableView&, int) override { return 40; }
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& table, ui::IndexPath path) override {
        auto cell = table.dequeueReusableCell("row", path);
        cell->textLabel()->setText("Row " + std::to_string(path.row));
        return cell;
    }
    std::shared_ptr<ui::SwipeActionsConfiguration>
    trailingSwipeActionsConfigurationForRowAt(ui::TableView&, ui::IndexPath path) override {
        auto pin = ui::ContextualAction::make(ui::ContextualActionStyle::Normal, "置顶",
                                              [this, path](ui::ContextualAction&, ui::View&, auto done) {
                                                  log.push_back("pin " + std::to_string(path.row));
                                                  done(true);
                                              });
        return ui::SwipeActionsConfiguration::make({pin});
    }
};

TEST(ScreenHarnessTests, ScrollsPullsAndSwipesThroughTheUsersPath) {
    ScreenHarness h;
    auto source = std::make_shared<RowsSource>();
    auto table = std::make_shared<ui::TableView>();
    table->registerClass<ui::TableViewCell>("row");
    table->setDataSource(source);
    table->setDelegate(source);
    auto refresh = std::make_shared<ui::RefreshControl>();
    int refreshes = 0;
    refresh->addAction([&](ui::Control&) { ++refreshes; }, ui::ControlEvent::ValueChanged);
    table->setRefreshControl(refresh);
    h.show(table);

    EXPECT_EQ(h.findByText("Row 30"), nullptr) << "rows below the screen are not made yet";
    table->scrollToRow({0, 30}, ui::TableViewScrollPosition::Middle, false);
    h.layout();
    ui::View* row30 = h.findByText("Row 30");
    ASSERT_NE(row30, nullptr);
    h.scrollTo(*table, {0, 100});
    EXPECT_EQ(table->contentOffset().y, 100);
    ASSERT_TRUE(h.scrollTo(h.findByText("Row 3")));

    h.pullToRefresh(*table);
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(refresh->isRefreshing());
    refresh->endRefreshing();
    h.advance(1);

    ASSERT_TRUE(h.swipe(*table, {0, 2}, "置顶"));
    h.advance(1);
    EXPECT_EQ(source->log, (std::vector<std::string>{"pin 2"}));
}

} // namespace
