// Random layout problems stored with the frames the engine gave them when they were made: any
// change to the solver or the engine must keep every frame. The problems (views in a tree, some
// with content sizes and hugging/compression priorities, constraints of every relation and
// priority, some conflicting; then a few constant changes laid out again) live in
// tests/fixtures/layout/random-problems.json. ORV_WRITE_LAYOUT_PROBLEMS=1 makes a new set from the
// generator below with the frames of the engine as it is (only when meaning to change them).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/views/View.h"

using namespace ui;
using nlohmann::json;

namespace {

// Without the variable the path is relative to the working directory, so the test must then run
// from the top of the source tree.
std::filesystem::path problemsFile() {
    const char* source = std::getenv("ORV_SOURCE_DIR");
    return std::filesystem::path(source ? source : ".") / "tests" / "fixtures" / "layout" / "random-problems.json";
}

// Gives the engine a fixed content size to work with, so that the hugging and compression
// priorities have something to act on.
class ContentView : public View {
public:
    explicit ContentView(Size size) : size_(size) {}
    Size intrinsicContentSize() const override { return size_; }

private:
    Size size_;
};

// The generator indexes these tables with `pick(5)` and `pick(3)`, so their lengths must match
// those calls, and reordering them changes the problems a seed produces.
constexpr LayoutAttribute xAttributes[] = {LayoutAttribute::Leading, LayoutAttribute::Trailing,
                                           LayoutAttribute::CenterX, LayoutAttribute::Left, LayoutAttribute::Right};
constexpr LayoutAttribute yAttributes[] = {LayoutAttribute::Top, LayoutAttribute::Bottom, LayoutAttribute::CenterY};

// A problem built into views, ready to lay out.
struct Built {
    std::shared_ptr<View> root;
    std::vector<std::shared_ptr<View>> views; // [0] is the root
    // Kept in the order of the problem's list, because the steps name a constraint by its index.
    std::vector<std::shared_ptr<LayoutConstraint>> constraints;
};

// Views are built before constraints because constraints refer to them by index. A view's parent
// must come earlier in the list, as only views already built can be looked up.
Built build(const json& problem) {
    Built built;
    built.root = std::make_shared<View>(Rect{0, 0, problem["root"][0], problem["root"][1]});
    built.views.push_back(built.root);
    for (const json& v : problem["views"]) {
        std::shared_ptr<View> view = v["intrinsic"].is_null()
                                         ? std::make_shared<View>()
                                         : std::make_shared<ContentView>(Size{v["intrinsic"][0], v["intrinsic"][1]});
        // Turned off so that the stored constraints place the view, not constraints derived from
        // its initial empty frame.
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        view->setContentHuggingPriority(v["hug"][0], LayoutAxis::Horizontal);
        view->setContentHuggingPriority(v["hug"][1], LayoutAxis::Vertical);
        view->setContentCompressionResistancePriority(v["resist"][0], LayoutAxis::Horizontal);
        view->setContentCompressionResistancePriority(v["resist"][1], LayoutAxis::Vertical);
        built.views[v["parent"].get<std::size_t>()]->addSubview(view);
        built.views.push_back(view);
    }
    for (const json& c : problem["constraints"]) {
        // Relations and attributes are stored as enum numbers, so renumbering either enum would
        // change the meaning of the stored problems.
        const auto relation = static_cast<LayoutRelation>(c["relation"].get<int>());
        View& first = *built.views[c["first"][0].get<std::size_t>()];
        const auto firstAttribute = static_cast<LayoutAttribute>(c["first"][1].get<int>());
        // A null `second` means a plain constant, and the stored multiplier is then not read.
        std::shared_ptr<LayoutConstraint> constraint =
            c["second"].is_null()
                ? LayoutConstraint::make(LayoutItem(first), firstAttribute, relation, c["constant"].get<double>())
                : LayoutConstraint::make(LayoutItem(first), firstAttribute, relation,
                                         LayoutItem(*built.views[c["second"][0].get<std::size_t>()]),
                                         static_cast<LayoutAttribute>(c["second"][1].get<int>()), c["multiplier"],
                                         c["constant"]);
        constraint->setPriority(c["priority"]);
        // Activated only once the views are in one tree and the priority is set, in the same order
        // on every run.
        constraint->setActive(true);
        built.constraints.push_back(constraint);
    }
    return built;
}

// Skips the root, whose size is given by the problem, so entry 0 belongs to view 1.
json frames(const Built& built) {
    json all = json::array();
    for (std::size_t i = 1; i < built.views.size(); ++i) {
        const Rect f = built.views[i]->frame();
        all.push_back({f.origin.x, f.origin.y, f.size.width, f.size.height});
    }
    return all;
}

// Lays the problem out, then applies its constant changes one step at a time; the frames after
// the first layout and after each step.
json solve(const json& problem) {
    // The same views and constraints serve every step, so changes add up and later layouts start
    // from an already solved state. Three steps give four sets of frames.
    Built built = build(problem);
    testing::internal::CaptureStderr(); // conflicts are part of the problems; their lines are not checked
    built.root->layoutIfNeeded();
    json steps = json::array({frames(built)});
    for (const json& step : problem["steps"]) {
        // A change is a pair of constraint index and new constant; the constant replaces the old
        // one and is not added to it.
        for (const json& change : step) built.constraints[change[0].get<std::size_t>()]->setConstant(change[1]);
        built.root->layoutIfNeeded();
        steps.push_back(frames(built));
    }
    testing::internal::GetCapturedStderr();
    return steps;
}

// ---- the generator ---------------------------------------------------------------------------

class Generator {
public:
    explicit Generator(std::uint32_t seed) : random_(seed) {}

