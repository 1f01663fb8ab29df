// Layout speed, and the same constraint systems timed with python3-kiwisolver (a widely used
// Cassowary solver) in the same run. After Google Benchmark's own figures the program prints a
// side-by-side table with the ratios against their goals:
// - adding the bench screen's constraints to a fresh solver: ours / kiwisolver <= 1.0;
// - the first full layout pass of that screen / kiwisolver's add time <= 1.5;
// - one constraint's constant changed and laid out again (frames applied) / kiwisolver's new value
//   of an edit variable standing for that constant followed by its updateVariables <= 1.0, on the
//   bench screen and on random screens of 100, 200 and 400 views; apart for the first change after
//   a view was added or removed (the solver has just taken a constraint in or out) and for the
//   changes after it;
// - adding the constraints of random screens, growth from 200 to 400 views no faster than
//   kiwisolver's (from 100 to 200 is shown too).
// The systems are written to the temp folder as JSON (bench/kiwi_peer.py reads them). Times
// swing from process to process and from processor to processor on both sides, so both are timed
// in several processes, all on one processor.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutEngine.h"
#include "platform/ui/layout/ViewLayoutState.h"
#include "platform/ui/layout/cassowary/Solver.h"
#include "platform/ui/views/View.h"

namespace {

namespace cw = ui::cassowary;

class TextStandIn : public ui::View {
public:
    explicit TextStandIn(double width) : width_(width) {}
    ui::Size intrinsicContentSize() const override { return {width_, 20}; }

private:
    double width_;
};

// A screen of `rows` rows, each a card with an icon, a title and a detail line: 4 views and about
// 14 constraints a row (50 rows: 200 views). `rowHeight` receives the first card's height.
std::shared_ptr<ui::View> makeScreen(std::shared_ptr<ui::Constraint>& rowHeight, int rows = 50) {
    auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 390, 844});
    std::shared_ptr<ui::View> previous;
    for (int row = 0; row < rows; ++row) {
        auto card = std::make_shared<ui::View>();
        root->addSubview(card);
        auto icon = std::make_shared<ui::View>();
        auto title = std::make_shared<TextStandIn>(80 + row % 100);
        auto detail = std::make_shared<TextStandIn>(200 - row % 100);
        card->addSubview(icon);
        card->addSubview(title);
        card->addSubview(detail);
        card->snp().makeConstraints([&](ui::ConstraintMaker& make) {
            if (previous) make.top.equalTo(previous->snp().bottom).offset(8);
            else make.top.equalToSuperview().offset(8);
            make.leading.trailing.equalToSuperview().inset(16);
            auto height = make.height.equalTo(64).constraint();
            if (row == 0) rowHeight = height;
        });
        icon->snp().makeConstraints([&](ui::ConstraintMaker& make) {
            make.leading.equalToSuperview().offset(12);
            make.centerY.equalToSuperview();
            make.size.equalTo(ui::Size{40, 40});
        });
        title->snp().makeConstraints([&](ui::ConstraintMaker& make) {
            make.leading.equalTo(icon->snp().trailing).offset(12);
            make.top.equalToSuperview().offset(10);
            make.trailing.lessThanOrEqualToSuperview().offset(-12);
        });
        detail->snp().makeConstraints([&](ui::ConstraintMaker& make) {
            make.leading.equalTo(title->snp().leading);
            make.top.equalTo(title->snp().bottom).offset(4);
            make.trailing.lessThanOrEqualToSuperview().offset(-12);
        });
        previous = card;
    }
    rowHeight->layoutConstraints().front()->setIdentifier("row-height");
    return root;
}

