// The window host on an X server of the test's own (Xvfb): the test's connections stand in for
// the user's input (events sent to the window) and for another program on the desktop (the
// clipboard's other side, a window manager's close).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/host/WindowHost.h"
#include "platform/host/XConnection.h"
#include "platform/host/XPresenter.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/input/Keyboard.h"
#include "support/ManualClockTest.h"

// Xlib's macros (None, Status...) come after the program's headers, which use those names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

// POSIX leaves this declaration to the program. The server is spawned with it, so it inherits the
// test's environment as it stands at that moment.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Xvfb on a display number it picks itself, with a connection of the test's; DISPLAY names it
// while it runs.
class TestXServer {
public:
    // The default screen has room for the window at scale 2, which is 780 by 1688 pixels.
    struct Options {
        int width = 1000, height = 1800, depth = 24, dpi = 96;
        // When false, the server runs without its MIT-SHM extension, which leaves the presenter to
        // send pictures through the connection.
        bool sharedMemory = true;
        // Whether the server resets each time its last client leaves (Xvfb's default, and what
        // xvfb-run starts): the test then holds no connection of its own.
        bool resets = false;
    };

    // Gives null with the reason in `why` when a step fails. Once the process is spawned the
    // returned object owns it, so a later failure also stops and reaps the server through the
    // destructor.
    static std::unique_ptr<TestXServer> start(const Options& options, std::string& why) {
        int ends[2];
        // The comma operator stores the reason first and then yields the null that is returned;
        // the failure returns below do the same.
        if (::pipe(ends) != 0) return why = "no pipe", nullptr;
        ::fcntl(ends[0], F_SETFD, FD_CLOEXEC);
        // The server is told the number of the pipe's write end and must inherit it, so
        // close-on-exec is set on the read end and not on this one.
        std::vector<std::string> arguments{"/usr/bin/Xvfb",
                                           "-displayfd",
                                           std::to_string(ends[1]),
                                           "-screen",
                                           "0",
                                           std::to_string(options.width) + "x" + std::to_string(options.height) + "x" +
                                               std::to_string(options.depth),
                                           "-dpi",
                                           std::to_string(options.dpi),
                                           "-nolisten",
                                           "tcp"};
        // Without this flag a server starts afresh when its last client leaves, and what clients
        // left on the root window, such as the DPI setting, goes with it.
        if (!options.resets) arguments.push_back("-noreset");
        if (!options.sharedMemory) arguments.insert(arguments.end(), {"-extension", "MIT-SHM"});
        // These pointers lead into the strings of `arguments`, which must not change or go away
        // until the spawn is done. The closing null marks the end of the list.
        std::vector<char*> argv;
        for (std::string& a : arguments) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Silencing the server's own output does not touch the display number, which comes over
        // the pipe's separate descriptor.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        // The constructor is private, so std::make_unique cannot reach it.
        auto server = std::unique_ptr<TestXServer>(new TestXServer());
        // The result is an error number, 0 on success; errno is not what tells of a failure here.
        const int spawned = posix_spawn(&server->pid_, argv[0], &actions, nullptr, argv.data(), environ);
        // The parent's copy of the write end is closed next, whether or not the spawn worked.
        // While it stayed open, read() could not report end of file for a server that died early,
        // and the loop below would wait out its full 30 seconds.
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        if (spawned != 0) {
            ::close(ends[0]);
            // After a failed spawn the pid has no defined value, and -1 keeps the destructor from
            // signalling some unrelated process.
            server->pid_ = -1;
            return why = "Xvfb could not be started (scripts/install-deps installs xvfb)", nullptr;
        }
        // Xvfb writes its display number once it listens.
        std::string number;
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
        // The number may come in pieces, such as "1" and then "2\n", so bytes are gathered until
        // the newline shows that it is complete.
        while (number.find('\n') == std::string::npos && Clock::now() < deadline) {
            pollfd ready{ends[0], POLLIN, 0};
            // Waiting in steps of 100 ms lets the deadline be looked at again. A timeout and an
            // interrupted wait both just go round once more.
            if (::poll(&ready, 1, 100) <= 0) continue;
            char buffer[16];
            const ssize_t n = ::read(ends[0], buffer, sizeof buffer);
            // End of file means the server closed its end without finishing the number; the check
            // for the newline below then reports it.
            if (n <= 0) break;
            number.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(ends[0]);
        if (number.find('\n') == std::string::npos) return why = "Xvfb gave no display number", nullptr;
        // "99\n" becomes ":99", the form in which X names a local display.
        server->name_ = ":" + number.substr(0, number.find('\n'));
        // With a resetting server a connection held here would keep the last client from ever
        // leaving. display() is then null, and the methods that use the connection must not be
        // called.
        if (!options.resets) {
            server->display_ = XOpenDisplay(server->name_.c_str());
            if (!server->display_) return why = "cannot connect to Xvfb on " + server->name_, nullptr;
        }
        // The earlier value is kept for the destructor, so that tests running later in the process
        // find DISPLAY as it was.
        if (const char* before = std::getenv("DISPLAY")) server->displayBefore_ = before;
        ::setenv("DISPLAY", server->name_.c_str(), 1);
        return server;
    }

    // The connection closes before the server is killed, because Xlib by default ends the whole
    // process when it finds a connection broken. Waiting for the pid afterwards leaves no zombie
    // behind.
    ~TestXServer() {
        if (display_) XCloseDisplay(display_);
        if (displayBefore_) ::setenv("DISPLAY", displayBefore_->c_str(), 1);
        else ::unsetenv("DISPLAY");
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    Display* display() const { return display_; }
    const std::string& name() const { return name_; }

    // The desktop's DPI setting, as `xrdb` leaves it; empty removes it.
    void setDpiSetting(const std::string& dpi) {
        if (dpi.empty()) {
            XDeleteProperty(display_, DefaultRootWindow(display_), XA_RESOURCE_MANAGER);
        } else {
            // The setting "96" is stored as the line "Xft.dpi:\t96\n". The property is replaced as
            // a whole, so no resource from an earlier call remains.
            const std::string resources = "Xft.dpi:\t" + dpi + "\n";
            XChangeProperty(display_, DefaultRootWindow(display_), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(resources.c_str()),
                            static_cast<int>(resources.size()));
        }
        // Xlib queues requests on its side. The round trip makes sure the server holds the new
        // setting before a host reads it over a different connection.
        XSync(display_, False);
    }

    // The work area a window manager would set; none removes it.
    void setWorkArea(std::optional<std::vector<long>> area) {
        // The area is a list of x, y, width and height, four numbers for each desktop. Xlib takes
        // properties of format 32 as an array of long, even where a long has 64 bits, and the size
        // passed counts elements, not bytes.
        const Atom workArea = XInternAtom(display_, "_NET_WORKAREA", False);
        if (!area) XDeleteProperty(display_, DefaultRootWindow(display_), workArea);
        else
            XChangeProperty(display_, DefaultRootWindow(display_), workArea, XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(area->data()), static_cast<int>(area->size()));
        XSync(display_, False);
    }

    // The top-level window of this process (_NET_WM_PID), within a few seconds.
    std::optional<::Window> findOwnWindow() {
        // The search covers the direct children of the root window. That is enough here because no
        // window manager runs on this server to put the window inside a frame of its own.
        const Atom pidAtom = XInternAtom(display_, "_NET_WM_PID", False);
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
        // The window is made over another connection and may not be there yet, so the tree is
        // asked for anew every 10 ms until the deadline.
        while (Clock::now() < deadline) {
            ::Window root = 0, parent = 0;
            ::Window* children = nullptr;
            unsigned count = 0;
            std::optional<::Window> found;
            if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) {
                for (unsigned i = 0; i < count && !found; ++i) {
                    Atom type = 0;
                    int format = 0;
                    unsigned long items = 0, after = 0;
                    unsigned char* value = nullptr;
                    // One item is asked for. Xlib hands back a format 32 value as a long, which is
                    // why the bytes are read as one before they are compared with this process's
                    // pid.
                    if (XGetWindowProperty(display_, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                                           &items, &after, &value) == Success &&
                        value && items == 1 && *reinterpret_cast<long*>(value) == ::getpid())
                        found = children[i];
                    // Xlib allocates the value for windows of other processes too, so it is freed
                    // whether or not it matched.
                    if (value) XFree(value);
                }
                if (children) XFree(children);
            }
            if (found) return found;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }

    // The colour of one pixel of `window` as it is on the screen.
    std::optional<std::array<int, 3>> pixel(::Window window, int x, int y) {
        // The position is in pixels from the window's top left corner and must lie inside the
        // window.
        XImage* image = XGetImage(display_, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return std::nullopt;
        const unsigned long value = XGetPixel(image, 0, 0);
        // Scales one channel to 0..255 whatever its width in the visual. For the mask 0xf800 the
        // shift is 11 and `most` is 31, so a full 31 gives 31 * 255 / 31 = 255. An empty mask
        // gives 0 and never reaches the division.
        const auto channel = [&](unsigned long mask) {
            int shift = 0;
            while (mask && !((mask >> shift) & 1)) ++shift;
            const unsigned long most = mask >> shift;
            return most ? static_cast<int>(((value & mask) >> shift) * 255 / most) : 0;
        };
        std::array<int, 3> rgb{channel(image->red_mask), channel(image->green_mask), channel(image->blue_mask)};
        XDestroyImage(image);
        return rgb;
    }

private:
    TestXServer() = default;
    // Stays -1 while there is no process to stop.
    pid_t pid_ = -1;
    std::string name_;
    Display* display_ = nullptr;
    // Empty when DISPLAY was not set as the server started; the destructor then unsets the
    // variable and does not leave an empty one.
    std::optional<std::string> displayBefore_;
};

class WindowHostTest : public testsupport::ManualClockTest {
protected:
    // A failure is recorded with its reason, but the test goes on and gets null, so each caller
    // has to assert the result before it uses the server.
    std::unique_ptr<TestXServer> startServer(const TestXServer::Options& options = {}) {
        std::string why;
        auto server = TestXServer::start(options, why);
        EXPECT_TRUE(server) << why;
        return server;
    }
};

// The scale follows the desktop's DPI setting, else the screen's own DPI, and comes down to what
// fits the room the desktop leaves for windows; a display is only available where one answers.
TEST_F(WindowHostTest, DesktopScaleFollowsTheDisplay) {
    ::setenv("DISPLAY", ":4095", 1);
    EXPECT_FALSE(ui::WindowHost::displayAvailable());
    ::unsetenv("DISPLAY");
    EXPECT_FALSE(ui::WindowHost::displayAvailable());

    auto server = startServer({.width = 1000, .height = 1800, .dpi = 192});
    ASSERT_TRUE(server);
    struct Case {
        std::string dpiSetting;
        std::optional<std::vector<long>> workArea;
        double scale;
    };
    // The window is 390 by 844 points: 780 by 1688 pixels at scale 2, and 1170 by 2532 at scale 3.
    // So 288 DPI, which asks for 3, comes down to 2 on a screen of 1000 by 1800, and 192 DPI comes
    // down to 1 where 1500 or 1000 pixels of height are left.
    const std::vector<Case> cases = {
        {"", std::nullopt, 2},                                          // the screen's 192 DPI
        {"96", std::nullopt, 1},                                        // the setting wins over the screen
        {"288", std::nullopt, 2},                                       // 3 would not fit 1800 pixels
        {"", std::vector<long>{0, 30, 1000, 1500}, 1},                  // nor 2 the work area's 1500
        {"", std::vector<long>{0, 0, 1000, 1000, 0, 0, 1000, 1800}, 1}, // the first desktop's area when none is current
    };
    // Both settings are written in each round, an empty one removing its property, so no case sees
    // what the one before it left. The host is built after them and gone again before the next
    // round.
    for (const Case& c : cases) {
        server->setDpiSetting(c.dpiSetting);
        server->setWorkArea(c.workArea);
        ui::WindowHost host;
        EXPECT_EQ(host.scale(), c.scale) << "Xft.dpi \"" << c.dpiSetting << "\"";
        EXPECT_EQ(ui::Screen::main().scale, c.scale);
    }
    // The connection found is held for the window that follows.
    EXPECT_TRUE(ui::WindowHost::displayAvailable());
    // The last case's work area is still set on the root window, so this host comes out at 1 as
    // well.
    ui::WindowHost host;
    EXPECT_EQ(host.scale(), 1);
}

// Without a display the reason is told: no DISPLAY, or no server on the one it names. A server that
// resets as its last client leaves closes the connections made meanwhile; a window opened just
// after another program left still finds the display.
TEST_F(WindowHostTest, OpeningTheDisplaySaysWhyNotAndOutlastsAServerReset) {
    // A null display stands for the variable being unset, which is a different failure from a name
    // where nothing answers.
    const struct {
        const char* display;
        const char* why;
    } absent[] = {
        {nullptr, "DISPLAY is not set"},
        {":4095", "cannot connect to the X display :4095: no X server answers there"},
    };
    for (const auto& c : absent) {
        if (c.display) ::setenv("DISPLAY", c.display, 1);
        else ::unsetenv("DISPLAY");
        std::string why;
        EXPECT_FALSE(ui::WindowHost::displayAvailable(&why));
        EXPECT_EQ(why, c.why);
    }

    auto server = startServer({.width = 200, .height = 200, .resets = true});
    ASSERT_TRUE(server);
    // Whether an open falls into the reset is a matter of timing, so one round would prove little.
    for (int round = 0; round < 40; ++round) {
        // Another program comes and goes: the server resets as it leaves. (It may itself come
        // during the reset the connection before it caused: it tries until it gets through.)
        Display* other = nullptr;
        // With 10 ms between attempts this gives up after some ten seconds, so a dead server
        // cannot hang the test.
        for (int attempt = 0; !other && attempt < 1000; ++attempt) {
            if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            other = XOpenDisplay(server->name().c_str());
        }
        ASSERT_TRUE(other) << "round " << round << ": the other program never got through";
        // This was the server's last client, so the reset starts about now and the open below runs
        // into it or just past it.
        XCloseDisplay(other);
        std::string why;
        // The connection is a temporary that ends with this statement, which leaves the server
        // without clients again for the next round.
        EXPECT_TRUE(ui::XConnection::open(&why)) << "round " << round << ": " << why;
    }
}

// The desktop's keyboard takes no room in the window: a field that takes the focus while the host
// runs says the keyboard shows, with a frame of no height on the window's bottom edge, so nothing
// moves for it; the phone's keyboard is back for what runs after the host.
TEST_F(WindowHostTest, TheKeyboardTakesNoRoomInTheWindow) {
    auto server = startServer();
    ASSERT_TRUE(server);
    ui::WindowHost host;
    auto field = std::make_shared<ui::TextField>(ui::Rect{20, 100, 300, 40});
    host.window().addSubview(field);
    std::vector<core::Rect> shown;
    core::NotificationCenter& center = core::NotificationCenter::defaultCenter();
    // The block writes into the local `shown`, so the observer has to be removed before that
    // vector goes away.
    const auto observer =
        center.addObserver(core::keyboardWillShowNotification, nullptr, [&shown](const core::Notification& note) {
            if (auto frame = core::keyboardFrameEnd(note)) shown.push_back(*frame);
        });
    // The block waits in the main queue until run() works through it. That matters because the
    // desktop's keyboard stands in for the phone's only while the host runs.
    core::DispatchQueue::main().async([&] {
        EXPECT_FALSE(ui::Keyboard::shared().showsOnScreen());
        field->becomeFirstResponder();
        field->resignFirstResponder();
        // Without this run() would not return, since nobody closes the window in this test.
        host.stop();
    });
    ASSERT_TRUE(host.run());
    center.removeObserver(observer);
    // Taking the focus posts the notification once, and giving it up adds none.
    ASSERT_EQ(shown.size(), 1u) << "the field said the keyboard shows";
    EXPECT_EQ(shown[0].height(), 0);
    // A frame that starts at the window's full height and has none of its own covers nothing.
    EXPECT_EQ(shown[0].minY(), host.window().bounds().height());
    EXPECT_TRUE(ui::Keyboard::shared().showsOnScreen());
}

// The picture reaches the window through shared memory where the server has it, through the
// connection where it does not, and converted on a visual of another layout; only the boxes asked
// for change.
TEST_F(WindowHostTest, PresenterShowsTheBoxesOnEveryVisual) {
    struct Case {
        TestXServer::Options options;
        ui::XPresenter::Path path;
    };
    const std::vector<Case> cases = {
        {{.width = 200, .height = 200}, ui::XPresenter::Path::SharedMemory},
        {{.width = 200, .height = 200, .sharedMemory = false}, ui::XPresenter::Path::Requests},
        {{.width = 200, .height = 200, .depth = 16}, ui::XPresenter::Path::Converted},
    };
    // Each row takes 64 * 4 + 16 = 272 bytes. The 16 spare bytes would make the picture slant if a
    // path took the rows to be packed at 256.
    constexpr int width = 64, height = 48, stride = width * 4 + 16;
    for (const Case& c : cases) {
        SCOPED_TRACE("depth " + std::to_string(c.options.depth) + (c.options.sharedMemory ? "" : " without MIT-SHM"));
        auto server = startServer(c.options);
        ASSERT_TRUE(server);
        // The presenter gets a connection other than the one server->pixel() reads through, so the
        // checks see what the server holds. It is declared after the server and before the
        // presenter, so it outlives the presenter and closes before the server is stopped.
        std::unique_ptr<ui::XConnection> connection = ui::XConnection::open();
        ASSERT_TRUE(connection);
        Display* display = connection->display();
        const ::Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, width, height, 0, 0, 0);
        XMapWindow(display, window);
        // The window has to be mapped at the server before pictures are sent to it and read back.
        XSync(display, False);
        std::string why;
        auto presenter = ui::XPresenter::make(display, window, width, height, &why);
        ASSERT_TRUE(presenter) << why;
        // Shared memory carries the frames once it is ready; the first go through the connection.
        EXPECT_NE(presenter->path(), ui::XPresenter::Path::SharedMemory);
        // Waits for the shared memory to be ready or ruled out, after which the path is the one
        // the case expects.
        presenter->settle();
        EXPECT_EQ(presenter->path(), c.path);

        // Red left, blue right; then a green square, and a box reaching out of the window.
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(stride) * height);
        // Fills from x0, y0 up to but not including x1, y1. Rows are found by the stride, and
        // memcpy writes the four bytes because the buffer is one of plain bytes.
        const auto fill = [&](int x0, int y0, int x1, int y1, std::uint32_t argb) {
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    std::memcpy(pixels.data() + static_cast<std::size_t>(y) * stride + x * 4, &argb, 4);
        };
        fill(0, 0, width / 2, height, 0xffff0000);
        fill(width / 2, 0, width, height, 0xff0000ff);
        presenter->present(pixels.data(), stride, {{0, 0, width, height}});
        // The whole buffer turns green, but two boxes are presented, so a path that sent more than
        // it was asked for would paint over the red at (2, 2) and the blue at (40, 20).
        fill(0, 0, width, height, 0xff00ff00);
        // The second box would reach to (160, 140). Cut to the window it is 4 by 8 pixels, and
        // (62, 46) lies in it.
        presenter->present(pixels.data(), stride, {{10, 10, 5, 5}, {60, 40, 100, 100}});

        const std::array<int, 3> red{255, 0, 0}, blue{0, 0, 255}, green{0, 255, 0};
        EXPECT_EQ(server->pixel(window, 2, 2), red);
        EXPECT_EQ(server->pixel(window, 12, 12), green);
        EXPECT_EQ(server->pixel(window, 40, 20), blue);
        EXPECT_EQ(server->pixel(window, 62, 46), green);
        XDestroyWindow(display, window);
    }
}

// Another program on the desktop, on a thread and connection of its own: it holds the clipboard
// and answers for it, then asks for the clipboard's targets and text, then closes the window as a
// window manager's close button does.
class OtherProgram {
public:
    // The promise moves into the thread, which answers it once the claim on the clipboard is
    // settled. The lambda is mutable because run() needs to change the promise it holds.
    OtherProgram(const std::string& displayName, std::string text) : text_(std::move(text)) {
        std::promise<bool> owned;
        owns_ = owned.get_future();
        thread_ = std::thread([this, displayName, owned = std::move(owned)]() mutable { run(displayName, owned); });
    }
    // finish(0) ends the serving without asking for anything, and does nothing if finish() was
    // called before. The join must follow, as destroying a std::thread that is still joinable ends
    // the program.
    ~OtherProgram() {
        finish(0);
        thread_.join();
    }

