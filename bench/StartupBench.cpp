// Start-up as a user meets it: the real program is started (`orvelanthrium --first-frame`, beside
// this benchmark's folder in the build, or $ORV_PROGRAM) and timed from exec until it says its
// first frame is drawn, headless. Counters split the time as the program reports it: before main
// (loading the program and its libraries, static set-up), then the program's own steps from main
// (platform, launch, layout, draw). Every run shares one private home, so that runs after the
// first see what a returning user's start-up sees; the first run is untimed.
//
//   build/release/bench/StartupBench --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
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
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// $ORV_PROGRAM names another build of the program (to set two builds side by side in one run).
fs::path programPath()
{
    if (const char* program = std::getenv("ORV_PROGRAM"); program && *program)
        return program;
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return self.parent_path().parent_path() / "orvelanthrium";
}

struct Run {
    double execToFrame = 0;
    // The program's own figures: the total from main and each step.
    std::map<std::string, double> steps;
};

// Starts the program and reads its line; none when it failed to say it drew a frame.
std::optional<Run> startOnce(const fs::path& program)
{
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    const std::string path = program.string();
    char* arguments[] = {const_cast<char*>(path.c_str()), const_cast<char*>("--first-frame"), nullptr};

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
        const std::size_t said = output.find("first frame drawn");
        if (!frameAt && said != std::string::npos && output.find('\n', said) != std::string::npos)
            frameAt = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!frameAt || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;

    Run run;
    run.execToFrame = *frameAt;
    static const std::regex total(R"(first frame drawn ([0-9.]+) ms after main)");
    static const std::regex step(R"(([a-z]+) ([0-9.]+)(,|$))");
    std::smatch match;
    std::string line = output.substr(output.find("[run] first frame drawn"));
    line = line.substr(0, line.find('\n'));
    if (std::regex_search(line, match, total))
        run.steps["main"] = std::stod(match[1]);
    const std::string tail = line.substr(line.find(':') + 1);
    for (auto it = std::sregex_iterator(tail.begin(), tail.end(), step); it != std::sregex_iterator(); ++it)
        run.steps[(*it)[1]] = std::stod((*it)[2]);
    return run;
}

void BM_ExecToFirstFrameHeadless(benchmark::State& state)
{
    const fs::path program = programPath();
    if (!fs::exists(program)) {
        state.SkipWithError(("no program at " + program.string() + ": build the orvelanthrium target").c_str());
        return;
    }
    const fs::path home = fs::temp_directory_path() / ("orv-startup-bench-" + std::to_string(::getpid()));
    fs::create_directories(home);
    ::setenv("ORV_HOME", home.c_str(), 1);
    if (!startOnce(program)) {
        state.SkipWithError("the program drew no first frame (run it with --first-frame to see why)");
        return;
    }
    std::map<std::string, double> sums;
    for (auto _ : state) {
        const std::optional<Run> run = startOnce(program);
        if (!run) {
            state.SkipWithError("the program drew no first frame");
            break;
        }
        state.SetIterationTime(run->execToFrame / 1000);
        sums["beforeMain_ms"] += run->execToFrame - run->steps.at("main");
        for (const auto& [name, value] : run->steps)
            if (name != "main")
                sums[name + "_ms"] += value;
    }
    for (const auto& [name, sum] : sums)
        state.counters[name] = benchmark::Counter(sum, benchmark::Counter::kAvgIterations);
    std::error_code error;
    fs::remove_all(home, error);
}
BENCHMARK(BM_ExecToFirstFrameHeadless)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
