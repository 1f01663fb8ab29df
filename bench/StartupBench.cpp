// Start-up as a user meets it: the real program (`orvelanthrium`, beside this benchmark's folder
// in the build, or $ORV_PROGRAM) is started and timed from exec until it says its first frame is
// drawn: headless (`--first-frame`), and in its window on a virtual display of its own (Xvfb,
// `--first-frame-in-window`: until the frame is on the display). Counters split the time as the
// program reports it: before main (loading the program and its libraries, static set-up), then
// the program's own steps from main (headless: platform, launch, layout, draw; in the window:
// platform, display, window, launch, open, queue, draw, present; and, within those, how long the
// first window waited for the desktop's colour scheme: appearance), and the shared libraries mapped
// when main started (linked) and by the first frame (libraries). A variant starts the program
// headless as from a desktop session, where the colour scheme is looked up. Every run of a benchmark shares one
// private home, so that runs after the first see what a returning user's start-up sees; the first
// run is untimed. Beside them, the peer: a program that links the same libraries and does nothing
// (StartupPeer, beside this benchmark, or $ORV_PEER), timed from exec until it has ended: what
// loading those libraries costs, before the program's own start-up. The `processor` counter is
// the processor time the program took on all its threads, loading it included, to its frame, after
// which it ends: on a shared machine, less of a measure of the others' load than the time it took.
//
//   build/bench/bench/StartupBench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// $ORV_PROGRAM names another build of the program (to set two builds side by side in one run).
fs::path programPath() {
    if (const char* program = std::getenv("ORV_PROGRAM"); program && *program) return program;
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return self.parent_path().parent_path() / "orvelanthrium";
}

struct Run {
    double execToFrame = 0;
    // The processor time the program took on all its threads, loading it included: it ends as its
    // frame is done.
    double processor = 0;
    // The program's own figures: the total from main and each step.
    std::map<std::string, double> steps;
};

// How the program is asked for its first frame, and the line that says it is there.
struct Mode {
    const char* argument;
    std::string_view said;
};
constexpr Mode headless{"--first-frame", "first frame drawn"};
constexpr Mode inWindow{"--first-frame-in-window", "first frame presented"};

double milliseconds(const timeval& time) {
    return static_cast<double>(time.tv_sec) * 1000 + static_cast<double>(time.tv_usec) / 1000;
}

