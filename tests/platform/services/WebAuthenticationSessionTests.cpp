/*
 * Plays the browser's part in a web sign-in: a session opens a page, listens on a loopback port
 * and completes when a request for its callback address arrives there. Blocking sockets send raw
 * HTTP from the test thread, and the reply arrives before the main queue has run. The cases
 * therefore check the HTTP status first and then advance the harness until the completion lands in
 * results. makeSession() takes its defaults from the fixture's port and anchor at the moment of
 * the call, so a case that changes either does it before building the session.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Locale.h"
#include "platform/core/URL.h"
#include "platform/services/WebAuthenticationSession.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/views/Window.h"
#include "support/ScreenHarness.h"

namespace {

using services::WebAuthenticationSession;
using services::WebAuthenticationSessionError;
using testsupport::ScreenHarness;

// ---- A stand-in for the browser: plain sockets on loopback -------------------------------------

class Socket {
public:
    Socket() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        // Five seconds and no microseconds. A receive that gets nothing for that long gives up, so
        // a silent listener fails a case instead of hanging the run.
        const timeval timeout{5, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    }
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    // The destructor closes the descriptor, so a copy would close the same number twice, perhaps
    // after it had gone to another file.
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // The structure wants network byte order: port 8080 is 0x1F90 and is stored as the bytes 1F 90
    // on every machine, which htons() takes care of.
    static sockaddr_in loopback(std::uint16_t port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }
    // Port 0 lets the system choose a free port, which port() then reports. The reuse option has
    // to be set before ::bind(), because that is the call it influences.
    bool bind(std::uint16_t port, bool reuseAddress = false) {
        const int on = 1;
        if (reuseAddress) ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        const sockaddr_in address = loopback(port);
        return ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    bool listen() { return ::listen(fd_, 4) == 0; }
    bool connect(std::uint16_t port) {
        const sockaddr_in address = loopback(port);
        return ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    // Asks the system for the bound address, which is how the number is learned after binding to
    // port 0.
    std::uint16_t port() const {
        sockaddr_in address{};
        socklen_t size = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
        return ntohs(address.sin_port);
    }
    // One call may take just part of the bytes, so the loop goes on from the first unsent one.
    // MSG_NOSIGNAL turns a closed peer into an error return, where SIGPIPE would end the test
    // process. Sending then stops quietly and the caller judges by what it receives.
    void send(const std::string& bytes) {
        for (std::size_t sent = 0; sent < bytes.size();) {
            const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<std::size_t>(n);
        }
    }
    // Everything until the peer closes (or the 5 s bound passes).
    std::string receiveAll() {
        std::string received;
        char chunk[4096];
        // The loop ends on 0, when the peer has closed, and on -1, for a timeout or an error.
        // Whatever arrived before that is returned.
        for (ssize_t n; (n = ::recv(fd_, chunk, sizeof chunk, 0)) > 0;)
            received.append(chunk, static_cast<std::size_t>(n));
        return received;
    }

private:
    int fd_;
};

// A port nobody listens on right now.
std::uint16_t freePort() {
    Socket probe;
    EXPECT_TRUE(probe.bind(0));
    // The number is read before the probe's destructor closes the socket and gives the port back
    // for the session to use.
    return probe.port();
}

// Nobody listens on it (connections the listener closed may still linger in TIME_WAIT, as they do
// after any server closes first; a listener can bind over those).
bool portIsFree(std::uint16_t port) {
    Socket probe;
    return probe.bind(port, true) && probe.listen();
}

// The browser's request; answers the whole response, or empty when the connection failed.
std::string request(std::uint16_t port, const std::string& raw) {
    Socket socket;
    if (!socket.connect(port)) return {};
    socket.send(raw);
    return socket.receiveAll();
}

std::string get(std::uint16_t port, const std::string& target, const std::string& host = "127.0.0.1") {
    return request(port, "GET " + target + " HTTP/1.1\r\nHost: " + host + ":" + std::to_string(port) + "\r\n\r\n");
}

// Without a line end find() gives npos and substr() returns the whole text, so the empty answer of
// a failed connection stays empty.
std::string statusLine(const std::string& response) { return response.substr(0, response.find("\r\n")); }

// ---- Fixture ----------------------------------------------------------------------------------

class Anchor : public services::WebAuthenticationPresentationContextProviding {
public:
    // The window is borrowed and has to outlive its use here. It may be null, which stands for
    // having no window to present in.
    explicit Anchor(ui::Window* window) : window_(window) {}
    ui::Window* presentationAnchor(const WebAuthenticationSession&) override {
        ++asked;
        return window_;
    }
    int asked = 0;

private:
    ui::Window* window_;
};

// The query holds an escaped address of its own. The first case compares the opened URL with this
// text, so a page that was decoded or encoded again on the way would show.
const char* const signInPage = "https://id.example.org/login?return_to=http%3A%2F%2F127.0.0.1%2Fdone&mode=setup";

class WebAuthenticationSessionTests : public ::testing::Test {
protected:
    void SetUp() override {
        // Cases find the sheet's texts and its button by their Chinese wording, so the language is
        // fixed here. TearDown() lifts the setting for the tests that follow.
        core::Locale::setCurrent(core::Locale("zh_CN"));
        h.setRoot(screen);
    }
    void TearDown() override { core::Locale::setCurrent(std::nullopt); }

    std::string callbackAddress() const { return "http://127.0.0.1:" + std::to_string(port) + "/auth/done"; }

    // Page and callback have to parse, as both results are dereferenced at once. Without a
    // callback argument the address is built from the current port. The completion captures the
    // fixture, which outlives the sessions that test bodies hold.
    std::unique_ptr<WebAuthenticationSession> makeSession(const std::string& page = signInPage,
                                                          std::optional<std::string> callback = std::nullopt,
                                                          const std::string& scheme = "http") {
        auto session = std::make_unique<WebAuthenticationSession>(
            *core::URL::parse(page), scheme, *core::URL::parse(callback.value_or(callbackAddress())),
            [this](WebAuthenticationSession::Result result) { results.push_back(std::move(result)); });
        session->setPresentationContextProvider(anchor);
        return session;
    }
    bool sheetShows() const { return h.findById("webAuthentication.waitSheet") != nullptr; }
    // A failed ASSERT leaves this helper and not the case that called it. It still keeps
    // results[0] from being read when the list is empty.
    void expectEndedWith(int code) {
        ASSERT_EQ(results.size(), 1u);
        ASSERT_FALSE(results[0].has_value());
        EXPECT_EQ(results[0].error().domain, "WebAuthenticationSessionErrorDomain");
        EXPECT_EQ(results[0].error().code, code);
    }

    // Members are built in this order and destroyed in reverse. The harness comes first because
    // the anchor below takes the address of its window.
    ScreenHarness h;
    std::shared_ptr<ui::ViewController> screen = std::make_shared<ui::ViewController>();
    std::shared_ptr<Anchor> anchor = std::make_shared<Anchor>(&h.window());
    std::uint16_t port = freePort();
    // A list and not a single value, so that a second completion would be counted instead of
    // overwriting the first.
    std::vector<WebAuthenticationSession::Result> results;
};

// ---- Tests ------------------------------------------------------------------------------------

TEST_F(WebAuthenticationSessionTests, CompletesOnceWithTheCallbackExactlyAsTheBrowserSentIt) {
    auto session = makeSession();
    ASSERT_TRUE(session->start());
    h.advance(ui::ViewController::transitionDuration);
    // Comparing the whole list checks two things at once: the page is unchanged, and it was opened
    // exactly once.
    EXPECT_EQ(h.openedURLs(), std::vector<std::string>{signInPage});
    EXPECT_TRUE(sheetShows());
    EXPECT_NE(h.findByText("已在浏览器中打开登录页面…"), nullptr);
    EXPECT_NE(h.findByText("取消"), nullptr);

    // Escapes, a plus sign and a repeated key are what parsing and rebuilding a query tends to
    // alter. The delivered URL has to match this text character for character.
    const std::string target = "/auth/done?openid.claimed_id=https%3A%2F%2Fid.example.org%2Fid%2F0765&note=a+b&x=1&x=2";
    const std::string response = get(port, target);
    EXPECT_EQ(statusLine(response), "HTTP/1.1 200 OK");
    EXPECT_NE(response.find("Cache-Control: no-store"), std::string::npos);
    EXPECT_NE(response.find("text/html"), std::string::npos);

    ASSERT_TRUE(h.waitUntil([&] { return !results.empty(); }));
    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(results[0].has_value());
    EXPECT_EQ(results[0]->absoluteString(), "http://127.0.0.1:" + std::to_string(port) + target);

    h.advance(ui::ViewController::transitionDuration);
    EXPECT_FALSE(sheetShows());
    EXPECT_TRUE(portIsFree(port)) << "the listener closes once the callback came";
    // Cancelling after the end must add no second result. Advancing the harness gives a wrongly
    // queued completion the chance to appear before the count.
    session->cancel();
    h.advance(1);
    EXPECT_EQ(results.size(), 1u) << "one completion per start";
    EXPECT_FALSE(session->start()) << "a session runs once";
}

TEST_F(WebAuthenticationSessionTests, AnythingButTheCallbackIsRefusedAndTheSessionGoesOn) {
    auto session = makeSession();
    ASSERT_TRUE(session->start());
    // The correct Host line, shared by the rows that are wrong in some other respect, so that they
    // are not turned away for their host.
    const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
    struct Case {
        const char* name;
        std::string request;
        const char* status;
    };
    // Apart from the last row, each request departs from a good callback in one way. The oversized
    // one puts 64 * 1024 = 65536 letters into its query. The POST announces a length of 0, so its
    // 404 comes from the method and not from a body.
    const Case cases[] = {
        {"another host (a page whose name resolves to loopback)",
         "GET /auth/done?x=1 HTTP/1.1\r\nHost: evil.example:" + std::to_string(port) + "\r\n\r\n",
         "HTTP/1.1 421 Misdirected Request"},
        {"the host without the port", "GET /auth/done?x=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
         "HTTP/1.1 421 Misdirected Request"},
        {"no host", "GET /auth/done?x=1 HTTP/1.1\r\n\r\n", "HTTP/1.1 421 Misdirected Request"},
        {"another path", "GET /favicon.ico HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 404 Not Found"},
        {"a longer path", "GET /auth/done/more?x=1 HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 404 Not Found"},
        {"a path in other case", "GET /AUTH/done?x=1 HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 404 Not Found"},
        {"not a GET", "POST /auth/done?x=1 HTTP/1.1\r\n" + host + "Content-Length: 0\r\n\r\n",
         "HTTP/1.1 404 Not Found"},
        {"a target that is no URL", "GET /auth/done?x=<script> HTTP/1.1\r\n" + host + "\r\n",
         "HTTP/1.1 400 Bad Request"},
        {"oversized", "GET /auth/done?x=" + std::string(64 * 1024, 'a') + " HTTP/1.1\r\n" + host + "\r\n",
         "HTTP/1.1 431 Request Header Fields Too Large"},
        {"a body", "GET /auth/done?x=1 HTTP/1.1\r\n" + host + "Content-Length: 5\r\n\r\nhello",
         "HTTP/1.1 413 Payload Too Large"},
        {"not HTTP", "\x16\x03\x01\x02\x10\x01\x01\x01\xfc\x03\x03\r\n\r\n", "HTTP/1.1 400 Bad Request"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(statusLine(request(port, c.request)), c.status);
    }
    // Runs the main queue, so a completion queued by one of the refused requests would show up in
    // results.
    h.advance(1);
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(sheetShows());

    // The same session still answers the real callback, so none of the refusals closed its
    // listener.
    EXPECT_EQ(statusLine(get(port, "/auth/done?ok=1")), "HTTP/1.1 200 OK");
    ASSERT_TRUE(h.waitUntil([&] { return !results.empty(); }));
    ASSERT_TRUE(results[0].has_value());
    EXPECT_EQ(results[0]->query(), "ok=1");
}

TEST_F(WebAuthenticationSessionTests, IdleConnectionsCannotCrowdOutTheCallback) {
    auto session = makeSession();
    ASSERT_TRUE(session->start());
    // More idle connections than the listener serves at once, none of them sending anything.
    std::vector<std::unique_ptr<Socket>> idle;
    for (int i = 0; i < 12; ++i) {
        idle.push_back(std::make_unique<Socket>());
        ASSERT_TRUE(idle.back()->connect(port));
    }

    EXPECT_EQ(statusLine(get(port, "/auth/done?ok=1")), "HTTP/1.1 200 OK")
        << "the browser's callback still gets through";
    ASSERT_TRUE(h.waitUntil([&] { return !results.empty(); }));
    ASSERT_TRUE(results[0].has_value());
    EXPECT_EQ(results[0]->query(), "ok=1");
    EXPECT_EQ(idle.front()->receiveAll(), "") << "the oldest idle connection made room, closed without an answer";
    EXPECT_EQ(idle.back()->receiveAll(), "") << "the other connections are closed with the listener";
}

TEST_F(WebAuthenticationSessionTests, WithAnExpectedStateOnlyTheMatchingCallbackCounts) {
    auto session = makeSession();
    // Set before start(), so the very first request is already held against the expected state.
    session->setExpectedState("s-7f3a");
    ASSERT_TRUE(session->start());
    // In turn: no state, a wrong one, the right one followed by a wrong one, the right one in
    // capitals, and a state without a value. All get 400, so one exact match is needed and a
    // second state spoils it.
    const char* const refused[] = {
        "/auth/done?error=access_denied", // forged by another page: it cannot know the state
        "/auth/done?state=s-0000&error=access_denied",
        "/auth/done?state=s-7f3a&state=s-0000",
        "/auth/done?state=S-7F3A",
        "/auth/done?state",
    };
    for (const char* target : refused) {
        SCOPED_TRACE(target);
        EXPECT_EQ(statusLine(get(port, target)), "HTTP/1.1 400 Bad Request");
    }
    h.advance(1);
    EXPECT_TRUE(results.empty()) << "a callback without the state ends nothing";
    EXPECT_TRUE(sheetShows());

    // The state need not come first in the query, and it stays in the URL that is delivered.
    EXPECT_EQ(statusLine(get(port, "/auth/done?code=c1&state=s-7f3a")), "HTTP/1.1 200 OK");
    ASSERT_TRUE(h.waitUntil([&] { return !results.empty(); }));
    ASSERT_TRUE(results[0].has_value());
    EXPECT_EQ(results[0]->query(), "code=c1&state=s-7f3a");
}

TEST_F(WebAuthenticationSessionTests, CancellingEndsWithTheCancelledCode) {
    struct Case {
        const char* name;
        bool fromSheet;
    };
    for (const Case c : {Case{"cancel()", false}, Case{"the sheet's button", true}}) {
        SCOPED_TRACE(c.name);
        // Both rounds share one fixture, so each starts with an empty list and a port of its own.
        // The port has to change before makeSession(), which builds the callback address from it.
        results.clear();
        port = freePort();
        auto session = makeSession();
        ASSERT_TRUE(session->start());
        h.advance(ui::ViewController::transitionDuration);
        if (c.fromSheet) {
            ASSERT_TRUE(h.tap("取消"));
        } else {
            session->cancel();
            EXPECT_TRUE(results.empty()) << "the completion comes on the main queue, not inside the call";
        }
        // This one step runs the queued completion and also lets the sheet's dismissal finish, so
        // both can be checked below.
        h.advance(ui::ViewController::transitionDuration);
        expectEndedWith(WebAuthenticationSessionError::canceledLogin);
        EXPECT_FALSE(results[0].error().localizedDescription().empty());
        EXPECT_FALSE(sheetShows());
        EXPECT_EQ(screen->presentedViewController(), nullptr);
        EXPECT_TRUE(portIsFree(port));
        // The connection is refused, and get() turns that into an empty string.
        EXPECT_EQ(get(port, "/auth/done?late=1"), "") << "nobody listens any more";
        h.advance(1);
        EXPECT_EQ(results.size(), 1u);
    }
}

TEST_F(WebAuthenticationSessionTests, StartIsRefusedAndLeavesNothingBehind) {
    // Holds a port with a live listener for the whole case, so the first row meets an address that
    // is really taken.
    Socket busy;
    ASSERT_TRUE(busy.bind(0) && busy.listen());
    const std::string p = std::to_string(port);
    struct Case {
        const char* name;
        std::string page;
        std::string callback;
        std::string scheme = "http";
    };
    const Case cases[] = {
        {"busy port", signInPage, "http://127.0.0.1:" + std::to_string(busy.port()) + "/auth/done"},
        {"callback off this machine", signInPage, "http://192.0.2.7:" + p + "/auth/done"},
        {"callback on a named host", signInPage, "http://example.org:" + p + "/auth/done"},
        {"https callback", signInPage, "https://127.0.0.1:" + p + "/auth/done"},
        {"custom scheme callback", signInPage, "myapp://127.0.0.1:" + p + "/auth/done"},
        {"scheme that is not the callback's", signInPage, "http://127.0.0.1:" + p + "/auth/done", "myapp"},
        {"callback without port", signInPage, "http://127.0.0.1/auth/done"},
        {"callback without path", signInPage, "http://127.0.0.1:" + p},
        {"callback on port 0", signInPage, "http://127.0.0.1:0/auth/done"},
        {"file page", "file:///etc/passwd", "http://127.0.0.1:" + p + "/auth/done"},
        {"page without host", "https:/login", "http://127.0.0.1:" + p + "/auth/done"},
        {"javascript page", "javascript:alert(1)", "http://127.0.0.1:" + p + "/auth/done"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = makeSession(c.page, c.callback, c.scheme);
        // A refused start is reported by the return value alone: no completion follows, even after
        // the main queue has run.
        EXPECT_FALSE(session->start());
        h.advance(1);
        EXPECT_TRUE(h.openedURLs().empty());
        EXPECT_FALSE(sheetShows());
        EXPECT_TRUE(results.empty());
        EXPECT_TRUE(portIsFree(port));
    }

    SCOPED_TRACE("second start");
    auto session = makeSession();
    ASSERT_TRUE(session->start());
    // The second call returns false without disturbing the first: one page opened, one sheet shown
    // and no completion.
    EXPECT_FALSE(session->start());
    h.advance(1);
    EXPECT_EQ(h.openedURLs().size(), 1u);
    EXPECT_EQ(h.findAllById("webAuthentication.waitSheet").size(), 1u);
    EXPECT_TRUE(results.empty()) << "the running session goes on";
}

TEST_F(WebAuthenticationSessionTests, CallbackAddressesAsCallersWriteThem) {
    struct Case {
        const char* name;
        std::string host;
        std::string scheme;
        std::string delivered;
    };
    const Case cases[] = {
        {"scheme in capitals", "HTTP://127.0.0.1", "HTTP", "http://127.0.0.1"},
        {"localhost", "http://localhost", "http", "http://localhost"},
    };
    const auto hostOf = [](const std::string& delivered) { return delivered.substr(delivered.find("://") + 3); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        results.clear();
        port = freePort();
        const std::string suffix = ":" + std::to_string(port) + "/auth/done";
        auto session = makeSession(signInPage, c.host + suffix, c.scheme);
        ASSERT_TRUE(session->start());
        // The session reports the scheme as the caller wrote it, although the delivered URL has it
        // in small letters.
        EXPECT_EQ(session->callbackURLScheme(), c.scheme);
        EXPECT_EQ(statusLine(get(port, "/auth/done?a=1", hostOf(c.delivered))), "HTTP/1.1 200 OK");
        ASSERT_TRUE(h.waitUntil([&] { return !results.empty(); }));
        ASSERT_TRUE(results[0].has_value());
        EXPECT_EQ(results[0]->absoluteString(), c.delivered + suffix + "?a=1");
    }
}

TEST_F(WebAuthenticationSessionTests, ABrowserThatCannotOpenEndsWithAPresentationError) {
    // The failure to open does not show in start(), which still returns true. It arrives later
    // through the completion, and by then the sheet and the port have to be given up.
    h.setOpenURLSucceeds(false);
    auto session = makeSession();
    ASSERT_TRUE(session->start());
    h.advance(ui::ViewController::transitionDuration);
    expectEndedWith(WebAuthenticationSessionError::browserUnavailable);
    EXPECT_FALSE(sheetShows());
    EXPECT_TRUE(portIsFree(port));
}

// The system opener in a private folder at the front of PATH while it lives: a stand-in for
// xdg-open that leaves a "browser" running, as real ones do, and writes down its process id.
class LingeringBrowser {
public:
    LingeringBrowser() {
        // mkdtemp() writes the chosen name over the X's, so it needs a string it can change and
        // not a constant.
        std::string pattern = (std::filesystem::temp_directory_path() / "orv-browser-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data());
        const auto opener = folder_ / "xdg-open";
        // The script starts sleep in the background with its three standard streams on /dev/null,
        // writes that process's id ($!) to the file and exits. The opener is thus finished while
        // its "browser" runs on.
        std::ofstream(opener) << "#!/bin/sh\nsleep 60 </dev/null >/dev/null 2>&1 &\necho $! > '" << pidFile().string()
                              << "'\n";
        std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
        previousPath_ = ::getenv("PATH") ? ::getenv("PATH") : "";
        ::setenv("PATH", (folder_.string() + ":" + previousPath_).c_str(), 1);
        // Drops the opener set before, so that the next page goes to xdg-open, which PATH now
        // finds in this folder first.
        ui::Application::shared().setOpener(nullptr);
    }
    ~LingeringBrowser() {
        // The id has to be read before the folder with its file is removed. The check for a
        // positive number matters: kill() with 0 would signal the test's own process group.
        if (const pid_t browser = pid(); browser > 0) ::kill(browser, SIGKILL);
        ::setenv("PATH", previousPath_.c_str(), 1);
        std::error_code ignored;
        // The overload with an error code reports failure without throwing, which suits a
        // destructor.
        std::filesystem::remove_all(folder_, ignored);
    }
    std::filesystem::path pidFile() const { return folder_ / "browser.pid"; }
    // The browser's process id once the opener has run; 0 before.
    pid_t pid() const {
        // A file that is missing, or has no number in it yet, fails the read and gives 0, so
        // callers can simply ask again.
        std::ifstream in(pidFile());
        pid_t value = 0;
        return in >> value ? value : 0;
    }
    // Signal 0 delivers nothing and just asks whether the process exists.
    bool isRunning() const { return pid() > 0 && ::kill(pid(), 0) == 0; }
    // Whether the browser runs its own program yet: until then it is the opener's shell between
    // fork and exec, holding the descriptors the shell uses for its redirections.
    bool hasStarted() const {
        // Linux keeps the short name of the running program here. It changes from the shell's to
        // "sleep" with exec, which is the moment waited for.
        std::ifstream in("/proc/" + std::to_string(pid()) + "/comm");
        std::string name;
        return pid() > 0 && std::getline(in, name) && name == "sleep";
    }

private:
    std::filesystem::path folder_;
    std::string previousPath_;
};

TEST_F(WebAuthenticationSessionTests, ABrowserLeftRunningHoldsNothingOfOurs) {
    LingeringBrowser browser;
    auto session = makeSession();
    ASSERT_TRUE(session->start());
    ASSERT_TRUE(h.waitUntil([&] { return browser.hasStarted(); }, 10)) << "the opener never ran";
    EXPECT_EQ(statusLine(get(port, "/auth/done?a=1")), "HTTP/1.1 200 OK");
    ASSERT_TRUE(h.waitUntil([&] { return !results.empty(); }));
    ASSERT_TRUE(results[0].has_value());

    // The browser lives on; the port is free, and the next sign-in starts on it.
    ASSERT_TRUE(browser.isRunning());
    // A listening socket inherited by the browser would stay open after the session closed its own
    // copy, and this bind would then fail.
    EXPECT_TRUE(portIsFree(port));
    // The second sign-in's opener is a stand-in: a real one would be started on a worker thread
    // and run on into the next case, leaving a browser of its own behind.
    ui::Application::shared().setOpener([](const std::vector<std::string>&) { return true; });
    auto again = makeSession();
    EXPECT_TRUE(again->start());
    again.reset();

    // The browser holds standard input, output and error only. The system names the new program
    // a moment before it closes the shell's own descriptors (marked close-on-exec), so those may
    // still show for a moment; one of ours would stay for good.
    const auto held = [&] {
        std::vector<std::string> descriptors;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(browser.pid()) + "/fd"))
            descriptors.push_back(entry.path().filename().string());
        std::sort(descriptors.begin(), descriptors.end());
        return descriptors;
    };
    const std::vector<std::string> standardOnly{"0", "1", "2"};
    std::vector<std::string> descriptors = held();
    // The browser is a real process, so this waits in real time, checking every 10 ms. At the
    // deadline the last list is kept, and the failure message shows which descriptors remained.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (descriptors != standardOnly && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        descriptors = held();
    }
    EXPECT_EQ(descriptors, standardOnly);
}

TEST_F(WebAuthenticationSessionTests, TheAnchorDecidesWhereTheSheetGoes) {
    SCOPED_TRACE("no anchor: no sheet, the sign-in still runs");
    // Replaced before makeSession(), which hands the provider to the session. This one answers
    // with a null window.
    anchor = std::make_shared<Anchor>(nullptr);
    auto windowless = makeSession();
    ASSERT_TRUE(windowless->start());
    EXPECT_EQ(anchor->asked, 1);
    h.advance(ui::ViewController::transitionDuration);
    EXPECT_FALSE(sheetShows());
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    EXPECT_EQ(h.openedURLs().size(), 1u);
    EXPECT_EQ(statusLine(get(port, "/auth/done?a=1")), "HTTP/1.1 200 OK");
    ASSERT_TRUE(h.waitUntil([&] { return !results.empty(); }));
    EXPECT_TRUE(results[0].has_value());

    SCOPED_TRACE("an anchor that is not shown");
    results.clear();
    port = freePort();
    ui::Window hidden;
    hidden.setHidden(true);
    anchor = std::make_shared<Anchor>(&hidden);
    auto session = makeSession();
    // start() accepts the hidden window, and the completion brings the error afterwards.
    ASSERT_TRUE(session->start());
    h.advance(1);
    expectEndedWith(WebAuthenticationSessionError::presentationAnchorInvalid);
    // The one page counted here is from the first part of the case, as the harness adds up across
    // sessions.
    EXPECT_EQ(h.openedURLs().size(), 1u) << "the browser is not asked";
    EXPECT_TRUE(portIsFree(port));

    SCOPED_TRACE("the provider is held weakly");
    results.clear();
    port = freePort();
    auto unanchored = makeSession();
    // Drops the fixture's reference after the session got its provider. With a weak hold nothing
    // else keeps the anchor alive, so start() finds none and goes on without a sheet.
    anchor.reset();
    ASSERT_TRUE(unanchored->start());
    h.advance(1);
    EXPECT_FALSE(sheetShows());
    // One page from the first sign-in and one from this, since the hidden window opened none.
    EXPECT_EQ(h.openedURLs().size(), 2u);
}

TEST_F(WebAuthenticationSessionTests, DestroyingARunningSessionFreesItsPortAndReportsNothing) {
    auto session = makeSession();
    ASSERT_TRUE(session->start());
    h.advance(ui::ViewController::transitionDuration);
    ASSERT_TRUE(sheetShows());
    session.reset();
    // Checked before the harness advances: destroying the session has to close the listener at
    // once, while the sheet may take its transition to leave.
    EXPECT_TRUE(portIsFree(port));
    h.advance(ui::ViewController::transitionDuration);
    EXPECT_FALSE(sheetShows());
    EXPECT_TRUE(results.empty());

    SCOPED_TRACE("a callback already on its way is dropped");
    port = freePort();
    session = makeSession();
    ASSERT_TRUE(session->start());
    // The 200 shows that the listener took the callback, but the main queue has not run since. The
    // session is destroyed in between, and the advance below gives the pending completion its
    // chance to arrive.
    EXPECT_EQ(statusLine(get(port, "/auth/done?a=1")), "HTTP/1.1 200 OK");
    session.reset();
    h.advance(1);
    EXPECT_TRUE(results.empty());
}

TEST_F(WebAuthenticationSessionTests, WaitSheetSnapshot) {
    screen->view()->setBackgroundColor(ui::Color::systemBackground());
    auto session = makeSession();
    ASSERT_TRUE(session->start());
    // Waits out the transition, so the picture shows the sheet at rest and not halfway in.
    h.advance(ui::ViewController::transitionDuration);
    const auto pixels = h.snapshot("services/web-authentication-wait-sheet.png");
    ASSERT_TRUE(pixels.has_value()) << pixels.error();
}

} // namespace
