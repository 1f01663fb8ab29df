#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/Constraint.h"
#include "platform/ui/layout/LayoutItem.h"
#include "platform/ui/views/View.h"

namespace ui {

class ConstraintMaker;

// Attribute sets of the constraint-building helper, as bits; composites name several at once.
namespace constraintAttribute {
enum : unsigned {
    Left = 1u << 0,
    Right = 1u << 1,
    Top = 1u << 2,
    Bottom = 1u << 3,
    Leading = 1u << 4,
    Trailing = 1u << 5,
    Width = 1u << 6,
    Height = 1u << 7,
    CenterX = 1u << 8,
    CenterY = 1u << 9,
    FirstBaseline = 1u << 10,
    LastBaseline = 1u << 11,
    Edges = Top | Left | Bottom | Right,
    Size = Width | Height,
    Center = CenterX | CenterY,
    HorizontalEdges = Left | Right,
    VerticalEdges = Top | Bottom,
    DirectionalEdges = Top | Leading | Bottom | Trailing,
};
} // namespace constraintAttribute

struct ConstraintPriority {
    static constexpr float required = 1000;
    static constexpr float high = 750;
    static constexpr float medium = 500;
    static constexpr float low = 250;
};

template <unsigned Mask>
struct ConstraintAttribute;

// What attributes are related to: another view or guide (the same attributes), one attribute of
// one (`other->snp().bottom`, an anchor), or a constant (a number, a size, a point, insets), which
// for positions means the superview's same attribute plus the constant.
class ConstraintTarget {
public:
    ConstraintTarget(double constant) : constant_(constant) {} // NOLINT: all targets convert implicitly
    ConstraintTarget(core::Size size) : constant_(size) {}     // NOLINT
    ConstraintTarget(core::Point point) : constant_(point) {}  // NOLINT
    ConstraintTarget(core::EdgeInsets insets) : constant_(insets) {} // NOLINT
    ConstraintTarget(View& view) : item_(view) {}              // NOLINT
    ConstraintTarget(LayoutGuide& guide) : item_(guide) {}     // NOLINT
    template <typename T>
        requires std::derived_from<T, View> || std::same_as<T, LayoutGuide>
    ConstraintTarget(const std::shared_ptr<T>& object) : item_(object ? LayoutItem(*object) : LayoutItem{}) {} // NOLINT
    ConstraintTarget(const LayoutAnchor& anchor);              // NOLINT
    template <unsigned Mask>
    ConstraintTarget(const ConstraintAttribute<Mask>& attribute) // NOLINT
        : ConstraintTarget(*attribute.maker, Mask) {}

    using Constant = HelperConstant;
    const LayoutItem& item() const { return item_; }
    // 0: the same attributes as the constrained ones.
    unsigned attributes() const { return attributes_; }
    bool isConstant() const { return !item_ && !superview_; }
    bool isSuperview() const { return superview_; }
    const Constant& constant() const { return constant_; }

    static ConstraintTarget superview();

private:
    ConstraintTarget(const ConstraintMaker& maker, unsigned attributes);
    ConstraintTarget() = default;

    LayoutItem item_;
    unsigned attributes_ = 0;
    bool superview_ = false;
    Constant constant_ = 0.0;
};

// One statement of a makeConstraints block: its attributes, relation and target, adjusted by
// offset, inset, multipliedBy, dividedBy, priority and labeled. Each attribute becomes one
// LayoutConstraint when the block ends.
class ConstraintDescription {
public:
    ConstraintDescription(LayoutItem item, unsigned attributes, LayoutRelation relation, ConstraintTarget target);

    ConstraintDescription& offset(double amount);
    ConstraintDescription& offset(core::Point amount);
    ConstraintDescription& offset(core::Size amount);
    // Moves edges inwards: leading and top by the amount, trailing and bottom back by it.
    ConstraintDescription& inset(double amount);
    ConstraintDescription& inset(core::EdgeInsets insets);
    ConstraintDescription& multipliedBy(double factor);
    ConstraintDescription& dividedBy(double divisor);
    ConstraintDescription& priority(float value);
    ConstraintDescription& labeled(std::string label);
    // The handle of what this statement makes, to update or deactivate it later.
    const std::shared_ptr<Constraint>& constraint() const { return constraint_; }

private:
    friend class ConstraintMaker;