    // May be called once: get() takes the answer out of the future and leaves it without a state
    // to wait on.
    bool owns() { return owns_.wait_for(std::chrono::seconds(10)) == std::future_status::ready && owns_.get(); }
    // Asks for the clipboard, then asks `window` to close (when not 0).
    void finish(::Window window) {
        // The first call wins, so the destructor's finish(0) cannot replace the window given
        // earlier.
        if (finishing_.exchange(true)) return;
        // The window is stored before the flag is raised, because the thread reads it as soon as
        // it sees the flag.
        target_ = window;
        go_.store(true);
    }
    // The thread fills this and `asked` without a lock. They are to be read after the host's run()
    // has returned, which the close sent after both brings about.
    std::vector<std::string> targets;
    std::optional<std::string> asked;

private:
    void run(const std::string& displayName, std::promise<bool>& owned) {
        Display* display = XOpenDisplay(displayName.c_str());
        // Answering here as well lets owns() report the failure at once.
        if (!display) {
            owned.set_value(false);
            return;
        }
        const Atom clipboard = XInternAtom(display, "CLIPBOARD", False),
                   utf8 = XInternAtom(display, "UTF8_STRING", False),
                   targetsAtom = XInternAtom(display, "TARGETS", False), property = XInternAtom(display, "PEER", False);
        // Never mapped: it serves as the clipboard's owner and as the place where answers are
        // delivered.
        const ::Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(display, clipboard, window, CurrentTime);
        // Claiming a selection gives no result, so the owner is asked for. That round trip also
        // means the claim has taken effect by the time owns() says yes.
        owned.set_value(XGetSelectionOwner(display, clipboard) == window);
        // Answers requests for our text until told to go on, at most 20 s.
        const auto serve = [&](XEvent& e) {
            if (e.type != SelectionRequest) return;
            XSelectionRequestEvent& r = e.xselectionrequest;
            XEvent reply{};
            // A reply without a property is X's way of refusing. The property is filled in below
            // for UTF8_STRING alone, so a request for another target, TARGETS included, is turned
            // down.
            reply.xselection = {SelectionNotify, 0, True, display, r.requestor, r.selection, r.target, None, r.time};
            if (r.target == utf8) {
                XChangeProperty(display, r.requestor, r.property, utf8, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(text_.data()), static_cast<int>(text_.size()));
                reply.xselection.property = r.property;
            }
            // With an empty event mask the server delivers the event to the client that created
            // the requestor's window, whatever that client selected.
            XSendEvent(display, r.requestor, False, NoEventMask, &reply);
            XFlush(display);
        };
        const auto nextEvent = [&](XEvent& e, Clock::time_point until) {
            while (Clock::now() < until) {
                // Xlib may already have read events off the socket into its own queue, where
                // poll() cannot see them, so the queue is looked at before each wait.
                if (XPending(display) > 0) {
                    XNextEvent(display, &e);
                    return true;
                }
                pollfd ready{ConnectionNumber(display), POLLIN, 0};
                ::poll(&ready, 1, 10);
            }
            return false;
        };
        XEvent e;
        const Clock::time_point serving = Clock::now() + std::chrono::seconds(20);
        // Slices of 20 ms keep the thread quick to notice the flag while it goes on answering
        // requests.
        while (!go_.load() && Clock::now() < serving)
            if (nextEvent(e, Clock::now() + std::chrono::milliseconds(20))) serve(e);
        // The clipboard's owner writes its answer into `property` on our window and then sends
        // SelectionNotify. Nothing comes back when the owner refuses or five seconds pass.
        const auto ask = [&](Atom target) -> std::optional<std::vector<unsigned char>> {
            XConvertSelection(display, clipboard, target, property, window, CurrentTime);
            XFlush(display);
            const Clock::time_point until = Clock::now() + std::chrono::seconds(5);
            while (nextEvent(e, until)) {
                // Other events are dropped here, so requests for our own text are no longer
                // answered once the asking starts.
                if (e.type != SelectionNotify) continue;
                if (e.xselection.property == None) return std::nullopt;
                Atom type = 0;
                int format = 0;
                unsigned long count = 0, after = 0;
                unsigned char* data = nullptr;
                // Passing True deletes the property once it has been read to its end, which clears
                // it for the next question.
                XGetWindowProperty(display, window, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count,
                                   &after, &data);
                std::vector<unsigned char> bytes;
                // Items of format 32 arrive as longs: two atoms make 16 bytes where a long has 8.
                // For text the count is already in bytes.
                if (data) bytes.assign(data, data + count * static_cast<unsigned>(format == 32 ? sizeof(long) : 1));
                if (data) XFree(data);
                return bytes;
            }
            return std::nullopt;
        };
        if (target_ != 0) {
            if (auto list = ask(targetsAtom)) {
                // The atoms lie in a vector of bytes, so each is copied out into a long; a tail
                // shorter than one long is left alone.
                for (std::size_t at = 0; at + sizeof(long) <= list->size(); at += sizeof(long)) {
                    long atom = 0;
                    std::memcpy(&atom, list->data() + at, sizeof atom);
                    char* name = XGetAtomName(display, static_cast<Atom>(atom));
                    targets.emplace_back(name ? name : "?");
                    if (name) XFree(name);
                }
            }
            // Stays empty when no text was handed over, which the test can tell apart from an
            // empty text.
            if (auto bytes = ask(utf8)) asked = std::string(bytes->begin(), bytes->end());
            // This message only asks the window to close; taking it down is the host's work. It
            // goes last because it ends the host's run, and the clipboard must be answered before
            // that.
            XEvent close{};
            close.xclient.type = ClientMessage;
            close.xclient.window = target_;
            close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
            close.xclient.format = 32;
            close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
            XSendEvent(display, target_, False, NoEventMask, &close);
        }
        XDestroyWindow(display, window);
        // Closing the connection also sends out what Xlib still has queued, the close message
        // among it.
        XCloseDisplay(display);
    }