// A random screen of `count` views: nested panels, text with content sizes, rows and columns,
// optional spacing and size preferences at several priorities. The same count gives the same
// screen. `firstTop` receives the first view's top offset (named "first-top").
std::shared_ptr<ui::View> makeRandomScreen(int count, std::shared_ptr<ui::Constraint>& firstTop) {
    std::mt19937 random(static_cast<std::uint32_t>(count) * 7919u);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<std::uint32_t>(n)); };
    auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 390, 844});
    std::vector<std::shared_ptr<ui::View>> views{root};
    std::vector<std::shared_ptr<ui::View>> lastChild(1);
    for (int i = 1; i <= count; ++i) {
        const int parentIndex = i < 4 ? 0 : pick(std::min<int>(static_cast<int>(views.size()), 1 + i / 3));
        auto& parent = views[static_cast<std::size_t>(parentIndex)];
        std::shared_ptr<ui::View> view =
            pick(2) == 0 ? std::make_shared<TextStandIn>(30 + 5 * pick(30)) : std::make_shared<ui::View>();
        parent->addSubview(view);
        auto previous = lastChild[static_cast<std::size_t>(parentIndex)];
        const bool text = dynamic_cast<TextStandIn*>(view.get()) != nullptr;
        view->snp().makeConstraints([&](ui::ConstraintMaker& make) {
            if (previous) make.top.equalTo(previous->snp().bottom).offset(4 * pick(4));
            else if (i == 1) firstTop = make.top.equalToSuperview().offset(8).constraint();
            else make.top.equalToSuperview().offset(8);
            make.leading.equalToSuperview().offset(8 + 4 * pick(3));
            if (pick(2) == 0) make.trailing.lessThanOrEqualToSuperview().offset(-8);
            else make.trailing.equalToSuperview().offset(-8).priority(pick(2) == 0 ? 750 : 250);
            if (!text) make.height.greaterThanOrEqualTo(20 + 4 * pick(10));
            if (pick(4) == 0) make.width.equalTo(100 + 10 * pick(10)).priority(500);
        });
        lastChild[static_cast<std::size_t>(parentIndex)] = view;
        views.push_back(view);
        lastChild.emplace_back();
    }
    for (std::size_t p = 0; p < views.size(); ++p)
        if (lastChild[p] && p > 0)
            lastChild[p]->snp().makeConstraints(
                [&](ui::ConstraintMaker& make) { make.bottom.lessThanOrEqualToSuperview().offset(-8); });
    firstTop->layoutConstraints().front()->setIdentifier("first-top");
    return root;
}

// A badge on the screen's top left corner that comes and goes: each call adds it or takes it
// away again, and lays the screen out, so that the solver has just taken constraints in or out.
void toggleBadge(ui::View& root, std::shared_ptr<ui::View>& badge) {
    if (badge) {
        badge->removeFromSuperview();
        badge.reset();
    } else {
        badge = std::make_shared<ui::View>();
        root.addSubview(badge);
        badge->snp().makeConstraints([](ui::ConstraintMaker& make) {
            make.top.leading.equalToSuperview().offset(2);
            make.size.equalTo(ui::Size{6, 6});
        });
    }
    root.layoutIfNeeded();
}

const cw::Solver& solverOf(ui::View& root) { return root.layoutState().engine->solver(); }

// Sets the solver's contents up again in a fresh solver.
void replay(cw::Solver& solver, const std::vector<cw::Solver::Content>& contents) {
    for (const auto& content : contents) {
        if (!content.isEdit) {
            (void)solver.addConstraint(content.constraint);
            continue;
        }
        const cw::Variable& variable = content.constraint.expression().terms().front().variable;
        (void)solver.addEditVariable(variable, content.constraint.strength());
        (void)solver.suggestValue(variable, content.suggestedValue);
    }
}

// ---- Google Benchmark figures --------------------------------------------------------------------

void BM_LayoutScreenFromScratch(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::shared_ptr<ui::Constraint> rowHeight;
        auto root = makeScreen(rowHeight);
        state.ResumeTiming();
        root->layoutIfNeeded();
        benchmark::DoNotOptimize(root->subviews().back()->frame());
        state.PauseTiming();
        root.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LayoutScreenFromScratch)->Unit(benchmark::kMillisecond);

void BM_LayoutScreenAfterOneConstantChange(benchmark::State& state) {
    std::shared_ptr<ui::Constraint> rowHeight;
    auto root = makeScreen(rowHeight);
    root->layoutIfNeeded();
    double height = 64;
    for (auto _ : state) {
        height = height == 64 ? 80 : 64;
        rowHeight->updateOffset(height);
        root->layoutIfNeeded();
        benchmark::DoNotOptimize(root->subviews().back()->frame());
    }
}
BENCHMARK(BM_LayoutScreenAfterOneConstantChange)->Unit(benchmark::kMicrosecond);

