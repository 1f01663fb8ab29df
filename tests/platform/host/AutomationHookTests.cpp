/*
 * Tests the automation hook, which answers JSON requests about what a window shows, and the
 * arithmetic that picks a window's scale from the display's DPI. The first tests build a view tree
 * and call AutomationHook::answer directly, so they check the lookup without any transport. The
 * socket tests send the same requests as lines through a Unix socket and must run the main loop
 * while they wait, because the answers are made there. The scale tests need no window: they
 * compare tables of inputs with their results.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/host/AutomationHook.h"
#include "platform/host/DesktopDpi.h"
#include "platform/host/WindowHost.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/views/Window.h"
#include "support/ManualClockTest.h"

using nlohmann::json;
using ui::Rect;

namespace {

// Gives each test a visible 390 by 844 window under a manually advanced clock, so animations move
// only when a test calls advance().
class AutomationHookTest : public testsupport::ManualClockTest {
protected:
    void SetUp() override {
        // The base class is set up before the window exists and torn down after it is released, so
        // the window lives entirely under the manual clock.
        ManualClockTest::SetUp();
        window = std::make_shared<ui::Window>(Rect(0, 0, 390, 844));
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        window.reset();
        ManualClockTest::TearDown();
    }

    // Adds `view` to `parent`, or straight to the window when that is null. `frame` is in the
    // parent's coordinates, and the concrete type is returned so that callers can go on
    // configuring the view.
    template <class V>
    std::shared_ptr<V> add(std::shared_ptr<V> view, Rect frame, ui::View* parent = nullptr) {
        view->setFrame(frame);
        (parent ? *parent : static_cast<ui::View&>(*window)).addSubview(view);
        return view;
    }
    std::shared_ptr<ui::Label> label(const std::string& text, Rect frame, ui::View* parent = nullptr) {
        auto shown = std::make_shared<ui::Label>();
        shown->setText(text);
        return add(shown, frame, parent);
    }
    // Skips the socket and asks the hook directly. json::parse throws if the reply is not valid
    // JSON, which fails the test.
    json ask(const json& request) { return json::parse(ui::AutomationHook::answer(*window, request.dump())); }

    std::shared_ptr<ui::Window> window;
};

json rect(double x, double y, double width, double height) {
    return {{"x", x}, {"y", y}, {"width", width}, {"height", height}};
}

// A window holding what the cases look for: the frame answered is the topmost match the user can
// see, in window points, with the part that clipping leaves.
TEST_F(AutomationHookTest, FindsWhatTheUserSeesByIdentifierOrText) {
    auto login = add(std::make_shared<ui::Button>(), Rect(20, 100, 200, 50));
    login->setTitle("登 录");
    login->setAccessibilityIdentifier("loginButton");

    // Shifts its children down by 200, so the two equal lines sit at y = 205 and y = 240 in the
    // window. Both match ": ", and the answer gives the frame of the later one, at 240.
    auto offset = add(std::make_shared<ui::View>(), Rect(0, 200, 390, 100));
    label("夜行者: 主播好强", Rect(10, 5, 150, 20), offset.get());
    label("夜行者: 主播好强", Rect(10, 40, 150, 20), offset.get());

    auto hidden = label("藏起来的", Rect(10, 400, 100, 20));
    hidden->setHidden(true);
    // Only the parent is transparent; the label keeps its own alpha and must still count as
    // unseen.
    auto faded = add(std::make_shared<ui::View>(), Rect(0, 430, 390, 40));
    faded->setAlpha(0);
    label("透明的", Rect(0, 0, 100, 20), faded.get());
    // Begins at x = 400, past the window's right edge at 390.
    label("窗口外", Rect(400, 480, 100, 20));

    // Covers y = 500 to 600 and cuts what lies beyond. The first label spans 580 to 620, so 20 of
    // its 40 points remain visible; the second starts at 620 and is gone entirely.
    auto clip = add(std::make_shared<ui::View>(), Rect(0, 500, 390, 100));
    clip->setClipsToBounds(true);
    label("一半", Rect(10, 80, 100, 40), clip.get());
    label("剪掉", Rect(10, 120, 100, 40), clip.get());
    // Only 10 points tall but not clipping, so its label is reported whole, from y = 625 to 645.
    auto spill = add(std::make_shared<ui::View>(), Rect(0, 620, 390, 10));
    label("不剪", Rect(10, 5, 100, 20), spill.get());

    // The text of a secure field must not be given away: searching for part of it finds nothing,
    // and the list of texts shows other characters in its place.
    auto password = add(std::make_shared<ui::TextField>(), Rect(20, 700, 300, 40));
    password->setSecureTextEntry(true);
    password->setText("quenvaro2026");
    auto account = add(std::make_shared<ui::TextField>(), Rect(20, 750, 300, 40));
    // With no text entered, the placeholder is what the user sees, so it is what the hook matches.
    account->setPlaceholder("用户名 / 手机号");

    // `frame` is the whole view and `visible` the part left after clipping. Both stay empty where
    // `count` is 0, because the loop checks only that no frame is answered.
    struct Case {
        json request;
        int count;
        json frame;
        json visible;
    };
    const std::vector<Case> cases{
        {{{"text", "登 录"}}, 1, rect(20, 100, 200, 50), rect(20, 100, 200, 50)},
        {{{"id", "loginButton"}}, 1, rect(20, 100, 200, 50), rect(20, 100, 200, 50)},
        {{{"contains", ": "}}, 2, rect(10, 240, 150, 20), rect(10, 240, 150, 20)},
        {{{"text", "藏起来的"}}, 0, {}, {}},
        {{{"text", "透明的"}}, 0, {}, {}},
        {{{"text", "窗口外"}}, 0, {}, {}},
        {{{"text", "一半"}}, 1, rect(10, 580, 100, 40), rect(10, 580, 100, 20)},
        {{{"text", "剪掉"}}, 0, {}, {}},
        {{{"text", "不剪"}}, 1, rect(10, 625, 100, 20), rect(10, 625, 100, 20)},
        {{{"contains", "quenvaro"}}, 0, {}, {}},
        {{{"text", "用户名 / 手机号"}}, 1, rect(20, 750, 300, 40), rect(20, 750, 300, 40)},
        {{{"id", "nobody"}}, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.dump());
        const json reply = ask(c.request);
        // The default of -1 makes a reply without a count fail the comparison instead of throwing.
        EXPECT_EQ(reply.value("count", -1), c.count) << reply.dump();
        if (c.count == 0) {
            EXPECT_FALSE(reply.contains("frame"));
            continue;
        }
        EXPECT_EQ(reply["frame"], c.frame);
        EXPECT_EQ(reply["visible"], c.visible);
    }
    // Found by its text, a view also reports its identifier, so a caller can go from one to the
    // other.
    EXPECT_EQ(ask({{"text", "登 录"}})["id"], "loginButton");

    // A field takes the keys typed only once it is being edited.
    EXPECT_FALSE(ask({{"text", "用户名 / 手机号"}})["focused"].get<bool>());
    ASSERT_TRUE(account->becomeFirstResponder());
    EXPECT_TRUE(ask({{"text", "用户名 / 手机号"}})["focused"].get<bool>());
    EXPECT_FALSE(ask({{"id", "loginButton"}})["focused"].get<bool>());
    account->resignFirstResponder();

    // Every text shown, in drawing order: a button's title once, a secure field as its bullets.
    const json texts = ask({{"texts", true}})["texts"];
    ASSERT_TRUE(texts.is_array());
    std::vector<std::string> shown = texts.get<std::vector<std::string>>();
    // Seven: the button's title, two equal chat lines, the half-clipped label, the spilled one,
    // the secure field and the placeholder. The hidden, transparent, outside and fully clipped
    // labels are left out.
    ASSERT_EQ(shown.size(), 7u) << texts.dump();
    EXPECT_EQ(shown[0], "登 录");
    EXPECT_EQ(shown[1], "夜行者: 主播好强");
    EXPECT_EQ(shown[3], "一半");
    EXPECT_EQ(shown[4], "不剪");
    EXPECT_EQ(shown[5].find("quenvaro"), std::string::npos);
    EXPECT_EQ(shown[6], "用户名 / 手机号");
}

// Where a view is drawn while it slides in, and that it takes no touches until it is still.
TEST_F(AutomationHookTest, AnswersWhereAnAnimatedViewIsDrawn) {
    // Starts wholly outside the window, which ends at x = 390, and slides to x = 100.
    auto sliding = label("滑入", Rect(500, 100, 100, 20));
    ui::View::animate(1.0, [&] { sliding->setFrame(Rect(100, 100, 100, 20)); });
    advance(0.5);
    json reply = ask({{"text", "滑入"}});
    ASSERT_EQ(reply["count"], 1) << reply.dump();
    EXPECT_TRUE(reply["animating"].get<bool>());
    // The answer must follow the drawn position, not the frame already set as the target. At x =
    // 300, halfway along, 90 of the label's 100 points lie inside the window.
    EXPECT_GT(reply["frame"]["x"].get<double>(), 100);
    EXPECT_LT(reply["frame"]["x"].get<double>(), 390);
    EXPECT_LT(reply["visible"]["width"].get<double>(), 100) << "the window's edge cuts it";

    // Brings the clock to 1.1 seconds, past the end of the one-second animation.
    advance(0.6);
    reply = ask({{"text", "滑入"}});
    EXPECT_FALSE(reply["animating"].get<bool>());
    EXPECT_EQ(reply["frame"], rect(100, 100, 100, 20));
}

TEST_F(AutomationHookTest, AnswersABadRequestWithAnError) {
    // In order: nothing at all, text that is no JSON, JSON that is no object, an empty identifier,
    // one that is no string, an unknown key, and two criteria at once. Each must get an error
    // reply rather than a count of zero, which would look like a view that isn't there.
    for (const char* request : {"", "not json", "[]", R"({"id": ""})", R"({"id": 3})", R"({"colour": "red"})",
                                R"({"id": "a", "text": "b"})"}) {
        SCOPED_TRACE(request);
        const json reply = json::parse(ui::AutomationHook::answer(*window, request));
        EXPECT_TRUE(reply.contains("error")) << reply.dump();
    }
}

// A Unix socket of the user's alone: several requests a connection, each answered on the main
// thread; a request too long is refused; the socket goes with the hook.
class AutomationHookSocketTest : public AutomationHookTest {
protected:
    void SetUp() override {
        AutomationHookTest::SetUp();
        // The process id keeps test programs running at the same time out of each other's folder.
        folder = std::filesystem::temp_directory_path() / ("orv-hook-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
        AutomationHookTest::TearDown();
    }

    // Returns a connected descriptor that the caller must close, or -1. The address is zeroed and
    // the copy stops one byte short, so the path stays terminated; one too long for `sun_path`
    // would be cut off.
    int connectTo(const std::filesystem::path& path) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }
    // Reads `lines` lines, running the main loop meanwhile (the answers are made there).
    std::vector<std::string> readLines(int fd, size_t lines, std::string& buffer) {
        std::vector<std::string> got;
        core::RunLoop::main().runUntil(
            [&] {
                char chunk[512];
                // Must not block: this runs inside the main loop that makes the answers, so a
                // waiting read would hold up the very reply it waits for.
                const ssize_t n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
                if (n > 0) buffer.append(chunk, static_cast<size_t>(n));
                for (size_t end; (end = buffer.find('\n')) != std::string::npos;) {
                    got.push_back(buffer.substr(0, end));
                    buffer.erase(0, end + 1);
                }
                // A result of 0 means the peer has closed and nothing more will come, so waiting
                // on is pointless.
                return got.size() >= lines || n == 0;
            },
            10.0);
        return got;
    }

    // Whether the hook closes `fd` (a read finds the end of the stream, and no answer before it),
    // waiting for it within a generous bound.
    static bool closedByHook(int fd) {
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < bound) {
            pollfd ready{fd, POLLIN, 0};
            // Nothing within a second, or an interrupted call, just leads to another try until the
            // bound is reached.
            if (::poll(&ready, 1, 1000) <= 0) continue;
            char chunk[64];
            const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
            // A reset also counts as closed, since a peer that closes with unread data may cause
            // one. Received bytes give false: a quiet client is owed no answer.
            return got == 0 || (got < 0 && errno == ECONNRESET);
        }
        return false;
    }

    std::filesystem::path folder;
};

TEST_F(AutomationHookSocketTest, AnswersOverAUnixSocketOfTheUsersAlone) {
    label("首页", Rect(10, 10, 100, 20));
    const auto path = folder / "hook.sock";
    { std::ofstream stale(path); }
    EXPECT_FALSE(ui::AutomationHook::listen(path, window)) << "a file that is no socket is not replaced";
    std::filesystem::remove(path);

    auto hook = ui::AutomationHook::listen(path, window);
    ASSERT_TRUE(hook) << hook.error();
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    // Read and write for the owner only, so other users can't connect.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const int fd = connectTo(path);
    ASSERT_GE(fd, 0);
    // Two requests in one send, the second ending in "\r\n": the hook must split the stream at
    // line ends and put up with the carriage return.
    const std::string requests = "{\"text\": \"首页\"}\n{\"text\": \"我的\"}\r\n";
    // MSG_NOSIGNAL turns writing to a closed connection into an error instead of a SIGPIPE that
    // would end the test program.
    ASSERT_EQ(::send(fd, requests.data(), requests.size(), MSG_NOSIGNAL), static_cast<ssize_t>(requests.size()));
    std::string buffer;
    const auto answers = readLines(fd, 2, buffer);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(json::parse(answers[0])["frame"], rect(10, 10, 100, 20));
    EXPECT_EQ(json::parse(answers[1])["count"], 0);

    // Has no line end, so the refusal must come from the length alone; a hook waiting for the
    // newline would never answer.
    const std::string tooLong(5000, 'x');
    ::send(fd, tooLong.data(), tooLong.size(), MSG_NOSIGNAL);
    const auto refused = readLines(fd, 1, buffer);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_TRUE(json::parse(refused[0]).contains("error"));
    ::close(fd);

    // Destroys the hook while the window lives on; the socket file must go with it.
    hook->reset();
    EXPECT_FALSE(std::filesystem::exists(path));

    // A socket left by a run that ended without cleaning up is replaced.
    const int stale = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(stale);
    auto again = ui::AutomationHook::listen(path, window);
    ASSERT_TRUE(again) << again.error();
    const int second = connectTo(path);
    ASSERT_GE(second, 0);
    ::close(second);
}

// A client that asks nothing holds no place: another is answered meanwhile, and the quiet one (and
// one that trickles a request it never ends) is closed after a few seconds.
TEST_F(AutomationHookSocketTest, AQuietClientHoldsUpNoOtherAndIsClosed) {
    label("首页", Rect(10, 10, 100, 20));
    const auto path = folder / "hook.sock";
    auto hook = ui::AutomationHook::listen(path, window);
    ASSERT_TRUE(hook) << hook.error();
    const int silent = connectTo(path);
    const int trickling = connectTo(path);
    ASSERT_GE(silent, 0);
    ASSERT_GE(trickling, 0);
    // The first four bytes of a request that is never finished. This client has sent something, so
    // merely having spoken must not spare it from being closed.
    ASSERT_EQ(::send(trickling, "{\"te", 4, MSG_NOSIGNAL), 4);

    const int asking = connectTo(path);
    ASSERT_GE(asking, 0);
    const std::string request = "{\"text\": \"首页\"}\n";
    ASSERT_EQ(::send(asking, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
    std::string buffer;
    // Both idle clients connected first, so a hook serving one connection at a time would be stuck
    // on them and give no answer here.
    const auto answers = readLines(asking, 1, buffer);
    ASSERT_EQ(answers.size(), 1u) << "answered while the others are connected";
    EXPECT_EQ(json::parse(answers[0])["count"], 1);

    // The hook ends the quiet connections by itself.
    for (const int quiet : {silent, trickling}) {
        EXPECT_TRUE(closedByHook(quiet));
        ::close(quiet);
    }
    ::close(asking);
}

TEST_F(AutomationHookTest, IsOffUnlessTheEnvironmentNamesASocket) {
    ::unsetenv(ui::AutomationHook::socketVariable);
    // A variable that is unset and one set to an empty text both leave the hook off, giving a null
    // pointer rather than an error.
    EXPECT_EQ(ui::AutomationHook::fromEnvironment(window), nullptr);
    ::setenv(ui::AutomationHook::socketVariable, "", 1);
    EXPECT_EQ(ui::AutomationHook::fromEnvironment(window), nullptr);
    ::unsetenv(ui::AutomationHook::socketVariable);
}

// The scale is a whole number: the DPI divided by 96, lowered until the 390 by 844 window fits the
// display and held between 1 and 4. At 288 DPI the ratio is 3, but 3 × 844 = 2532 is taller than
// 2160, while 2 × 844 = 1688 fits, so the result is 2. At 120 DPI the ratio of 1.25 gives 1.
TEST(WindowScaleTest, FollowsTheDisplaysDpiWhileTheWindowFits) {
    struct Case {
        double dpi;
        ui::Size display;
        double scale;
    };
    const ui::Size phone{390, 844};
    const std::vector<Case> cases{
        {0, {3840, 2160}, 1},  // unknown
        {-5, {3840, 2160}, 1}, // nonsense
        {96, {1920, 1080}, 1},  {120, {1920, 1080}, 1},
        {192, {1000, 1800}, 2}, {192, {1920, 1080}, 1}, // 2 would be taller than the screen
        {288, {3840, 2160}, 2},                         // 3 would not fit, 2 does
        {288, {2000, 2600}, 3}, {960, {8000, 8000}, 4}, // at most 4
        {96, {300, 600}, 1},                            // a display smaller than the window still gets 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dpi) + " dpi on " + std::to_string(c.display.width) + "x" +
                     std::to_string(c.display.height));
        EXPECT_EQ(ui::WindowHost::scaleFor(c.dpi, c.display, phone), c.scale);
    }
    // Kept out of the table as one more unusable value: comparisons with NaN are false, so it
    // could slip through a plain range check.
    EXPECT_EQ(ui::WindowHost::scaleFor(std::nan(""), {3840, 2160}, phone), 1);
}

// The desktop's Xft.dpi as `xrdb` leaves it; anything but a positive number is no setting.
TEST(WindowScaleTest, ReadsTheDesktopsDpiSetting) {
    // Blanks around the number are accepted, but anything after it, such as a unit, makes the
    // whole setting void. "nan" and "inf" are listed because the standard conversions read them as
    // numbers.
    const std::vector<std::pair<std::string, std::optional<double>>> cases{
        {"192", 192.0},           {"\t144.5 ", 144.5},   {"96", 96.0},
        {"", std::nullopt},       {"0", std::nullopt},   {"-96", std::nullopt},
        {"192dpi", std::nullopt}, {"nan", std::nullopt}, {"inf", std::nullopt},
    };
    for (const auto& [value, dpi] : cases) EXPECT_EQ(ui::parseDpiSetting(value), dpi) << "\"" << value << "\"";
}

} // namespace