    json problem(int viewCount) {
        json p;
        p["root"] = {375, 600 + 20 * pick(15)};
        p["views"] = json::array();
        for (int i = 1; i <= viewCount; ++i) {
            json v;
            // `pick(i)` stays below `i`, so the parent is already built when `build` looks it up.
            // View 1 can only go under the root.
            v["parent"] = pick(3) == 0 ? 0 : pick(i); // a third straight under the root
            // A third of the views have no content size; the others range from 10 by 10 to 205 by
            // 55.
            v["intrinsic"] = pick(3) == 0 ? json(nullptr) : json({10 + 5 * pick(40), 10 + 5 * pick(10)});
            v["hug"] = {priorityBelowRequired(250), priorityBelowRequired(250)};
            v["resist"] = {priorityBelowRequired(750), priorityBelowRequired(750)};
            p["views"].push_back(v);
        }
        p["constraints"] = json::array();
        for (int i = 1; i <= viewCount; ++i) {
            const int parent = p["views"][i - 1]["parent"];
            // Position and size on each axis, against the parent or an earlier sibling-ish view.
            for (int axis = 0; axis < 2; ++axis) {
                // The `i > 1` test keeps `pick` from being called with 0. Both choices are below
                // `i`, so a view is not tied to itself.
                const int other = pick(4) == 0 && i > 1 ? 1 + pick(i - 1) : parent;
                if (!related(p, i, other)) continue;
                p["constraints"].push_back(position(i, other, axis));
                // About a third of the axes get no size constraint, leaving the extent to the
                // content size or to a second position. The -1 asks for a constant size.
                if (pick(3) != 0) p["constraints"].push_back(size(i, pick(4) == 0 ? parent : -1, axis));
                // A second position on the same axis can fix the size through two edges or
                // conflict with the first.
                if (pick(4) == 0) p["constraints"].push_back(position(i, other, axis));
            }
        }
        p["steps"] = json::array();
        const int constraints = static_cast<int>(p["constraints"].size());
        // With no constraints there is nothing to change, and `pick(0)` would divide by zero.
        for (int s = 0; s < 3 && constraints > 0; ++s) {
            json step = json::array();
            // `n` is drawn once, so a step has one or two changes, which may hit the same
            // constraint.
            for (int c = 0, n = 1 + pick(2); c < n; ++c) step.push_back({pick(constraints), 4.0 * pick(30) - 20});
            p["steps"].push_back(step);
        }
        return p;
    }

private:
    // Returns 0 to n - 1; `n` must be positive. The `mt19937` sequence is fixed by the C++
    // standard and a plain remainder adds nothing library-specific, whereas
    // `uniform_int_distribution` may differ between standard libraries.
    int pick(int n) { return static_cast<int>(random_() % static_cast<std::uint32_t>(n)); }
    // Keeps the usual value two times in three. No alternative reaches 1000, so a content size is
    // never required.
    float priorityBelowRequired(float usual) {
        static constexpr float others[] = {1, 249, 251, 500, 749, 751, 999};
        return pick(3) == 0 ? others[pick(7)] : usual;
    }
    float priority() {
        // Three of the eight entries are 1000, so required constraints are common enough to
        // conflict with each other.
        static constexpr float all[] = {1000, 1000, 1000, 999, 750, 500, 250, 1};
        return all[pick(8)];
    }
    // Views `a` and `b` share the root, so any two may be related; a view is never tied to itself.
    static bool related(const json&, int a, int b) { return a != b; }

