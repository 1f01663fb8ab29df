#include "WindowWalk.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "AutomationClient.h"
#include "ChildProcess.h"
#include "VirtualDisplay.h"
#include "platform/host/AutomationHook.h"
#include "support/LayoutCheck.h"
#include "support/SampleBackend.h"

namespace windowwalk {

namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Bounds on the waits, for a loaded two-core machine running the sanitizer build next to the
// rest of the tests: the program's start, a step's screen, the end of the program.
constexpr double startSeconds = 120;
constexpr double stepSeconds = 45;
constexpr double exitSeconds = 60;
// Bound on reading the stacks of a program that gave no answer.
constexpr double stacksSeconds = 60;
// The window's size in points.
constexpr int windowWidth = 390;
constexpr int windowHeight = 844;
// Seconds between the sample viewers' danmaku in the live room (the back end's default is 3).
constexpr const char* liveInterval = "0.5";

// What the walk looks for, as the sample data and the screens show it.
constexpr const char* accountPlaceholder = "用户名 / 手机号";
constexpr const char* passwordPlaceholder = "密码";
constexpr const char* signInTitle = "登 录";
constexpr const char* samplePostTitle = "S35赛季打野上分思路总结";
constexpr const char* samplePostComment = "学到了，今晚就去试试这个刷野路线";
constexpr int64_t samplePostId = 2001;
constexpr const char* commentPlaceholder = "说点什么...";
constexpr const char* liveEntry = "直播";
constexpr const char* sampleRoomTitle = "巅峰排位冲国服";
constexpr int64_t sampleRoomId = 1;
// A flying danmaku reads "name: words".
constexpr const char* danmakuMark = ": ";
constexpr int danmakuWanted = 3;

// The five tabs in the order the walk visits them (Home last, where the walk goes on): the tab
// item's identifier, what its screen shows once loaded, and what it asks the back end for on a
// first visit (Home loaded at sign-in).
struct Tab {
    const char* name;
    const char* id;
    const char* shows;
    std::vector<std::string> requests;
};
const std::vector<Tab>& tabs() {
    static const std::vector<Tab> all{
        {"community",
         "TabBarItem1",
         "新手问一下，原神4.3版本先练哪个角色？",
         {"GET /api/v1/content/posts", "GET /api/v1/content/topics"}},
        {"tools", "TabBarItem2", "王者荣耀新手礼包", {"GET /api/v1/tool/gifts"}},
        {"messages", "TabBarItem3", "今晚八点开黑吗？", {"GET /api/v1/message/conversations"}},
        {"me", "TabBarItem4", "白金段位，主玩打野，周末组队", {"GET /api/v1/user/profile", "GET /api/v1/user/stats"}},
        {"home", "TabBarItem0", "快速入口", {}},
    };
    return all;
}

// A screenshot counts as another picture when this many pixels per square point changed (a
// caret's blink is less).
constexpr double changedPixelsPerPoint = 300;

json byId(const std::string& id) { return {{"id", id}}; }
json byText(const std::string& text) { return {{"text", text}}; }
json containing(const std::string& part) { return {{"contains", part}}; }

std::string readText(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string tail(const std::string& text, size_t most) {
    return text.size() > most ? "..." + text.substr(text.size() - most) : text;
}

// What the sanitizers write when they find something.
std::optional<std::string> sanitizerReport(const std::string& log) {
    for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                             "runtime error:", "SUMMARY: UndefinedBehaviorSanitizer", "SUMMARY: AddressSanitizer"}) {
        const size_t at = log.find(mark);
        if (at != std::string::npos) return log.substr(at > 200 ? at - 200 : 0, 3000);
    }
    return std::nullopt;
}