void BM_LayoutScreenFirstConstantChangeAfterAnAdd(benchmark::State& state) {
    std::shared_ptr<ui::Constraint> rowHeight;
    auto root = makeScreen(rowHeight);
    root->layoutIfNeeded();
    std::shared_ptr<ui::View> badge;
    double height = 64;
    for (auto _ : state) {
        state.PauseTiming();
        toggleBadge(*root, badge);
        state.ResumeTiming();
        height = height == 64 ? 80 : 64;
        rowHeight->updateOffset(height);
        root->layoutIfNeeded();
        benchmark::DoNotOptimize(root->subviews().back()->frame());
    }
}
BENCHMARK(BM_LayoutScreenFirstConstantChangeAfterAnAdd)->Unit(benchmark::kMicrosecond);

void BM_LayoutRandomScreenConstantChange(benchmark::State& state) {
    std::shared_ptr<ui::Constraint> firstTop;
    auto root = makeRandomScreen(static_cast<int>(state.range(0)), firstTop);
    root->layoutIfNeeded();
    double top = 8;
    for (auto _ : state) {
        top = top == 8 ? 16 : 8;
        firstTop->updateOffset(top);
        root->layoutIfNeeded();
        benchmark::DoNotOptimize(root->subviews().back()->frame());
    }
}
BENCHMARK(BM_LayoutRandomScreenConstantChange)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);

void BM_LayoutRandomScreenFirstConstantChangeAfterAnAdd(benchmark::State& state) {
    std::shared_ptr<ui::Constraint> firstTop;
    auto root = makeRandomScreen(static_cast<int>(state.range(0)), firstTop);
    root->layoutIfNeeded();
    std::shared_ptr<ui::View> badge;
    double top = 8;
    for (auto _ : state) {
        state.PauseTiming();
        toggleBadge(*root, badge);
        state.ResumeTiming();
        top = top == 8 ? 16 : 8;
        firstTop->updateOffset(top);
        root->layoutIfNeeded();
        benchmark::DoNotOptimize(root->subviews().back()->frame());
    }
}
BENCHMARK(BM_LayoutRandomScreenFirstConstantChangeAfterAnAdd)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);

void BM_BareSolverAddsTheScreensConstraints(benchmark::State& state) {
    std::shared_ptr<ui::Constraint> rowHeight;
    auto root = makeScreen(rowHeight);
    root->layoutIfNeeded();
    const auto contents = solverOf(*root).contents();
    for (auto _ : state) {
        cw::Solver solver;
        replay(solver, contents);
        benchmark::DoNotOptimize(solver.constraintCount());
    }
}
BENCHMARK(BM_BareSolverAddsTheScreensConstraints)->Unit(benchmark::kMillisecond);

// ---- side by side with kiwisolver --------------------------------------------------------------

double medianSeconds(int runs, const std::function<void()>& prepare, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
    return times[static_cast<std::size_t>(runs / 2)];
}

// The solver's contents as bench/kiwi_peer.py reads them; `changed` names the constraint whose
// constant the update step sets to `newConstant`.
nlohmann::json exportSystem(const std::vector<cw::Solver::Content>& contents, const std::string& changed = {},
                            double newConstant = 0) {
    std::unordered_map<std::uint64_t, int> index;
    auto number = [&](const cw::Variable& v) {
        return index.try_emplace(v.id(), static_cast<int>(index.size())).first->second;
    };
    nlohmann::json items = nlohmann::json::array();
    nlohmann::json change;
    for (const auto& content : contents) {
        const cw::Constraint& c = content.constraint;
        const cw::Strength strength = c.strength();
        const nlohmann::json weight =
            strength.isRequired() ? nlohmann::json(nullptr) : nlohmann::json(strength.weight());
        if (content.isEdit) {
            items.push_back({{"kind", "edit"},
                             {"variable", number(c.expression().terms().front().variable)},
                             {"weight", weight},
                             {"value", content.suggestedValue}});
            continue;
        }
        nlohmann::json terms = nlohmann::json::array();
        for (const auto& term : c.expression().terms()) terms.push_back({number(term.variable), term.coefficient});
        const char* relation = c.relation() == cw::Relation::Equal             ? "=="
                               : c.relation() == cw::Relation::LessThanOrEqual ? "<="
                                                                               : ">=";
        if (!changed.empty() && c.name().find(changed) != std::string::npos) {
            // The constant sits in the expression with its sign turned, `height - 64 == 0`; the
            // new one keeps the old one's sign.
            const double constant = c.expression().constant();
            change = {{"item", items.size()}, {"constant", constant < 0 ? -newConstant : newConstant}};
        }
        items.push_back({{"kind", "constraint"},
                         {"terms", terms},
                         {"constant", c.expression().constant()},
                         {"relation", relation},
                         {"weight", weight}});
    }
    nlohmann::json system = {{"variables", index.size()}, {"items", items}};
    if (!change.is_null()) system["change"] = change;
    return system;
}

