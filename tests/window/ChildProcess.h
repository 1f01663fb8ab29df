#pragma once

#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace windowwalk {

// A program the walk starts (Xvfb, the app), in a process group of its own so that whatever it
// starts can be found and stopped with it; its output goes to a file. Whatever is still running
// of the group is killed when the object goes.
class ChildProcess {
public:
    struct Options {
        std::vector<std::string> arguments;
        // The whole environment, "NAME=value" each.
        std::vector<std::string> environment;
        // Standard output and error go here.
        std::filesystem::path output;
        // A descriptor of ours the program gets as descriptor 3 (Xvfb's -displayfd 3).
        int descriptor3 = -1;
    };

    static std::expected<std::unique_ptr<ChildProcess>, std::string> start(const Options& options);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    // Waits up to `seconds` for the program to end: its wait status, none while it still runs.
    std::optional<int> wait(double seconds);
    // Whether any process of its group is still there (what it left behind, once it ended).
    bool groupAlive() const;
    // Every thread's stack of every process of its group (the program and what it forked), read
    // with gdb within `seconds` in all; why not, when gdb is not installed or cannot attach.
    std::string stacks(double seconds) const;
    // Asks the group to end (SIGTERM), then kills what is left after `seconds`; reaps the program.
    void stop(double seconds = 5);

private:
    explicit ChildProcess(pid_t pid) : pid_(pid) {}
    pid_t pid_ = -1;
    std::optional<int> status_;
};

struct CommandResult {
    // The exit code; -1 when it did not end in time or could not start.
    int exitCode = -1;
    std::string output;
    // What went wrong, when exitCode is -1.
    std::string failure;
};

// Runs a short command to its end within `seconds` (killed after), with `environment` added to
// ours: its exit code and standard output.
CommandResult runCommand(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                         double seconds);

// Our environment with the `NAME=value` entries of `changes` set and the names in `removed` taken out.
std::vector<std::string> environmentWith(const std::vector<std::string>& changes,
                                         const std::vector<std::string>& removed = {});

} // namespace windowwalk
