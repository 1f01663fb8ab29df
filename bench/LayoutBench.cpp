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
// The systems are written to the temp folder as JSON (bench/kiwi_peer.py reads them). Times of
// changes swing from process to process on both sides, so both are timed in several processes.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <algorithm>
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
        if (lastChild[p] && p > 0) lastChild[p]->snp().makeConstraints([&](ui::ConstraintMaker& make) {
            make.bottom.lessThanOrEqualToSuperview().offset(-8);
        });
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
    auto number = [&](const cw::Variable& v) { return index.try_emplace(v.id(), static_cast<int>(index.size())).first->second; };
    nlohmann::json items = nlohmann::json::array();
    nlohmann::json change;
    for (const auto& content : contents) {
        const cw::Constraint& c = content.constraint;
        const cw::Strength strength = c.strength();
        const nlohmann::json weight = strength.isRequired() ? nlohmann::json(nullptr) : nlohmann::json(strength.weight());
        if (content.isEdit) {
            items.push_back({{"kind", "edit"},
                             {"variable", number(c.expression().terms().front().variable)},
                             {"weight", weight},
                             {"value", content.suggestedValue}});
            continue;
        }
        nlohmann::json terms = nlohmann::json::array();
        for (const auto& term : c.expression().terms()) terms.push_back({number(term.variable), term.coefficient});
        const char* relation = c.relation() == cw::Relation::Equal ? "=="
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
// one), so the peer runs in several processes and each figure is the median of theirs; the
// spread of its change with updateVariables is kept as `update_edit_refresh_range`.
nlohmann::json runKiwi(const nlohmann::json& system, const std::string& name) {
    constexpr int processes = 5;
    const auto file = std::filesystem::temp_directory_path() / ("orv-layout-" + name + ".json");
    std::ofstream(file) << system.dump();
    std::vector<nlohmann::json> runs;
    for (int i = 0; i < processes; ++i) {
        auto run = runKiwiOnce(file);
        if (run.is_discarded()) return run;
        runs.push_back(std::move(run));
    }
    nlohmann::json result = runs.front();
    for (auto& [key, value] : result.items()) {
        if (!value.is_number_float()) continue;
        std::vector<double> values;
        for (const auto& run : runs) values.push_back(run[key].get<double>());
        std::sort(values.begin(), values.end());
        value = values[values.size() / 2];
        if (key == "update_edit_refresh_us") result["update_edit_refresh_range"] = {values.front(), values.back()};
    }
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
    // From process to process, when measured in several.
    double firstRange[2] = {0, 0};
    double laterRange[2] = {0, 0};
};

constexpr int changeRuns = 200;
constexpr int changeProcesses = 5;

ChangeTimes timeChanges(ui::View& screen, ui::Constraint& changing, double from, double to, int runs) {
    double value = from;
    auto change = [&] {
        value = value == from ? to : from;
        changing.updateOffset(value);
        screen.layoutIfNeeded();
    };
    std::shared_ptr<ui::View> badge;
    ChangeTimes times;
    times.first = medianSeconds(runs, [&] { toggleBadge(screen, badge); }, change);
    times.later = medianSeconds(runs * 10, [] {}, change);
    if (badge) toggleBadge(screen, badge);
    return times;
}

// The changes of one system ("screen", or a random screen's view count), timed in this process.
ChangeTimes timeChangesHere(const std::string& system) {
    std::shared_ptr<ui::Constraint> changing;
    if (system == "screen") {
        auto screen = makeScreen(changing);
        screen->layoutIfNeeded();
        return timeChanges(*screen, *changing, 64, 80, changeRuns);
    }
    auto screen = makeRandomScreen(std::stoi(system), changing);
    screen->layoutIfNeeded();
    return timeChanges(*screen, *changing, 8, 16, changeRuns);
}

// Where the program and its data land in memory moves a change's time by up to 2x from one process
// to the next (it is steady within one), for us as for kiwisolver: like the peer, the changes are
// timed in several processes of this program (`--changes=SYSTEM`) and the median of theirs taken.
ChangeTimes timeChangesInProcesses(const std::string& system) {
    std::vector<double> firsts, laters;
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    for (int i = 0; i < changeProcesses && !error; ++i) {
        const std::string command = "'" + program.string() + "' --changes=" + system;
        ChangeTimes run;
        bool read = false;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            read = std::fscanf(pipe, "%lf %lf", &run.first, &run.later) == 2;
            pclose(pipe);
        }
        if (!read) {
            std::fprintf(stderr, "timing the changes in a process of their own failed; timed here\n");
            return timeChangesHere(system);
        }
        firsts.push_back(run.first);
        laters.push_back(run.later);
    }
    if (firsts.empty()) return timeChangesHere(system);
    std::sort(firsts.begin(), firsts.end());
    std::sort(laters.begin(), laters.end());
    ChangeTimes times;
    times.first = firsts[firsts.size() / 2];
    times.later = laters[laters.size() / 2];
    times.firstRange[0] = firsts.front();
    times.firstRange[1] = firsts.back();
    times.laterRange[0] = laters.front();
    times.laterRange[1] = laters.back();
    return times;
}

