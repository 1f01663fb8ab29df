#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/ui/layout/AnchorKinds.h"
#include "platform/ui/layout/LayoutItem.h"

namespace ui {

using Point = core::Point;
using Size = core::Size;
using Rect = core::Rect;
using EdgeInsets = core::EdgeInsets;
class Constraint;
class ConstraintMaker;
class LayoutDimension;

// A rectangle that takes part in layout without being a view. A guide belongs to one view (its
// owning view) and its layoutFrame is in that view's coordinates. Guides live in shared_ptr.
class LayoutGuide : public std::enable_shared_from_this<LayoutGuide> {
public:
    enum class Kind {
        // Placed by the constraints made on it (a spacer, a region).
        Free,
        // The owning view's bounds less its safe-area insets (safeAreaLayoutGuide).
        SafeArea,
        // The owning view's bounds less its layout margins, measured from the safe area
        // (layoutMarginsGuide).
        LayoutMargins,
        // A scrolling view's content: its top-left corner is the content origin and its size comes
        // from the constraints of the content (contentLayoutGuide). layoutFrame().size is the
        // content size the constraints ask for.
        ScrollContent,
        // A scrolling view's visible frame: follows the view's bounds, scroll offset included
        // (frameLayoutGuide). Content pinned to it stays put while the content scrolls.
        ScrollFrame,
    };

    explicit LayoutGuide(Kind kind = Kind::Free);
    ~LayoutGuide();
    LayoutGuide(const LayoutGuide&) = delete;
    LayoutGuide& operator=(const LayoutGuide&) = delete;

    Kind kind() const { return kind_; }
    View* owningView() const { return owningView_; }
    const std::string& identifier() const { return identifier_; }
    void setIdentifier(std::string identifier) { identifier_ = std::move(identifier); }

    // In the owning view's coordinates, as the last layout pass placed it.
    Rect layoutFrame() const;

    LayoutXAxisAnchor leadingAnchor();
    LayoutXAxisAnchor trailingAnchor();
    LayoutXAxisAnchor leftAnchor();
    LayoutXAxisAnchor rightAnchor();
    LayoutXAxisAnchor centerXAnchor();
    LayoutYAxisAnchor topAnchor();
    LayoutYAxisAnchor bottomAnchor();
    LayoutYAxisAnchor centerYAnchor();
    LayoutDimension widthAnchor();
    LayoutDimension heightAnchor();
    // The constraint-building helper on this guide, also the way to name it as a target:
    // `make.top.equalTo(view->safeAreaLayoutGuide().snp().top)`.
    ConstraintMaker snp();

    LayoutRectVariables& variables() { return variables_; }

private:
    friend class View;
    friend class LayoutEngine;
    friend class ConstraintMaker;
    friend struct ViewLayoutState;
    void setOwningView(View* view) { owningView_ = view; }

    Kind kind_;
    View* owningView_ = nullptr;
    std::string identifier_;
    LayoutRectVariables variables_;
    Rect solvedFrame_;
    std::uint64_t memberStamp_ = 0;
    std::vector<std::shared_ptr<Constraint>> helperConstraints_;
};

} // namespace ui