size_t changedPixels(const ui::PixelBuffer& a, const ui::PixelBuffer& b) {
    if (a.width() != b.width() || a.height() != b.height()) return static_cast<size_t>(a.width()) * a.height();
    size_t changed = 0;
    const auto& x = a.bytes();
    const auto& y = b.bytes();
    for (size_t i = 0; i + 3 < x.size(); i += 4)
        changed += (x[i] != y[i] || x[i + 1] != y[i + 1] || x[i + 2] != y[i + 2]) ? 1 : 0;
    return changed;
}

// Polls `done` every 100 ms until it holds or `seconds` pass.
bool poll(const std::function<bool()>& done, double seconds) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
    for (;;) {
        if (done()) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

std::string joined(const std::vector<std::string>& lines, const char* separator) {
    std::string text;
    for (const auto& line : lines) text += (text.empty() ? "" : separator) + line;
    return text;
}

} // namespace

const std::string& WindowWalk::commentText() {
    static const std::string text = "这波打野节奏太秀了，学到了！";
    return text;
}

WindowWalk::WindowWalk(Options options) : options_(std::move(options)) {
    const std::string folder =
        "scale-" + std::to_string(options_.scale) + (options_.part == Part::feed ? "-feed" : "-live-room");
    snapshots_ = options_.snapshots / folder;
    logs_ = options_.logs / folder;
    std::error_code ignored;
    fs::remove_all(snapshots_, ignored);
    fs::create_directories(snapshots_);
    fs::create_directories(logs_);
    std::string pattern = (fs::temp_directory_path() / "orv-window-XXXXXX").string();
    if (::mkdtemp(pattern.data())) privateFolder_ = pattern;
}

WindowWalk::~WindowWalk() {
    hook_.reset();
    program_.reset();
    backend_.reset();
    display_.reset();
    if (!privateFolder_.empty()) {
        std::error_code ignored;
        fs::remove_all(privateFolder_, ignored);
    }
}

double WindowWalk::timeout(double seconds) const { return seconds > 0 ? seconds : stepSeconds; }

void WindowWalk::run() {
    stepStarted_ = Clock::now();
    start();
    signIn();
    if (options_.part == Part::feed) {
        visitTabs();
        scrollHome();
        openPost();
        comment();
        goBack();
    } else {
        watchLiveRoom();
    }
    closeWindow();
}

// ---- Steps --------------------------------------------------------------------------------------

