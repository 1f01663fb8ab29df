#pragma once

#include <memory>
#include <string>

#include "platform/ui/layout/cassowary/Expression.h"

namespace ui {

class View;
class LayoutGuide;

enum class LayoutAttribute {
    NotAnAttribute,
    Left,
    Right,
    Top,
    Bottom,
    Leading,
    Trailing,
    Width,
    Height,
    CenterX,
    CenterY,
    FirstBaseline,
    LastBaseline,
};

enum class LayoutRelation { LessThanOrEqual, Equal, GreaterThanOrEqual };

const char* layoutAttributeName(LayoutAttribute attribute);
bool isDimension(LayoutAttribute attribute);

// The four unknowns of a rectangle the engine places, in the coordinates of the root of its view
// tree (scroll offsets left out, so content pinned to a scrolling view keeps its frame).
struct LayoutRectVariables {
    LayoutRectVariables();
    explicit LayoutRectVariables(const std::string& owner);
    cassowary::Variable left, top, width, height;
};

// What a constraint or anchor refers to: a view or a layout guide. It does not own it; once the
// object is gone the item reads as dead and is skipped.
class LayoutItem {
public:
    LayoutItem() = default;
    LayoutItem(View& view);        // NOLINT: an item is naturally made from a view
    LayoutItem(LayoutGuide& guide); // NOLINT: ...or from a guide

    View* view() const { return isAlive() ? view_ : nullptr; }
    LayoutGuide* guide() const { return isAlive() ? guide_ : nullptr; }
    // The view whose coordinate space holds the item: the view itself or the guide's owner.
    View* owningView() const;
    bool isAlive() const;
    explicit operator bool() const { return (view_ || guide_) && isAlive(); }
    bool operator==(const LayoutItem& other) const { return view_ == other.view_ && guide_ == other.guide_; }

    // The item's rectangle in the engine; made on first use.
    LayoutRectVariables& variables() const;
    // The attribute as a linear expression of the item's variables.
    cassowary::Expression expression(LayoutAttribute attribute) const;
    // A short name for diagnostics: the accessibility identifier when set.
    std::string name() const;

private:
    View* view_ = nullptr;
    LayoutGuide* guide_ = nullptr;
    std::weak_ptr<const void> life_;
    bool tracked_ = false;
};

} // namespace ui