// Starts the program and reads its line; none when it failed to say it drew a frame.
std::optional<Run> startOnce(const fs::path& program, const Mode& mode) {
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    const std::string path = program.string();
    char* arguments[] = {const_cast<char*>(path.c_str()), const_cast<char*>(mode.argument), nullptr};

    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, path.c_str(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        return std::nullopt;
    }
    std::string output;
    std::optional<double> frameAt;
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        output.append(buffer, static_cast<std::size_t>(got));
        const std::size_t said = output.find(mode.said);
        if (!frameAt && said != std::string::npos && output.find('\n', said) != std::string::npos)
            frameAt = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    ::close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    if (!frameAt || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;

    Run run;
    run.execToFrame = *frameAt;
    run.processor = milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
    static const std::regex total(R"(first frame [a-z]+ ([0-9.]+) ms after main)");
    static const std::regex step(R"(([a-z]+) ([0-9.]+)(,|$))");
    std::smatch match;
    std::string line = output.substr(output.find("[run] " + std::string(mode.said)));
    line = line.substr(0, line.find('\n'));
    if (std::regex_search(line, match, total)) run.steps["main"] = std::stod(match[1]);
    const std::string tail = line.substr(line.find(':') + 1);
    for (auto it = std::sregex_iterator(tail.begin(), tail.end(), step); it != std::sregex_iterator(); ++it)
        run.steps[(*it)[1]] = std::stod((*it)[2]);
    return run;
}

// Runs the program `state`'s iterations in `mode`, in a private home, after one untimed run.
void timeStartUp(benchmark::State& state, const Mode& mode) {
    const fs::path program = programPath();
    if (!fs::exists(program)) {
        state.SkipWithError(("no program at " + program.string() + ": build the orvelanthrium target").c_str());
        return;
    }
    const fs::path home = fs::temp_directory_path() / ("orv-startup-bench-" + std::to_string(::getpid()));
    fs::create_directories(home);
    ::setenv("ORV_HOME", home.c_str(), 1);
    if (!startOnce(program, mode)) {
        state.SkipWithError(
            ("the program drew no first frame (run it with " + std::string(mode.argument) + " to see why)").c_str());
        return;
    }
    std::map<std::string, double> sums;
    for (auto _ : state) {
        const std::optional<Run> run = startOnce(program, mode);
        if (!run) {
            state.SkipWithError("the program drew no first frame");
            break;
        }
        state.SetIterationTime(run->execToFrame / 1000);
        sums["beforeMain_ms"] += run->execToFrame - run->steps.at("main");
        sums["processor_ms"] += run->processor;
        for (const auto& [name, value] : run->steps) {
            if (name == "main") continue;
            // Counts of libraries stand as they are; the rest are times.
            sums[name == "linked" || name == "libraries" ? name : name + "_ms"] += value;
        }
    }
    for (const auto& [name, sum] : sums)
        state.counters[name] = benchmark::Counter(sum, benchmark::Counter::kAvgIterations);
    std::error_code error;
    fs::remove_all(home, error);
}

// $ORV_PEER names another build's peer (to set two builds side by side).
fs::path peerPath() {
    if (const char* peer = std::getenv("ORV_PEER"); peer && *peer) return peer;
    std::error_code error;
    return fs::read_symlink("/proc/self/exe", error).parent_path() / "StartupPeer";
}

void BM_BareProgramLinkingTheSameLibraries(benchmark::State& state) {
    const fs::path peer = peerPath();
    if (!fs::exists(peer)) {
        state.SkipWithError(("no peer at " + peer.string() + ": build the StartupPeer target").c_str());
        return;
    }
    const std::string path = peer.string();
    char* arguments[] = {const_cast<char*>(path.c_str()), nullptr};
    double processor = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        pid_t child = 0;
        int status = 0;
        rusage usage{};
        if (posix_spawn(&child, path.c_str(), nullptr, nullptr, arguments, environ) != 0 ||
            ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the peer did not run");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        processor += milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
    }
    state.counters["processor_ms"] = benchmark::Counter(processor, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BareProgramLinkingTheSameLibraries)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ExecToFirstFrameHeadless(benchmark::State& state) { timeStartUp(state, headless); }
BENCHMARK(BM_ExecToFirstFrameHeadless)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Sets an environment variable (or takes it away, given none) for as long as this lives, then puts
// back what was there.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* before = std::getenv(name)) before_ = before;
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    ~ScopedEnvironment() {
        if (before_) ::setenv(name_, before_->c_str(), 1);
        else ::unsetenv(name_);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name_;
    std::optional<std::string> before_;
};

// Headless as started from a desktop session: a session bus address is set (where nothing listens,
// so no bus is started or spoken to), which is when the program looks up the desktop's colour
// scheme before its first window; the `appearance` counter is how long the first window waited
// for it. GTK_THEME, which would answer without a look-up, is left out.
void BM_ExecToFirstFrameHeadlessInDesktopSession(benchmark::State& state) {
    const fs::path bus = fs::temp_directory_path() / ("orv-startup-bench-no-bus-" + std::to_string(::getpid()));
    const ScopedEnvironment session("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + bus.string());
    const ScopedEnvironment noTheme("GTK_THEME", std::nullopt);
    timeStartUp(state, headless);
}
BENCHMARK(BM_ExecToFirstFrameHeadlessInDesktopSession)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// An X server of the benchmark's own (Xvfb, on a display number it picks itself) for as long as
// this lives; `name` is empty when it could not start.
class VirtualDisplay {
public:
    VirtualDisplay() {
        constexpr const char* server = "/usr/bin/Xvfb";
        if (::access(server, X_OK) != 0) {
            why_ = std::string(server) + " is not installed (scripts/install-deps installs xvfb)";
            return;
        }
        int pipeEnds[2];
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 3);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        char* arguments[] = {
            const_cast<char*>(server),    const_cast<char*>("-displayfd"), const_cast<char*>("3"),
            const_cast<char*>("-screen"), const_cast<char*>("0"),          const_cast<char*>("1000x1800x24"),
            const_cast<char*>("-dpi"),    const_cast<char*>("96"),         const_cast<char*>("-nolisten"),
            const_cast<char*>("tcp"),     const_cast<char*>("-noreset"),   nullptr};
        const int spawned = posix_spawn(&server_, server, &actions, nullptr, arguments, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeEnds[1]);
        if (spawned != 0) {
            ::close(pipeEnds[0]);
            server_ = 0;
            why_ = "Xvfb could not be started";
            return;
        }
        // Xvfb writes its display number once it listens.
        std::string number;
        while (number.find('\n') == std::string::npos) {
            pollfd ready{pipeEnds[0], POLLIN, 0};
            if (::poll(&ready, 1, 30'000) <= 0) break;
            char buffer[32];
            const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
            if (got <= 0) break;
            number.append(buffer, static_cast<std::size_t>(got));
        }
        ::close(pipeEnds[0]);
        if (number.find('\n') == std::string::npos) {
            why_ = "Xvfb gave no display number within 30 s";
            return;
        }
        name_ = ":" + number.substr(0, number.find('\n'));
    }
    ~VirtualDisplay() {
        if (server_ > 0) {
            ::kill(server_, SIGTERM);
            ::waitpid(server_, nullptr, 0);
        }
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    const std::string& name() const { return name_; }
    const std::string& why() const { return why_; }

private:
    pid_t server_ = 0;
    std::string name_;
    std::string why_;
};

void BM_ExecToFirstFrameInWindow(benchmark::State& state) {
    const VirtualDisplay display;
    if (display.name().empty()) {
        state.SkipWithError(("no virtual display: " + display.why()).c_str());
        return;
    }
    const char* before = std::getenv("DISPLAY");
    const std::optional<std::string> displayBefore = before ? std::optional<std::string>(before) : std::nullopt;
    ::setenv("DISPLAY", display.name().c_str(), 1);
    timeStartUp(state, inWindow);
    if (displayBefore) ::setenv("DISPLAY", displayBefore->c_str(), 1);
    else ::unsetenv("DISPLAY");
}
BENCHMARK(BM_ExecToFirstFrameInWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