// Xvfb at the DPI of the scale, the sample back end, and the program in its window, signed out
// in a home of its own, with the automation hook on. The sign-in form shows after the splash.
void WindowWalk::start() {
    step_ = "start";
    if (privateFolder_.empty()) fail("no private folder for the run");
    VirtualDisplay::Options screen;
    screen.dpi = 96 * options_.scale;
    screen.log = logs_ / "xvfb.log";
    auto display = VirtualDisplay::start(screen);
    if (!display) fail(display.error());
    display_ = std::move(*display);

    backend_ = std::make_unique<testsupport::SampleBackend>(std::vector<std::string>{"--live-interval", liveInterval});
    if (!backend_->running()) fail("the sample back end did not start: " + backend_->failure());

    const fs::path home = privateFolder_ / "home";
    fs::create_directories(home);
    const fs::path socket = privateFolder_ / "hook.sock";
    ChildProcess::Options program;
    program.arguments = {options_.program.string()};
    std::vector<std::string> settings{
        "DISPLAY=" + display_->name(), "ORV_HOME=" + home.string(), "ORV_BASE_URL=" + backend_->baseURL(),
        std::string(ui::AutomationHook::socketVariable) + "=" + socket.string(),
        // No sound card on a test machine.
        "SDL_AUDIODRIVER=dummy",
        // Nor a graphics card: the window is shown the way SDL
        // shows it without one, not through the software GL
        // driver, whose allocations, left when it is unloaded as
        // the window closes, the leak checker cannot name.
        "SDL_RENDER_DRIVER=software", "SDL_FRAMEBUFFER_ACCELERATION=0",
        // No session bus of the desktop's: an address where nothing
        // listens. Without any address, libdbus (which SDL opens with
        // the display) would start a bus itself, forking to run
        // dbus-launch; the child allocates before it execs, and in the
        // sanitizer build the allocator's lock can be held at that
        // moment by the thread setting up fontconfig, so the child,
        // and the program's start waiting on it, never went on.
        "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (privateFolder_ / "no-session-bus").string(),
        // Nor the desktop's colour scheme (read over that bus): dark,
        // as the program takes it when there is none.
        "GTK_THEME=Adwaita:dark", "LANG=C.UTF-8"};
    if (!std::getenv("ASAN_OPTIONS")) settings.push_back("ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=0");
    if (!std::getenv("UBSAN_OPTIONS")) settings.push_back("UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1");
    program.environment = environmentWith(settings, {"WAYLAND_DISPLAY"});
    program.output = logs_ / "program.log";
    auto started = ChildProcess::start(program);
    if (!started) fail(started.error());
    program_ = std::move(*started);

    auto hook = AutomationClient::connect(socket, startSeconds);
    if (!hook) fail(hook.error());
    hook_ = std::move(*hook);
    if (!poll([this] { return (window_ = display_->findWindow(program_->pid()).value_or(0)) != 0; }, startSeconds))
        fail("the program's window did not show");
    const auto geometry = display_->geometry(window_);
    if (!geometry || geometry->width != windowWidth * options_.scale ||
        geometry->height != windowHeight * options_.scale)
        fail("the window is " +
             (geometry ? std::to_string(geometry->width) + "x" + std::to_string(geometry->height) : "gone") +
             " pixels, not the phone's size at scale " + std::to_string(options_.scale));
    // Keys go to the focused window, as after a window manager gave it the focus.
    xdotool({"windowfocus", "--sync", std::to_string(window_)});

    const size_t since = 0;
    waitForView(byText(accountPlaceholder), "the sign-in form", startSeconds);
    expectRequests(since, {"POST /api/v1/push/register", "GET /api/v1/app/versions/latest"}, startSeconds);
    shot("start");
}

// The account and the password typed into their fields, then the button.
void WindowWalk::signIn() {
    step_ = "sign-in-typed";
    focus(byText(accountPlaceholder), "the account field");
    typeText(testsupport::SampleBackend::samplePhone);
    waitForView(byText(testsupport::SampleBackend::samplePhone), "the account as typed");
    focus(byText(passwordPlaceholder), "the password field");
    typeText(testsupport::SampleBackend::samplePassword);
    // The password shows as bullets, one a character.
    std::string bullets;
    for (size_t i = 0; i < std::string(testsupport::SampleBackend::samplePassword).size(); ++i) bullets += "•";
    waitForView(byText(bullets), "the password's bullets");
    shot("sign-in-typed");

    step_ = "signed-in";
    const size_t since = requestCount();
    click(byText(signInTitle), "the sign-in button");
    waitForView(byText(tabs().back().shows), "Home in the main tabs");
    waitForGone(byText(signInTitle), "the sign-in form");
    expectRequests(since, {"POST /api/v1/auth/login 200", "GET /api/v1/content/banners", "GET /api/v1/content/posts",
                           "GET /api/v1/live/streams"});
    shot("signed-in");
}

void WindowWalk::visitTabs() {
    for (const Tab& tab : tabs()) {
        step_ = std::string("tab-") + tab.name;
        const size_t since = requestCount();
        click(byId(tab.id), std::string("the tab item ") + tab.id);
        waitForView(byText(tab.shows), std::string("the tab's screen showing ") + tab.shows);
        expectRequests(since, tab.requests);
        shot(step_);
    }
}