// Each figure is timed in `processes` processes on each side. Within one, adds and full layouts
// are the median of `runs`; changes the median of `changeRuns` first changes, each after a view
// came or went, and of ten times as many later ones.
constexpr int runs = 30;
constexpr int changeRuns = 200;
constexpr int processes = 5;

nlohmann::json runKiwiOnce(const std::filesystem::path& file) {
    const char* source = std::getenv("ORV_SOURCE_DIR");
    const std::string script = (std::filesystem::path(source ? source : ".") / "bench" / "kiwi_peer.py").string();
    const std::string command = "/usr/bin/python3 '" + script + "' '" + file.string() + "' 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
        pclose(pipe);
    }
    auto parsed = nlohmann::json::parse(output, nullptr, false);
    if (parsed.is_discarded()) std::fprintf(stderr, "kiwisolver peer failed: %s\n", output.c_str());
    return parsed;
}

// kiwisolver's times swing by up to 2x from one process to the next (each figure is steady within
// one), so the peer runs in several processes and each figure is the median of theirs; the lowest
// and highest of each are kept under the figure's name with `_range` added.
nlohmann::json runKiwi(const nlohmann::json& system, const std::string& name) {
    // Named after this process, so that runs side by side do not read each other's systems.
    const auto file =
        std::filesystem::temp_directory_path() / ("orv-layout-" + std::to_string(getpid()) + "-" + name + ".json");
    std::ofstream(file) << system.dump();
    std::vector<nlohmann::json> results;
    for (int i = 0; i < processes; ++i) {
        auto result = runKiwiOnce(file);
        if (result.is_discarded()) break;
        results.push_back(std::move(result));
    }
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    if (results.size() < processes) return nlohmann::json(nlohmann::json::value_t::discarded);
    nlohmann::json result = results.front();
    nlohmann::json ranges = nlohmann::json::object();
    for (auto& [key, value] : result.items()) {
        if (!value.is_number_float()) continue;
        std::vector<double> values;
        for (const auto& each : results) values.push_back(each[key].get<double>());
        std::sort(values.begin(), values.end());
        value = values[values.size() / 2];
        ranges[key + "_range"] = {values.front(), values.back()};
    }
    result.update(ranges);
    return result;
}

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

void row(const std::string& what, double ours, double theirs, const char* unit, double goal) {
    std::printf("  %-52s %10.3f %s %10.3f %s %7.2f   <= %.1f %s\n", what.c_str(), ours, unit, theirs, unit,
                ours / theirs, goal, ours / theirs <= goal ? "met" : "NOT met");
}

// One constant changed back and forth on a laid-out screen, and the screen laid out again: the
// first change after a view came or went (each timed run follows one), and the changes after it.
struct ChangeTimes {
    double first = 0;
    double later = 0;
};

ChangeTimes timeChanges(ui::View& screen, ui::Constraint& changing, double from, double to, int runs) {
    double value = from;
    auto change = [&] {
        value = value == from ? to : from;
        changing.updateOffset(value);
        screen.layoutIfNeeded();
    };
    std::shared_ptr<ui::View> badge;
    ChangeTimes times;
    times.first = medianSeconds(
        runs, [&] { toggleBadge(screen, badge); }, change);
    times.later = medianSeconds(
        runs * 10, [] {}, change);
    if (badge) toggleBadge(screen, badge);
    return times;
}

