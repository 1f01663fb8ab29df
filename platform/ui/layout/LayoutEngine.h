#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Geometry.h"

namespace ui {

class LayoutConstraint;
class View;
namespace cassowary {
class Solver;
}

// Lays out one view tree: reads the active constraints of every view in it, the frames of views
// that translate their autoresizing masks, intrinsic sizes and guides; keeps an incremental
// solver in step with them (only what changed is removed or added); solves; then applies frames
// top-down and calls layoutSubviews where frames changed or layout was asked for.
class LayoutEngine {
public:
    LayoutEngine();
    ~LayoutEngine();
    LayoutEngine(const LayoutEngine&) = delete;
    LayoutEngine& operator=(const LayoutEngine&) = delete;

    // The full pass over the tree whose root is `root`.
    void layout(View& root);
    // Solves `root`'s subtree alone with its size pulled towards `target` at the given priorities;
    // nothing is applied.
    core::Size fittingSize(View& root, core::Size target, float horizontalPriority, float verticalPriority);
    bool isRunning() const { return running_; }

    // The required constraints the last pass over the tree that holds `view` had to leave out
    // (each by the name the log gives it), in the order they were made; empty before any pass.
    static std::vector<std::string> brokenConstraints(const View& view);

    // The solver as the last pass left it (for benchmarks that set the same system up elsewhere).
    const cassowary::Solver& solver() const;

    // Something a pass reads changed: the view tree, guides, masks, priorities of content... The
    // next pass reads everything again.
    static void noteChange();
    // An active constraint's constant or priority changed; a view's content size changed. The next
    // pass re-reads just these (unless something else changed too).
    static void noteConstraintChange(const LayoutConstraint& constraint);
    static void noteIntrinsicSizeChange(const View& view);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool running_ = false;
};

} // namespace ui