    LayoutItem item_;
    unsigned attributes_;
    LayoutRelation relation_;
    ConstraintTarget target_;
    ConstraintTarget::Constant constant_;
    bool insetConstant_ = false;
    double multiplier_ = 1;
    float priority_ = ConstraintPriority::required;
    std::string label_;
    std::shared_ptr<Constraint> constraint_;
};

namespace detail {
ConstraintDescription& relate(unsigned attributes, LayoutRelation relation, const ConstraintTarget& target);
} // namespace detail

// Every attribute a statement can name, as (member, attribute bit).
#define ORV_CHAIN_LINKS(X) \
    X(left, Left) \
    X(right, Right) \
    X(top, Top) \
    X(bottom, Bottom) \
    X(leading, Leading) \
    X(trailing, Trailing) \
    X(width, Width) \
    X(height, Height) \
    X(centerX, CenterX) \
    X(centerY, CenterY) \
    X(firstBaseline, FirstBaseline) \
    X(lastBaseline, LastBaseline) \
    X(edges, Edges) \
    X(size, Size) \
    X(center, Center) \
    X(horizontalEdges, HorizontalEdges) \
    X(verticalEdges, VerticalEdges) \
    X(directionalEdges, DirectionalEdges)

// A set of attributes while a statement is written: `make.leading.trailing` is
// ConstraintChain<Leading | Trailing>. The links are static members, instantiated only when used.
template <unsigned Mask>
struct ConstraintChain {
#define ORV_CHAIN_LINK(name, bits) static const ConstraintChain<Mask | constraintAttribute::bits> name;
    ORV_CHAIN_LINKS(ORV_CHAIN_LINK)
#undef ORV_CHAIN_LINK

    ConstraintDescription& equalTo(const ConstraintTarget& target) const {
        return detail::relate(Mask, LayoutRelation::Equal, target);
    }
    ConstraintDescription& lessThanOrEqualTo(const ConstraintTarget& target) const {
        return detail::relate(Mask, LayoutRelation::LessThanOrEqual, target);
    }
    ConstraintDescription& greaterThanOrEqualTo(const ConstraintTarget& target) const {
        return detail::relate(Mask, LayoutRelation::GreaterThanOrEqual, target);
    }
    ConstraintDescription& equalToSuperview() const { return equalTo(ConstraintTarget::superview()); }
    ConstraintDescription& lessThanOrEqualToSuperview() const {
        return lessThanOrEqualTo(ConstraintTarget::superview());
    }
    ConstraintDescription& greaterThanOrEqualToSuperview() const {
        return greaterThanOrEqualTo(ConstraintTarget::superview());
    }
};

#define ORV_CHAIN_LINK(name, bits)                                                                                     \
    template <unsigned Mask>                                                                                           \
    const ConstraintChain<Mask | constraintAttribute::bits> ConstraintChain<Mask>::name{};
ORV_CHAIN_LINKS(ORV_CHAIN_LINK)
#undef ORV_CHAIN_LINK

// An attribute of a maker: starts a statement inside a block (`make.top...`) and, on another
// view's helper, names that view's attribute as a target (`other->snp().bottom`).
template <unsigned Mask>
struct ConstraintAttribute : ConstraintChain<Mask> {
    explicit ConstraintAttribute(const ConstraintMaker* owner) : maker(owner) {}
    const ConstraintMaker* maker;
};

// The constraint-building helper of a view or guide (`view->snp()`):
//   view->snp().makeConstraints([&](ConstraintMaker& make) {
//       make.top.equalTo(header->snp().bottom).offset(12);
//       make.leading.trailing.equalToSuperview().inset(16);
//       make.height.equalTo(44);
//   });
// Making turns the view's translatesAutoresizingMaskIntoConstraints off. updateConstraints
// changes the constants of matching constraints made earlier (a statement with no match is added);
// remakeConstraints removes the helper's earlier constraints of the view first.
class ConstraintMaker {
public:
    using Block = std::function<void(ConstraintMaker&)>;

    explicit ConstraintMaker(LayoutItem item);
    ConstraintMaker(const ConstraintMaker&) = delete;
    ConstraintMaker& operator=(const ConstraintMaker&) = delete;

    const LayoutItem& item() const { return item_; }

    void makeConstraints(const Block& block);
    void updateConstraints(const Block& block);
    void remakeConstraints(const Block& block);
    // Deactivates every constraint the helper made on this item.
    void removeConstraints();

#define ORV_MAKER_ATTRIBUTE(name, bits) const ConstraintAttribute<constraintAttribute::bits> name{this};
    ORV_CHAIN_LINKS(ORV_MAKER_ATTRIBUTE)
#undef ORV_MAKER_ATTRIBUTE
#undef ORV_CHAIN_LINKS

private:
    enum class Mode { Make, Update };
    void run(const Block& block, Mode mode);
    static std::vector<std::shared_ptr<Constraint>>& helperConstraintsOf(const LayoutItem& item);

    LayoutItem item_;
};

} // namespace ui