// What one process times of one system, "screen" (the bench screen) or a random screen's view
// count, in seconds: its constraints added to a fresh solver, its first full layout pass (the
// bench screen's alone), the first and the later changes.
constexpr int figureCount = 4;
using SystemTimes = std::array<double, figureCount>;
enum Figure { Add, FirstLayout, FirstChange, LaterChange };

SystemTimes timeSystemHere(const std::string& system) {
    SystemTimes times{};
    const bool bench = system == "screen";
    std::shared_ptr<ui::Constraint> changing;
    auto screen = bench ? makeScreen(changing) : makeRandomScreen(std::stoi(system), changing);
    screen->layoutIfNeeded();
    const auto contents = solverOf(*screen).contents();
    times[Add] = medianSeconds(
        runs, [] {},
        [&] {
            cw::Solver solver;
            replay(solver, contents);
        });
    if (bench) {
        std::shared_ptr<ui::Constraint> unused;
        std::shared_ptr<ui::View> fresh;
        times[FirstLayout] = medianSeconds(
            runs, [&] { fresh = makeScreen(unused); }, [&] { fresh->layoutIfNeeded(); });
    }
    const ChangeTimes changes = bench ? timeChanges(*screen, *changing, 64, 80, changeRuns)
                                      : timeChanges(*screen, *changing, 8, 16, changeRuns);
    times[FirstChange] = changes.first;
    times[LaterChange] = changes.later;
    return times;
}

// A figure timed in several processes: the median of theirs, and the lowest and highest.
struct Spread {
    double median = 0;
    double low = 0;
    double high = 0;
};

// Where the program and its data land in memory moves a change's time by up to 2x from one process
// to the next (it is steady within one), for us as for kiwisolver, and adds swing too: like the
// peer, each system is timed in several processes of this program (`--system=NAME`) and each
// figure is the median of theirs.
std::array<Spread, figureCount> timeSystem(const std::string& system) {
    std::array<std::vector<double>, figureCount> values;
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    for (int i = 0; i < processes && !error; ++i) {
        const std::string command = "'" + program.string() + "' --system=" + system;
        SystemTimes run{};
        bool read = false;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            read = std::fscanf(pipe, "%lf %lf %lf %lf", &run[0], &run[1], &run[2], &run[3]) == figureCount;
            pclose(pipe);
        }
        if (!read) break;
        for (int f = 0; f < figureCount; ++f) values[f].push_back(run[f]);
    }
    if (values[0].size() < processes) {
        std::fprintf(stderr, "timing %s in processes of its own failed; timed in this one\n", system.c_str());
        const SystemTimes here = timeSystemHere(system);
        for (int f = 0; f < figureCount; ++f) values[f] = {here[f]};
    }
    std::array<Spread, figureCount> spreads;
    for (int f = 0; f < figureCount; ++f) {
        std::sort(values[f].begin(), values[f].end());
        spreads[f] = {values[f][values[f].size() / 2], values[f].front(), values[f].back()};
    }
    return spreads;
}

void changeRows(const std::string& system, const std::array<Spread, figureCount>& ours, const nlohmann::json& kiwi) {
    const double theirs = kiwi["update_edit_refresh_us"].get<double>();
    row(system + ": first change after an add (us)", ours[FirstChange].median * 1e6, theirs, "us", 1.0);
    row(system + ": later changes (us)", ours[LaterChange].median * 1e6, theirs, "us", 1.0);
    const auto& range = kiwi["update_edit_refresh_us_range"];
    std::printf(
        "    (process by process: ours %.2f to %.2f us first, %.2f to %.2f us later; kiwisolver %.2f to %.2f us)\n",
        ours[FirstChange].low * 1e6, ours[FirstChange].high * 1e6, ours[LaterChange].low * 1e6,
        ours[LaterChange].high * 1e6, range[0].get<double>(), range[1].get<double>());
}

// Keeps this process, and the processes it starts, on the processor it runs on now. A virtual
// machine's processors can differ in speed by half (one whose sibling thread is busy); on one
// processor both solvers meet the same one.
int stayOnThisProcessor() {
    const int processor = sched_getcpu();
    if (processor < 0) return -1;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(processor, &set);
    return sched_setaffinity(0, sizeof set, &set) == 0 ? processor : -1;
}