    std::string text_;
    std::future<bool> owns_;
    std::atomic<bool> go_{false}, finishing_{false};
    std::atomic<::Window> target_{0};
    std::thread thread_;
};

// Records what the window host hands on; Escape turns text input off.
class Recorder : public ui::TouchSink, public ui::ScrollSink, public ui::TextInputSink {
public:
    explicit Recorder(ui::WindowHost& host) : host_(host) {}
    void touchBegan(core::Point p) override { events.push_back("began " + str(p)); }
    void touchMoved(core::Point p) override { events.push_back("moved " + str(p)); }
    void touchEnded(core::Point p) override { events.push_back("ended " + str(p)); }
    void touchCancelled(core::Point p) override { events.push_back("cancelled " + str(p)); }
    void scroll(core::Point p, core::Size d) override {
        events.push_back("scroll " + str(p) + " " + std::to_string(int(d.width)) + "," + std::to_string(int(d.height)));
    }
    void insertText(const std::string& text) override { events.push_back("text " + text); }
    void setMarkedText(const std::string& text, int) override { events.push_back("marked " + text); }
    void deleteBackward() override { events.push_back("deleteBackward"); }
    void keyPressed(ui::Key key, bool shift) override {
        // Indexed by the value of ui::Key, so the names must stand in the order of that enum.
        static const char* names[] = {"Return", "Tab",  "Escape", "Backspace", "Delete", "Left",  "Right",    "Up",
                                      "Down",   "Home", "End",    "Copy",      "Cut",    "Paste", "SelectAll"};
        events.push_back(std::string("key ") + names[static_cast<int>(key)] + (shift ? " shift" : ""));
        // Switching off from inside the callback makes the next letter typed the test that no text
        // arrives any more.
        if (key == ui::Key::Escape) host_.setTextInputActive(false);
    }
    std::vector<std::string> events;

private:
    static std::string str(core::Point p) { return std::to_string(int(p.x)) + "," + std::to_string(int(p.y)); }
    ui::WindowHost& host_;
};

// Input as X delivers it to the window.
class InputSender {
public:
    InputSender(Display* display, ::Window window) : display_(display), window_(window) {}
    void button(int type, unsigned button, int x, int y) {
        XEvent e{};
        e.xbutton = {type, 0, True, display_, window_, DefaultRootWindow(display_), None, CurrentTime, x, y,
                     x,    y, 0,    button,   True};
        send(e, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask);
    }
    void motion(int x, int y) {
        XEvent e{};
        // The state claims the first button in every motion, pressed or not, so the host cannot
        // pass the test by trusting that bit; it has to remember the press.
        e.xmotion = {MotionNotify,
                     0,
                     True,
                     display_,
                     window_,
                     DefaultRootWindow(display_),
                     None,
                     CurrentTime,
                     x,
                     y,
                     x,
                     y,
                     Button1Mask,
                     NotifyNormal,
                     True};
        send(e, PointerMotionMask);
    }
    void focus(int type) {
        XEvent e{};
        e.xfocus = {type, 0, True, display_, window_, NotifyNormal, NotifyNonlinear};
        send(e, FocusChangeMask);
    }
    void key(KeySym keysym, unsigned state = 0) {
        const KeyCode code = XKeysymToKeycode(display_, keysym);
        // A failed assertion leaves this method only, and the test goes on without the key.
        ASSERT_NE(code, 0) << "no key for keysym " << keysym;
        XEvent e{};
        e.xkey = {KeyPress, 0, True,  display_, window_, DefaultRootWindow(display_), None, CurrentTime, 1, 1,
                  1,        1, state, code,     True};
        send(e, KeyPressMask);
        e.xkey.type = KeyRelease;
        send(e, KeyReleaseMask);
    }
    // Puts `keysyms` on keys no symbol uses, as a keyboard layout holding them would.
    void bind(const std::vector<KeySym>& keysyms) {
        int minCode = 0, maxCode = 0, perCode = 0;
        XDisplayKeycodes(display_, &minCode, &maxCode);
        // The table holds `perCode` keysyms for each key code, starting at minCode, so a code's
        // row begins at (code - minCode) * perCode.
        KeySym* map = XGetKeyboardMapping(display_, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
        std::size_t next = 0;
        // Runs from the highest code down and takes keys whose whole row is empty, so keys in use
        // keep their meaning. If too few are free, the remaining keysyms stay unbound and key()
        // reports them.
        for (int code = maxCode; code >= minCode && next < keysyms.size(); --code) {
            const KeySym* syms = map + static_cast<std::ptrdiff_t>(code - minCode) * perCode;
            if (std::all_of(syms, syms + perCode, [](KeySym s) { return s == NoSymbol; })) {
                std::vector<KeySym> on(static_cast<std::size_t>(perCode), NoSymbol);
                // Only the first column is set, the one that applies with no modifier held.
                on[0] = keysyms[next++];
                XChangeKeyboardMapping(display_, code, perCode, on.data(), 1);
            }
        }
        XFree(map);
        XSync(display_, False);
    }

private:
    void send(XEvent& e, long mask) {
        // The mask picks the receivers: clients that selected such events on the window. With
        // propagation off, an event that nobody there selected is dropped.
        XSendEvent(display_, window_, False, mask, &e);
        // The server has taken in each event before the next is made, which keeps the order even
        // against another connection's messages.
        XSync(display_, False);
    }
    Display* display_;
    ::Window window_;
};

// The mouse as one finger and the wheel as scrolling (points, at the window's scale), keys as
// editing keys, typed text through the input method while text input is on, the clipboard both
// ways with another program, the picture on the window, and the window manager's close.
TEST_F(WindowHostTest, WindowCarriesInputClipboardAndPicturesThroughX) {
    auto server = startServer();
    ASSERT_TRUE(server);
    Display* display = server->display();
    ui::WindowHost::Options options;
    options.scale = 2;
    options.title = "窗口 Window";
    ui::WindowHost host(options);
    Recorder recorder(host);
    host.setTouchSink(&recorder);
    host.setScrollSink(&recorder);
    host.setTextInputSink(&recorder);
    host.window().setBackgroundColor(ui::Color(0.2, 0.4, 0.6));
    OtherProgram other(server->name(), "来自另一个程序");
    // The other program must hold the clipboard before the host runs, or the host's first read
    // would find nothing of its text.
    ASSERT_TRUE(other.owns());

    std::optional<std::array<int, 3>> firstFramePixel;
    ::Window window = 0;
    // (390, 844) is the middle of the 780 by 1688 pixel window. The colour is read only if the
    // block below has found the window by then; otherwise the value stays empty and the check at
    // the end fails.
    host.setFirstFrameHandler([&](const ui::WindowHost::FirstFrameTimes&) {
        if (window) firstFramePixel = server->pixel(window, 390, 844);
    });
    std::optional<std::string> fromOther;
    core::DispatchQueue::main().async([&] {
        // Nothing may leave the host running should a step fail.
        struct Finish {
            OtherProgram& other;
            ::Window& window;
            ui::WindowHost& host;
            // A failed ASSERT returns from the block, and this still runs. With a window found,
            // the other program asks for the clipboard and closes it; without one there is nothing
            // to close, so the host is stopped directly. At the normal end the input has already
            // been synced to the server, so the close reaches the window after it.
            ~Finish() {
                other.finish(window);
                if (!window) host.stop();
            }
        } finish{other, window, host};
        const std::optional<::Window> found = server->findOwnWindow();
        ASSERT_TRUE(found);
        window = *found;

        // Its title, its size in pixels, which it keeps, and the close it asks for.
        XWindowAttributes attributes;
        ASSERT_TRUE(XGetWindowAttributes(display, window, &attributes));
        EXPECT_EQ(attributes.width, 780);
        EXPECT_EQ(attributes.height, 1688);
        XSizeHints sizes{};
        long supplied = 0;
        ASSERT_TRUE(XGetWMNormalHints(display, window, &sizes, &supplied));
        // Equal least and greatest sizes tell a window manager that the window cannot be resized.
        EXPECT_TRUE((sizes.flags & PMinSize) && (sizes.flags & PMaxSize));
        EXPECT_EQ(sizes.min_width, 780);
        EXPECT_EQ(sizes.max_width, 780);
        EXPECT_EQ(sizes.max_height, 1688);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* name = nullptr;
        // The length counts units of four bytes, so up to 256 bytes are read, while the title
        // takes 13 in UTF-8.
        XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 64, False,
                           XInternAtom(display, "UTF8_STRING", False), &type, &format, &count, &after, &name);
        EXPECT_EQ(name ? std::string(reinterpret_cast<char*>(name), count) : "", "窗口 Window");
        if (name) XFree(name);
        Atom* protocols = nullptr;
        int protocolCount = 0;
        ASSERT_TRUE(XGetWMProtocols(display, window, &protocols, &protocolCount));
        EXPECT_EQ(protocolCount, 1);
        if (protocols) XFree(protocols);

        // The clipboard: the other program's text read, ours offered.
        fromOther = host.clipboard().text();
        // Setting the text takes the clipboard from the other program, so its text had to be read
        // before this line.
        host.clipboard().setText("邀请码 ABC123");
        EXPECT_EQ(host.clipboard().text(), "邀请码 ABC123");

        InputSender input(display, window);
        // X writes a Unicode character's keysym as 0x1000000 plus its code point: U+4F60 gives
        // 0x1004f60.
        input.bind({0x1004f60, 0x100597d}); // 你, 好
        // Positions are sent in pixels and recorded in points: (20, 40) at scale 2 becomes "began
        // 10,20".
        input.button(ButtonPress, 1, 20, 40);
        input.motion(60, 40);
        input.button(ButtonRelease, 1, 60, 80);
        // The finger is already up, so this motion must leave no event.
        input.motion(100, 200);
        // X reports the wheel as buttons 4 to 7 for up, down, left and right. Each press scrolls
        // by 40 points and its release adds nothing.
        for (unsigned wheel : {4u, 5u, 6u, 7u}) {
            input.button(ButtonPress, wheel, 100, 200);
            input.button(ButtonRelease, wheel, 100, 200);
        }
        // The mouse stands for one finger, so a press of the third button is not a touch.
        input.button(ButtonPress, 3, 10, 10);
        input.button(ButtonRelease, 3, 10, 10);
        input.button(ButtonPress, 1, 10, 10);
        // Losing the focus during a press cancels the touch, and the release that follows must not
        // end it a second time.
        input.focus(FocusOut);
        input.button(ButtonRelease, 1, 10, 10);
        input.focus(FocusIn);

        host.setTextInputActive(true);
        input.key(XK_a);
        input.key(XK_a, ShiftMask);
        input.key(0x1004f60);
        input.key(0x100597d);
        input.key(XK_c, ControlMask);
        input.key(XK_x, ControlMask | ShiftMask);
        input.key(XK_v, Mod4Mask);
        input.key(XK_a, ControlMask);
        // A Control combination without a command of its own must give neither a key nor the
        // letter z.
        input.key(XK_z, ControlMask);
        input.key(XK_Return);
        // The keypad's Enter is recorded as the same Return as the main key.
        input.key(XK_KP_Enter);
        input.key(XK_Tab, ShiftMask);
        input.key(XK_BackSpace);
        for (KeySym k : {XK_Delete, XK_Left, XK_Right, XK_Up, XK_Down, XK_Home, XK_End}) input.key(k);
        input.key(XK_Escape);
        // Text input went off with Escape, so the letter leaves no trace, while the Return after
        // it still arrives as a key.
        input.key(XK_b);
        input.key(XK_Return);
    });
    ASSERT_TRUE(host.run());

