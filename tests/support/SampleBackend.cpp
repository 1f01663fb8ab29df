/*
 * Runs a Python server as a child process for the lifetime of one object and learns what it does
 * from the log its output goes to. The constructor starts the process and polls that log until the
 * base URL appears, which gives the origin the client is pointed at. Request lines and token
 * expiry are read back from the same log later. A start that fails throws nothing here: it leaves
 * the origin empty and a reason in failure_, so a test checks running() first. The destructor
 * stops the child and removes the log's folder.
 */
#include "support/SampleBackend.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/core/HTTPURLResponse.h"
#include "platform/core/URL.h"
#include "platform/core/URLRequest.h"
#include "platform/core/URLSession.h"

extern char** environ;

namespace testsupport {
namespace fs = std::filesystem;

namespace {

std::string readWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// requestLines() keeps lines that start with this prefix and cuts it off, so other output in the
// log, such as a Python traceback, does not count as a request.
constexpr const char* kLinePrefix = "[sample-backend] ";
constexpr const char* kBaseMarker = "base URL ";

} // namespace

std::string SampleBackend::python() { return fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

fs::path SampleBackend::sourceDir() {
    if (const char* dir = std::getenv("ORV_SOURCE_DIR")) return dir;
    // Three parents up from tests/support/SampleBackend.cpp is the source root; the path is the
    // one the compiler was given.
    return fs::path(__FILE__).parent_path().parent_path().parent_path();
}

fs::path SampleBackend::mediaDir() {
    const char* build = std::getenv("ORV_BUILD_DIR");
    // This folder lies outside folder_, so the destructor leaves it and later back ends find the
    // pictures already drawn.
    return (build ? fs::path(build) : fs::temp_directory_path()) / "sample-backend-media";
}

SampleBackend::SampleBackend(std::vector<std::string> extraArguments) {
    std::string pattern = (fs::temp_directory_path() / "orv-sample-backend-XXXXXX").string();
    // mkdtemp writes the name it chose over the X's in place, so pattern holds the real folder
    // afterwards. Each object gets its own, and logs of tests running side by side stay apart.
    if (!::mkdtemp(pattern.data())) {
        failure_ = "cannot create a folder for the back end's log";
        return;
    }
    folder_ = pattern;
    const fs::path logPath = folder_ / "backend.log";

    // Port 0 lets the system pick a free port, which is why the origin has to be read from the
    // log.
    std::vector<std::string> args{python(),  (sourceDir() / "tools/sample-backend/server.py").string(),
                                  "--port",  "0",
                                  "--media", mediaDir().string()};
    args.insert(args.end(), extraArguments.begin(), extraArguments.end());
    // These pointers lead into the strings of args, so args must stay unchanged until the spawn;
    // the null at the end closes the list.
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the order they are added: standard error becomes a copy of standard
    // output, so the log must be opened first for both to reach it.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const int spawned = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        // After a failed spawn pid_ holds nothing usable; -1 keeps the destructor and
        // expireTokens() from signalling it.
        pid_ = -1;
        failure_ = "cannot start " + args[0];
        return;
    }

    // The back end prints its base URL once it listens; drawing the seed's pictures on a first
    // start in a fresh build folder takes a few seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string text = readWholeFile(logPath);
        const size_t marker = text.find(kBaseMarker);
        if (marker != std::string::npos) {
            const size_t start = marker + std::string(kBaseMarker).size();
            const size_t end = text.find("/api/v1", start);
            if (end != std::string::npos) {
                origin_ = text.substr(start, end - start);
                return;
            }
        }
        int status = 0;
        // This also reaps a child that exited early, so its process id may be reused by the system
        // and has to be forgotten.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            failure_ = "the sample back end stopped: " + text;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // pid_ is kept here: the child may still be running, and the destructor stops it.
    failure_ = "the sample back end did not start in time: " + readWholeFile(logPath);
}

SampleBackend::~SampleBackend() {
    // Waiting after the signal leaves no zombie and makes sure the child has stopped writing
    // before its folder is removed.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    if (!folder_.empty()) {
        // With an error code, a folder that cannot be removed does not throw out of the
        // destructor.
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
}

std::string SampleBackend::log() const {
    return folder_.empty() ? std::string() : readWholeFile(folder_ / "backend.log");
}

std::vector<std::string> SampleBackend::requestLines() const {
    std::vector<std::string> lines;
    std::istringstream in(log());
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(kLinePrefix, 0) != 0) continue;
        line.erase(0, std::string(kLinePrefix).size());
        // A request line is "METHOD /path STATUS"; other lines (start-up, notes) are left out.
        const size_t firstSpace = line.find(' ');
        // "GET /api/v1/posts 200" passes: the first space is at 3 and a slash follows at 4.
        // Finding a second space also proves that the index after the first is inside the line.
        if (firstSpace == std::string::npos || line.find(' ', firstSpace + 1) == std::string::npos ||
            line[firstSpace + 1] != '/')
            continue;
        lines.push_back(line);
    }
    return lines;
}

bool SampleBackend::expireTokens() {
    const auto times = [this] {
        const std::string text = log();
        size_t count = 0;
        for (size_t at = text.find("access tokens expired"); at != std::string::npos;
             at = text.find("access tokens expired", at + 1))
            ++count;
        return count;
    };
    // Counted before the signal, since a quick answer would otherwise be part of the starting
    // count and the wait would run out.
    const size_t before = times();
    if (pid_ <= 0 || ::kill(pid_, SIGUSR1) != 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        if (times() > before) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

bool SampleBackend::waitForVideo(const std::string& playlistURL, double timeoutSeconds) {
    const std::optional<core::URL> url = core::URL::parse(playlistURL);
    if (!url) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        // Shared with the completion, which may still run after this function has given up at the
        // deadline.
        auto status = std::make_shared<std::promise<int>>();
        std::future<int> answered = status->get_future();
        core::URLSession::shared()
            .dataTask(core::URLRequest(*url, 10.0),
                      [status](auto, std::optional<core::HTTPURLResponse> response, auto) {
                          // No HTTP response counts as 0, which leads to another try just as a 404
                          // does.
                          status->set_value(response ? response->statusCode : 0);
                      })
            ->resume();
        if (answered.wait_until(deadline) != std::future_status::ready) return false;
        if (answered.get() == 200) return true;
        // The back end tells nothing when the video is made: its playlist is asked for again.
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    return false;
}

bool SampleBackend::sawRequest(const std::string& prefix, double timeoutSeconds) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    // The log is read at least once, even with a timeout of zero.
    do {
        for (const std::string& line : requestLines())
            if (line.rfind(prefix, 0) == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

} // namespace testsupport
