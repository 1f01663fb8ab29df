#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "platform/ui/drawing/AffineTransform.h"

namespace ui {

class Layer;

// Finds what must be drawn again: it remembers, per layer, a digest of the values it presents and
// where its tree lands on the root, and answers the root-space rectangles where either changed
// since the last call (both the old and the new place), where layers came or went, and where a
// layer asked to be redrawn (setNeedsDisplay, which it clears) or changes by itself over time.
// A blur reads what lies around it, so damage that touches a visual effect view takes in all of
// it and the reach of its blur.
class DamageTracker {
public:
    // The first call (and the first after reset) answers the whole root. The root itself counts
    // as shown even when hidden: a window is hidden until made visible.
    std::vector<Rect> collect(Layer& root);
    void reset();

    // More rectangles than this are answered as their union.
    static constexpr std::size_t maxRects = 12;

private:
    struct Entry {
        std::size_t digest = 0;
        Rect box;
        std::size_t pass = 0;
    };
    Rect visit(Layer& layer, const AffineTransform& parentToRoot, std::vector<Rect>& damage, bool isRoot);

    std::unordered_map<const Layer*, Entry> entries_;
    std::vector<Rect> blurs_; // this pass's visual effect areas with their blur's reach
    std::size_t pass_ = 0;
    bool primed_ = false;
};

} // namespace ui