void changeRows(const std::string& system, const ChangeTimes& ours, const nlohmann::json& kiwi) {
    const double theirs = kiwi["update_edit_refresh_us"].get<double>();
    row(system + ": first change after an add (us)", ours.first * 1e6, theirs, "us", 1.0);
    row(system + ": later changes (us)", ours.later * 1e6, theirs, "us", 1.0);
    const auto& range = kiwi["update_edit_refresh_range"];
    std::printf("    (process by process: ours %.2f to %.2f us first, %.2f to %.2f us later; kiwisolver %.2f to %.2f us)\n",
                ours.firstRange[0] * 1e6, ours.firstRange[1] * 1e6, ours.laterRange[0] * 1e6,
                ours.laterRange[1] * 1e6, range[0].get<double>(), range[1].get<double>());
}

void compareWithKiwi() {
    // Adds and full layouts: the median of `runs`; our changes: in each of `changeProcesses`
    // processes the median of `changeRuns` first changes, each after a view came or went, and of
    // ten times as many later ones, then the median of the processes'.
    constexpr int runs = 30;
    std::printf("\nSide by side with python3-kiwisolver (median of %d runs; changes: median of %d processes' medians "
                "of %d; load average %s)\n",
                runs, changeProcesses, changeRuns, loadAverage().c_str());
    std::printf("  %-52s %13s %13s %7s   goal\n", "", "ours", "kiwisolver", "ratio");

    std::shared_ptr<ui::Constraint> rowHeight;
    auto screen = makeScreen(rowHeight);
    screen->layoutIfNeeded();
    const auto contents = solverOf(*screen).contents();
    const nlohmann::json kiwi = runKiwi(exportSystem(contents, "\"row-height\"", 80), "screen");
    if (kiwi.is_discarded()) return;
    const double kiwiAdd = kiwi["add_ms"].get<double>() - kiwi["loop_overhead_ms"].get<double>();

    const double add = medianSeconds(runs, [] {}, [&] {
        cw::Solver solver;
        replay(solver, contents);
    });
    std::shared_ptr<ui::View> fresh;
    const double firstPass = medianSeconds(
        runs, [&] { fresh = makeScreen(rowHeight); }, [&] { fresh->layoutIfNeeded(); });
    fresh.reset();
    const ChangeTimes change = timeChangesInProcesses("screen");
    std::printf("  bench screen: %zu constraints and edits in the solver (kiwisolver: %d + %d)\n", contents.size(),
                kiwi["constraints"].get<int>(), kiwi["edits"].get<int>());
    row("add the screen's constraints (ms)", add * 1e3, kiwiAdd, "ms", 1.0);
    row("first full layout pass vs kiwisolver's add (ms)", firstPass * 1e3, kiwiAdd, "ms", 1.5);
    changeRows("bench screen", change, kiwi);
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
        const std::string name = std::to_string(count) + " views";
        changeRows(name, timeChangesInProcesses(std::to_string(count)), peer);
        const double theirs = peer["add_ms"].get<double>() - peer["loop_overhead_ms"].get<double>();
        const double ours = medianSeconds(runs, [] {}, [&] {
                                cw::Solver solver;
                                replay(solver, system);
                            }) * 1e3;
        std::printf("    %3d views, %4zu items: add ours %8.3f ms, kiwisolver %8.3f ms, ratio %5.2f", count,
                    system.size(), ours, theirs, ours / theirs);
        if (previousOurs > 0)
            std::printf("; growth ours %.2fx, kiwisolver %.2fx%s", ours / previousOurs, theirs / previousKiwi,
                        count < 400                                              ? ""
                        : ours / previousOurs <= theirs / previousKiwi * 1.05 ? " (met)"
                                                                              : " (NOT met)");
        std::printf("\n");
        previousOurs = ours;
        previousKiwi = theirs;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]).starts_with("--changes=")) {
        const ChangeTimes times = timeChangesHere(std::string(argv[1]).substr(std::strlen("--changes=")));
        std::printf("%.9g %.9g\n", times.first, times.later);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    compareWithKiwi();
    return 0;
}