void compareWithKiwi() {
    const int processor = stayOnThisProcessor();
    std::printf("\nSide by side with python3-kiwisolver (each figure the median of %d processes' own: medians of %d "
                "adds and layouts, %d first and %d later changes; all on processor %d; load average %s)\n",
                processes, runs, changeRuns, changeRuns * 10, processor, loadAverage().c_str());
    std::printf("  %-52s %13s %13s %7s   goal\n", "", "ours", "kiwisolver", "ratio");

    std::shared_ptr<ui::Constraint> rowHeight;
    auto screen = makeScreen(rowHeight);
    screen->layoutIfNeeded();
    const auto contents = solverOf(*screen).contents();
    const nlohmann::json kiwi = runKiwi(exportSystem(contents, "\"row-height\"", 80), "screen");
    if (kiwi.is_discarded()) return;
    const double kiwiAdd = kiwi["add_ms"].get<double>() - kiwi["loop_overhead_ms"].get<double>();
    const auto ours = timeSystem("screen");
    std::printf("  bench screen: %zu constraints and edits in the solver (kiwisolver: %d + %d)\n", contents.size(),
                kiwi["constraints"].get<int>(), kiwi["edits"].get<int>());
    row("add the screen's constraints (ms)", ours[Add].median * 1e3, kiwiAdd, "ms", 1.0);
    row("first full layout pass vs kiwisolver's add (ms)", ours[FirstLayout].median * 1e3, kiwiAdd, "ms", 1.5);
    changeRows("bench screen", ours, kiwi);
    std::printf("  (kiwisolver's change: %.2f us as an edit variable's new value and %.2f us with its updateVariables, "
                "%.2f us removing and adding the constraint; Python's loop cost taken off its add: %.3f ms)\n",
                kiwi["update_edit_us"].get<double>(), kiwi["update_edit_refresh_us"].get<double>(),
                kiwi["update_remove_add_us"].get<double>(), kiwi["loop_overhead_ms"].get<double>());

    std::printf("  random screens: the first view's top offset changed; adding the constraints to a fresh solver:\n");
    double previousOurs = 0, previousKiwi = 0;
    for (const int count : {100, 200, 400}) {
        std::shared_ptr<ui::Constraint> firstTop;
        auto random = makeRandomScreen(count, firstTop);
        random->layoutIfNeeded();
        const auto system = solverOf(*random).contents();
        const nlohmann::json peer =
            runKiwi(exportSystem(system, "\"first-top\"", 16), "random-" + std::to_string(count));
        if (peer.is_discarded()) return;
        const auto times = timeSystem(std::to_string(count));
        changeRows(std::to_string(count) + " views", times, peer);
        const double theirs = peer["add_ms"].get<double>() - peer["loop_overhead_ms"].get<double>();
        const double ours = times[Add].median * 1e3;
        std::printf("    %3d views, %4zu items: add ours %8.3f ms (%.1f to %.1f), kiwisolver %8.3f ms (%.1f to %.1f), "
                    "ratio %5.2f",
                    count, system.size(), ours, times[Add].low * 1e3, times[Add].high * 1e3, theirs,
                    peer["add_ms_range"][0].get<double>() - peer["loop_overhead_ms"].get<double>(),
                    peer["add_ms_range"][1].get<double>() - peer["loop_overhead_ms"].get<double>(), ours / theirs);
        if (previousOurs > 0)
            std::printf("; growth ours %.2fx, kiwisolver %.2fx%s", ours / previousOurs, theirs / previousKiwi,
                        count < 400                                           ? ""
                        : ours / previousOurs <= theirs / previousKiwi * 1.05 ? " (met)"
                                                                              : " (NOT met)");
        std::printf("\n");
        previousOurs = ours;
        previousKiwi = theirs;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]).starts_with("--system=")) {
        const SystemTimes times = timeSystemHere(std::string(argv[1]).substr(std::strlen("--system=")));
        std::printf("%.9g %.9g %.9g %.9g\n", times[0], times[1], times[2], times[3]);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    compareWithKiwi();
    return 0;
}