    EXPECT_EQ(fromOther, "来自另一个程序");
    EXPECT_EQ(other.asked, "邀请码 ABC123");
    EXPECT_EQ(other.targets, (std::vector<std::string>{"TARGETS", "UTF8_STRING"}));
    // The background of 0.2, 0.4, 0.6 times 255 is 51, 102, 153.
    EXPECT_EQ(firstFramePixel, (std::array<int, 3>{51, 102, 153}));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"began 10,20",
                                                         "moved 30,20",
                                                         "ended 30,40",
                                                         "scroll 50,100 0,-40",
                                                         "scroll 50,100 0,40",
                                                         "scroll 50,100 -40,0",
                                                         "scroll 50,100 40,0",
                                                         "began 5,5",
                                                         "cancelled 5,5",
                                                         "text a",
                                                         "text A",
                                                         "text 你",
                                                         "text 好",
                                                         "key Copy",
                                                         "key Cut shift",
                                                         "key Paste",
                                                         "key SelectAll",
                                                         "key Return",
                                                         "key Return",
                                                         "key Tab shift",
                                                         "deleteBackward",
                                                         "key Delete",
                                                         "key Left",
                                                         "key Right",
                                                         "key Up",
                                                         "key Down",
                                                         "key Home",
                                                         "key End",
                                                         "key Escape",
                                                         "key Return"}));
    // The window is gone once run() returns.
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    ASSERT_TRUE(XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count));
    // A root window without children gives a null list and a count of 0, which is an empty range
    // here.
    EXPECT_EQ(std::count(children, children + count, window), 0);
    if (children) XFree(children);
}

} // namespace
