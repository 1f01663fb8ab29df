/*
 * Starts programs with posix_spawn and bounds the time spent waiting for them. A ChildProcess
 * leads a process group numbered by its own pid, so signals sent to the negated pid reach what it
 * forked as well. The wait status is collected once and kept in status_, which wait, stop and the
 * destructor share. runCommand is the one-shot counterpart: it gathers standard output through a
 * pipe, then reaps the child, and stacks uses it to run gdb on the group's members.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace windowwalk {

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point deadlineAfter(double seconds) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// The pointers lead into the strings' own storage, so the vector of strings must outlive them and
// stay unchanged until the spawn. The closing null is how exec finds the end of the list.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// An entry without "=" is its own name, since substr then takes the whole string.
std::string nameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

} // namespace

// Inherited entries named in `changes` are dropped before the changes are appended, so the old
// value cannot shadow the new one. `removed` filters inherited entries only: a name in both lists
// ends up set.
std::vector<std::string> environmentWith(const std::vector<std::string>& changes,
                                         const std::vector<std::string>& removed) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) {
        const std::string line = *entry;
        const std::string name = nameOf(line);
        const bool changed = std::ranges::any_of(changes, [&](const std::string& c) { return nameOf(c) == name; });
        if (!changed && std::ranges::find(removed, name) == removed.end()) result.push_back(line);
    }
    result.insert(result.end(), changes.begin(), changes.end());
    return result;
}

// `arguments` must hold at least the program. Its first entry is used as a path, without the PATH
// search that runCommand does.
std::expected<std::unique_ptr<ChildProcess>, std::string> ChildProcess::start(const Options& options) {
    std::vector<std::string> arguments = options.arguments;
    std::vector<std::string> environment = options.environment;
    // argv and envp want writable char pointers, hence the copies of the options made above.
    std::vector<char*> argv = pointersTo(arguments);
    std::vector<char*> envp = pointersTo(environment);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, options.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // The order matters: standard error is duplicated from descriptor 1 after that was opened on
    // the file, so both share one file offset and their lines do not overwrite each other.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    if (options.descriptor3 >= 0) posix_spawn_file_actions_adddup2(&actions, options.descriptor3, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group whose number is the child's pid. groupAlive, stacks and stop rely
    // on this equality.
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number instead of setting errno.
    if (failed != 0) return std::unexpected("cannot start " + arguments[0] + ": " + std::strerror(failed));
    return std::unique_ptr<ChildProcess>(new ChildProcess(pid));
}

ChildProcess::~ChildProcess() { stop(2); }

// A status already collected is returned at once, as a reaped pid can be waited for only once.
// None means still running, but also that waitpid failed.
std::optional<int> ChildProcess::wait(double seconds) {
    if (status_) return status_;
    const auto deadline = deadlineAfter(seconds);
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            status_ = status;
            return status_;
        }
        if (done < 0 && errno != EINTR) return std::nullopt;
        // The deadline is checked after waitpid, so wait(0) still looks once and reaps a program
        // that has ended.
        if (Clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Signal 0 delivers nothing and only tests whether the group exists. A program that ended but was
// not reaped still counts as a member.
bool ChildProcess::groupAlive() const { return ::kill(-pid_, 0) == 0; }

std::string ChildProcess::stacks(double seconds) const {
    constexpr const char* debugger = "/usr/bin/gdb";
    if (::access(debugger, X_OK) != 0) return "(no stacks: gdb is not installed)";
    // The group's processes: field 5 of /proc/PID/stat, after the command in parentheses.
    std::vector<pid_t> members;
    std::error_code error;
    // With the error code given, an unreadable /proc yields an empty loop instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(entry.path() / "stat");
        const std::string stat{std::istreambuf_iterator<char>(in), {}};
        // The command may itself hold spaces and parentheses, so parsing starts after the last
        // one. From "42 (a) b) S 1 42" this leaves "S 1 42": state S, parent 1, group 42. A
        // process that vanished meanwhile reads as empty text and is skipped.
        const size_t end = stat.rfind(')');
        if (end == std::string::npos) continue;
        std::istringstream fields(stat.substr(end + 1));
        std::string state;
        pid_t parent = 0, group = 0;
        if (fields >> state >> parent >> group && group == pid_) members.push_back(std::stoi(name));
    }
    std::ranges::sort(members);
    const auto deadline = deadlineAfter(seconds);
    std::string text;
    for (const pid_t member : members) {
        // The bound is shared by the whole group: a process gets what the earlier ones left, and
        // is only noted in the text when a second or less remains.
        const double left = std::chrono::duration<double>(deadline - Clock::now()).count();
        if (left <= 1) {
            text += "(no time left for process " + std::to_string(member) + ")\n";
            continue;
        }
        // Symbols are read from this machine only, never fetched.
        const CommandResult traced =
            runCommand({debugger, "-nx", "-batch", "-iex", "set debuginfod enabled off", "-p", std::to_string(member),
                        "-ex", "info threads", "-ex", "thread apply all bt"},
                       {}, left);
        text += "---- process " + std::to_string(member) + (member == pid_ ? " (the program)" : "") + "\n";
        text += traced.exitCode == -1 ? traced.failure + "\n" + traced.output : traced.output;
    }
    return text.empty() ? "(no process of the group is left)" : text;
}

// `seconds` bounds three waits in turn: for the group after SIGTERM, for the program, and for the
// program again after a direct SIGKILL. The destructor's stop(2) can thus take about 6 s.
void ChildProcess::stop(double seconds) {
    // Negating a pid of 0 would signal our own process group.
    if (pid_ <= 0) return;
    if (groupAlive()) {
        ::kill(-pid_, SIGTERM);
        const auto deadline = deadlineAfter(seconds);
        while (groupAlive() && Clock::now() < deadline) {
            // Reaps the program as soon as it ends. Left as a zombie it would keep the group
            // alive, and the loop would run to its deadline.
            wait(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (groupAlive()) ::kill(-pid_, SIGKILL);
    }
    if (!wait(seconds)) {
        ::kill(pid_, SIGKILL);
        wait(seconds);
    }
}

// Standard error is not captured and goes wherever ours goes.
CommandResult runCommand(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                         double seconds) {
    CommandResult result;
    int out[2];
    // Close-on-exec keeps both pipe ends out of the child, apart from the copy that dup2 makes as
    // its standard output.
    if (::pipe2(out, O_CLOEXEC) != 0) {
        result.failure = "no pipe";
        return result;
    }
    std::vector<std::string> args = arguments;
    std::vector<std::string> env = environmentWith(environment);
    std::vector<char*> argv = pointersTo(args);
    std::vector<char*> envp = pointersTo(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    pid_t pid = -1;
    // Our write end is closed right after this: while we held it, the read below would never see
    // the end of the output.
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (failed != 0) {
        ::close(out[0]);
        result.failure = "cannot start " + args[0] + ": " + std::strerror(failed);
        return result;
    }

    const auto deadline = deadlineAfter(seconds);
    bool ended = false;
    for (;;) {
        // Recomputed on each pass, so output that trickles in cannot stretch the bound.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) break;
        pollfd fd{out[0], POLLIN, 0};
        const int ready = ::poll(&fd, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char buffer[4096];
        const ssize_t got = ::read(out[0], buffer, sizeof buffer);
        if (got <= 0) {
            ended = true;
            break;
        }
        result.output.append(buffer, static_cast<size_t>(got));
    }
    ::close(out[0]);
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        // After the end of the output the child has until the deadline to exit. If reading stopped
        // for another reason, it is killed at the first look that finds it running.
        if (!ended || Clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            result.failure = args[0] + " did not end within " + std::to_string(seconds) + " s";
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A child killed by a signal has no exit code, so exitCode keeps its -1 and the signal goes
    // into `failure`.
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    else result.failure = args[0] + " was killed by signal " + std::to_string(WTERMSIG(status));
    return result;
}

} // namespace windowwalk