    json position(int view, int other, int axis) {
        const LayoutAttribute first = axis == 0 ? xAttributes[pick(5)] : yAttributes[pick(3)];
        const LayoutAttribute second = axis == 0 ? xAttributes[pick(5)] : yAttributes[pick(3)];
        // Braced lists are evaluated left to right, so moving a field that draws a number changes
        // this problem and those generated after it. Constants run from -16 to 60.
        return {{"first", {view, static_cast<int>(first)}},
                {"relation", pick(4) == 0 ? pick(3) : static_cast<int>(LayoutRelation::Equal)},
                {"second", {other, static_cast<int>(second)}},
                {"multiplier", pick(6) == 0 ? 0.5 : 1.0},
                {"constant", 4.0 * pick(20) - 16},
                {"priority", priority()}};
    }
    // A negative `other` gives a constant size from 20 to 210. Otherwise the size is a share of
    // the other view less 0 to 24 points: a multiplier of 0.5 and a constant of -16 against a
    // width of 375 give 171.5.
    json size(int view, int other, int axis) {
        const LayoutAttribute dimension = axis == 0 ? LayoutAttribute::Width : LayoutAttribute::Height;
        json c = {{"first", {view, static_cast<int>(dimension)}},
                  {"relation", pick(3) == 0 ? pick(3) : static_cast<int>(LayoutRelation::Equal)},
                  {"priority", priority()}};
        if (other < 0) {
            c["second"] = nullptr;
            c["multiplier"] = 1.0;
            c["constant"] = 20.0 + 10 * pick(20);
        } else {
            c["second"] = {other, static_cast<int>(dimension)};
            c["multiplier"] = pick(2) == 0 ? 1.0 : 0.25 * (1 + pick(4));
            c["constant"] = -8.0 * pick(4);
        }
        return c;
    }

    std::mt19937 random_;
};

TEST(LayoutRandomProblemsTest, EveryStoredProblemKeepsItsFrames) {
    if (std::getenv("ORV_WRITE_LAYOUT_PROBLEMS")) {
        json problems = json::array();
        // The fixed seed makes the same problems on each writing run. One generator serves the
        // whole list, so changing a view count also changes the problems after it.
        Generator generator(20240611);
        for (const int views : {3, 5, 8, 12, 20, 30, 40, 60, 3, 6, 10, 16, 25, 35, 50, 80}) {
            json problem = generator.problem(views);
            // Solved before being stored, so the file holds the current engine's answers as the
            // expected ones.
            problem["frames"] = solve(problem);
            problems.push_back(problem);
        }
        std::ofstream(problemsFile()) << problems.dump() << "\n";
        // A writing run ends as skipped, not passed, because nothing was compared.
        GTEST_SKIP() << "wrote " << problemsFile();
    }
    std::ifstream in(problemsFile());
    ASSERT_TRUE(in) << problemsFile();
    const json problems = json::parse(in);
    // Guards against a cut-down or empty file, which would otherwise pass with little or nothing
    // checked.
    ASSERT_GE(problems.size(), 10u);
    for (std::size_t p = 0; p < problems.size(); ++p) {
        SCOPED_TRACE("problem " + std::to_string(p));
        const json& problem = problems[p];
        const json got = solve(problem);
        const json& expected = problem["frames"];
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t step = 0; step < got.size(); ++step)
            for (std::size_t v = 0; v < got[step].size(); ++v)
                for (std::size_t k = 0; k < 4; ++k)
                    ASSERT_NEAR(got[step][v][k].get<double>(), expected[step][v][k].get<double>(), 1e-9)
                        << "step " << step << ", view " << v + 1;
    }
}

} // namespace