// The wheel over Home's feed moves it down and back up, then brings the sample post into view.
void WindowWalk::scrollHome() {
    step_ = "wheel";
    const json anchor = byText(liveEntry);
    const double top = waitForView(anchor, "Home's live entry")["frame"]["y"].get<double>();
    const auto anchorAt = [&](const std::function<bool(double)>& where) {
        const json found = ask(anchor);
        return where(found["count"] == 0 ? -1e9 : found["frame"]["y"].get<double>());
    };
    wheel(anchor, 3);
    if (!poll([&] { return anchorAt([&](double y) { return y < top - 1; }); }, stepSeconds))
        fail("three notches of the wheel down did not move Home's feed");
    xdotool({"click", "--repeat", "3", "--delay", "50", "4"});
    if (!poll([&] { return anchorAt([&](double y) { return std::abs(y - top) < 0.5; }); }, stepSeconds))
        fail("three notches of the wheel up did not bring Home's feed back");

    // Down, a notch at a time, until the post shows whole in the upper half of the page.
    const double tabBarTop = waitForView(byId("TabBarItem0"), "the tab bar")["frame"]["y"].get<double>();
    const auto postShowsWhole = [&] {
        const json post = ask(containing(samplePostTitle));
        if (post["count"] == 0) return false;
        const json& part = post["visible"];
        return part["height"] == post["frame"]["height"] && part["y"].get<double>() < windowHeight / 2.0 &&
               part["y"].get<double>() + part["height"].get<double>() <= tabBarTop;
    };
    for (int notches = 0; !postShowsWhole(); ++notches) {
        if (notches == 40) fail("40 notches of the wheel did not bring the sample post into view");
        xdotool({"click", "5"});
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    waitForView(containing(samplePostTitle), "the sample post in Home's feed");
    shot("wheel");
}

void WindowWalk::openPost() {
    step_ = "post";
    const size_t since = requestCount();
    click(containing(samplePostTitle), "the sample post");
    waitForView(byText(samplePostComment), "the post's comments");
    expectRequests(since, {"GET /api/v1/content/comments/" + std::to_string(samplePostId) + "/comments"});
    shot("post");
}

// A comment typed in Chinese into the field, and sent with the button. The desktop's keyboard
// takes no room in the window: the comment bar stays on the window's bottom edge while the comment
// is typed, with the comments above it in view.
void WindowWalk::comment() {
    step_ = "comment-typed";
    const json barBefore = waitForView(byId("postDetail.sendComment"), "the send button");
    focus(byText(commentPlaceholder), "the comment field");
    // The keyboard layout holds the comment's characters, as an input method would give them.
    if (!display_->bindCharacters(commentText())) fail("the comment's characters could not be put on the keyboard");
    typeText(commentText());
    waitForView(byText(commentText()), "the comment as typed");
    const json barTyping = waitForView(byId("postDetail.sendComment"), "the send button while typing");
    if (barTyping["frame"] != barBefore["frame"])
        fail("typing moved the comment bar from " + barBefore["frame"].dump() + " to " + barTyping["frame"].dump());
    waitForView(byText(samplePostComment), "the comments above the comment bar while typing");
    shot("comment-typed");

    step_ = "comment-sent";
    const size_t since = requestCount();
    click(byId("postDetail.sendComment"), "the send button");
    expectRequests(since, {"POST /api/v1/content/comments/" + std::to_string(samplePostId) + "/comments 200"});
    waitForView(byText(commentPlaceholder), "the emptied comment field");
    // The new comment comes last in the list: the wheel over the comments brings it up.
    const json list = containing(samplePostComment);
    for (int notches = 0; count(byText(commentText())) == 0; ++notches) {
        if (notches == 30) fail("30 notches of the wheel did not bring the new comment into view");
        wheel(list, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    waitForView(byText(commentText()), "the comment in the list");
    shot("comment-sent");

    // What the back end keeps is the comment as it was typed.
    const std::string url = backend_->baseURL() + "/content/comments/" + std::to_string(samplePostId) + "/comments";
    const CommandResult fetched =
        runCommand({testsupport::SampleBackend::python(), "-c",
                    "import sys, urllib.request; sys.stdout.write(urllib.request.urlopen(sys.argv[1], "
                    "timeout=20).read().decode())",
                    url},
                   {}, stepSeconds);
    if (fetched.exitCode != 0) fail("cannot read the post's comments back: " + fetched.failure + fetched.output);
    const json reply = json::parse(fetched.output, nullptr, false);
    const json* comments = reply.is_object() && reply.contains("data") ? &reply["data"] : nullptr;
    const bool kept = comments && comments->is_array() && std::ranges::any_of(*comments, [](const json& c) {
                          return c.value("content", "") == commentText();
                      });
    if (!kept)
        fail("the back end holds no comment reading \"" + commentText() + "\": " + fetched.output.substr(0, 2000));
}

void WindowWalk::goBack() {
    step_ = "back";
    click(byId("BackButton"), "the back button");
    waitForGone(byText(commentPlaceholder), "the post's page");
    waitForView(byText(liveEntry), "Home");
    shot("back");
}

// The live entry, a room on its socket, three danmaku flying, the room closed.
void WindowWalk::watchLiveRoom() {
    step_ = "live-home";
    size_t since = requestCount();
    click(byText(liveEntry), "Home's live entry");
    waitForView(byText(sampleRoomTitle), "the live home's rooms");
    expectRequests(since, {"GET /api/v1/live/categories", "GET /api/v1/live/following", "GET /api/v1/live/rooms"});
    shot("live-home");

    step_ = "live-room";
    since = requestCount();
    click(byText(sampleRoomTitle), "the sample room");
    waitForView(byId("liveRoom.close"), "the live room");
    if (!poll([this] { return count(containing(danmakuMark)) >= danmakuWanted; }, stepSeconds))
        fail(std::to_string(danmakuWanted) + " danmaku did not arrive");
    expectRequests(since, {"WS /ws/live/" + std::to_string(sampleRoomId) + " open"});
    shot("live-room");

    step_ = "room-closed";
    since = requestCount();
    click(byId("liveRoom.close"), "the room's close button");
    waitForGone(byId("liveRoom.close"), "the live room");
    waitForView(byText(sampleRoomTitle), "the live home");
    // Leaving the room leaves its socket.
    expectRequests(since, {"WS /ws/live/" + std::to_string(sampleRoomId) + " closed"});
    shot("room-closed");
}

// The window closed as a window manager closes it; the program ends by itself, cleanly, and
// leaves nothing running.
void WindowWalk::closeWindow() {
    step_ = "close";
    hook_.reset();
    if (!display_->requestClose(window_)) fail("the window could not be asked to close");
    const std::optional<int> status = program_->wait(exitSeconds);
    if (!status)
        fail("the program did not end within " + std::to_string(static_cast<int>(exitSeconds)) +
             " s of closing its window");
    const std::string log = readText(logs_ / "program.log");
    if (const auto report = sanitizerReport(log)) fail("the sanitizers reported: " + *report);
    if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
        fail("the program ended with " +
             (WIFEXITED(*status) ? "exit code " + std::to_string(WEXITSTATUS(*status))
                                 : "signal " + std::to_string(WTERMSIG(*status))) +
             "; its log: " + log.substr(log.size() > 3000 ? log.size() - 3000 : 0));
    if (program_->groupAlive()) fail("the program left a process behind");
}

// ---- Looking at the window ----------------------------------------------------------------------

json WindowWalk::ask(const json& request) {
    auto answer = hook_->ask(request);
    // A main thread busy past the hook's bound is a window not ready yet: the waits ask again.
    if (!answer && answer.error().find(AutomationClient::busyAnswer) != std::string::npos) return {{"count", 0}};
    if (!answer) fail(answer.error());
    return *answer;
}

int WindowWalk::count(const json& request) { return ask(request).value("count", 0); }

json WindowWalk::waitForView(const json& request, const std::string& what, double seconds) {
    json previous;
    json found;
    const bool shown = poll(
        [&] {
            found = ask(request);
            if (found.value("count", 0) == 0 || found.value("animating", false)) {
                previous = nullptr;
                return false;
            }
            // Drawn where it was 100 ms ago: nothing is moving it.
            const bool still = previous == found["frame"];
            previous = found["frame"];
            return still;
        },
        timeout(seconds));
    if (!shown)
        fail("waited for " + what + " (" + request.dump() + ")" +
             (found.value("animating", false) ? ", still animating" : ""));
    return found;
}

void WindowWalk::waitForGone(const json& request, const std::string& what, double seconds) {
    if (!poll([&] { return count(request) == 0; }, timeout(seconds))) fail("waited for " + what + " to go");
}

size_t WindowWalk::requestCount() const { return backend_->requestLines().size(); }

void WindowWalk::expectRequests(size_t since, const std::vector<std::string>& prefixes, double seconds) {
    std::vector<std::string> missing;
    const bool received = poll(
        [&] {
            const auto lines = backend_->requestLines();
            missing.clear();
            for (const auto& prefix : prefixes) {
                const bool seen =
                    std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(std::min(since, lines.size())), lines.end(),
                                [&](const std::string& line) { return line.starts_with(prefix); });
                if (!seen) missing.push_back(prefix);
            }
            return missing.empty();
        },
        timeout(seconds));
    if (!received) {
        const auto lines = backend_->requestLines();
        const std::vector<std::string> recent(
            lines.begin() + static_cast<std::ptrdiff_t>(std::min(since, lines.size())), lines.end());
        fail("the back end did not receive " + joined(missing, ", ") + "; it received: " + joined(recent, "; "));
    }
}

// ---- Acting through X input ---------------------------------------------------------------------

void WindowWalk::xdotool(const std::vector<std::string>& arguments, double seconds) {
    std::vector<std::string> command{"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const CommandResult result = runCommand(command, {"DISPLAY=" + display_->name()}, seconds);
    if (result.exitCode != 0)
        fail("xdotool " + joined(arguments, " ") +
             " failed: " + (result.failure.empty() ? result.output : result.failure));
}

void WindowWalk::click(const json& request, const std::string& what) {
    const json found = waitForView(request, what);
    const json& part = found["visible"];
    const double x = part["x"].get<double>() + part["width"].get<double>() / 2;
    const double y = part["y"].get<double>() + part["height"].get<double>() / 2;
    const auto pixel = [this](double points) {
        return std::to_string(static_cast<long>(std::floor(points * options_.scale)));
    };
    xdotool({"mousemove", "--window", std::to_string(window_), pixel(x), pixel(y), "click", "1"});
}

void WindowWalk::focus(const json& field, const std::string& what) {
    click(field, what);
    // Keys sent before the field is edited would reach no text input: they would be lost.
    const bool editing = poll(
        [&] {
            const json found = ask(field);
            return found.value("count", 0) > 0 && found.value("focused", false);
        },
        stepSeconds);
    if (!editing) fail(what + " was not being edited after a click on it");
}

void WindowWalk::typeText(const std::string& text) {
    xdotool({"type", "--delay", "40", "--", text}, 20 + static_cast<double>(text.size()) * 0.2);
}

void WindowWalk::wheel(const json& over, int notches) {
    if (notches == 0) return;
    const json found = waitForView(over, "where the wheel turns");
    const json& part = found["visible"];
    const auto pixel = [this](double points) {
        return std::to_string(static_cast<long>(std::floor(points * options_.scale)));
    };
    xdotool({"mousemove", "--window", std::to_string(window_),
             pixel(part["x"].get<double>() + part["width"].get<double>() / 2),
             pixel(part["y"].get<double>() + part["height"].get<double>() / 2), "click", "--repeat",
             std::to_string(std::abs(notches)), "--delay", "50", notches > 0 ? "5" : "4"});
}

// ---- Pictures -----------------------------------------------------------------------------------

std::optional<ui::PixelBuffer> WindowWalk::capture() { return display_ ? display_->capture(window_) : std::nullopt; }

void WindowWalk::shot(const std::string& step) {
    const auto shotStarted = Clock::now();
    // The step's screen is drawn once the window differs from the picture before; it is taken
    // when it holds still for two looks 200 ms apart (a caret's blink, less than a step changes,
    // is holding still), or as it is after a few seconds (danmaku keep flying).
    const double needed = changedPixelsPerPoint * options_.scale * options_.scale;
    std::optional<ui::PixelBuffer> picture;
    const bool changed = poll(
        [&] {
            picture = capture();
            return picture && (!lastShot_ || static_cast<double>(changedPixels(*picture, *lastShot_)) >= needed);
        },
        stepSeconds);
    if (changed) {
        poll(
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                std::optional<ui::PixelBuffer> next = capture();
                const bool still = next && picture && static_cast<double>(changedPixels(*next, *picture)) < needed;
                if (next) picture = std::move(next);
                return still;
            },
            5);
    }
    if (!picture) fail("the window could not be captured");
    char number[8];
    std::snprintf(number, sizeof number, "%02d-", static_cast<int>(shots_.size() + 1));
    const fs::path file = snapshots_ / (number + step + ".png");
    if (auto written = writePng(*picture, file); !written) fail(written.error());
    if (!changed) fail("the window still looks as it did at the step before (" + file.string() + ")");
    // The program's view tree is not the test's to walk: of the layout check, its texts go
    // through the language rule here (the same screens are checked whole by the headless walk).
    std::vector<std::string> untranslated;
    const json texts = ask({{"texts", true}});
    if (texts.contains("texts") && texts["texts"].is_array()) {
        for (const json& text : texts["texts"]) {
            if (!text.is_string()) continue;
            if (const auto word = testsupport::untranslatedWord(text.get<std::string>()))
                untranslated.push_back("\"" + text.get<std::string>() + "\" holds \"" + *word + "\"");
        }
    }
    shots_.push_back({step, file, std::move(untranslated)});
    lastShot_ = std::move(picture);
    // Where a walk's time goes: the step until its screen showed, then the picture.
    const auto now = Clock::now();
    std::printf("[window walk] %s: %.1f s, of which %.1f s for the picture\n", step.c_str(),
                std::chrono::duration<double>(now - stepStarted_).count(),
                std::chrono::duration<double>(now - shotStarted).count());
    stepStarted_ = now;
}

void WindowWalk::fail(const std::string& what) {
    std::string message = "step \"" + step_ + "\": " + what;
    if (display_ && window_) {
        if (auto picture = capture()) {
            const fs::path file = snapshots_ / ("failed-" + step_ + ".png");
            if (writePng(*picture, file)) message += "\n  screenshot: " + file.string();
        }
    }
    bool answered = false;
    if (hook_) {
        if (auto texts = hook_->ask({{"texts", true}}, 5)) {
            message += "\n  the window shows: " + (*texts)["texts"].dump();
            answered = true;
        }
    }
    // What the program was doing, for a program that does not answer (a start that never ends,
    // a main thread stuck): every thread's stack, and the ends of its log and the server's. They
    // go into the message, since a run of the case again writes over the logs.
    if (program_ && !program_->wait(0)) {
        const std::string stacks = program_->stacks(stacksSeconds);
        const fs::path file = logs_ / ("stacks-" + step_ + ".txt");
        std::ofstream(file) << stacks;
        if (answered) message += "\n  every thread's stack: " + file.string();
        else message += "\n  every thread's stack (" + file.string() + "):\n" + stacks;
    }
    if (!answered) {
        message += "\n  the program's log ends: " + tail(readText(logs_ / "program.log"), 4000);
        message += "\n  Xvfb's log ends: " + tail(readText(logs_ / "xvfb.log"), 2000);
    }
    message += "\n  logs: " + logs_.string();
    throw StepFailed(message);
}

} // namespace windowwalk
