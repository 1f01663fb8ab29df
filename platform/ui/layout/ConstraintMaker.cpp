/*
 * Turns the statements of a layout block into active constraints and remembers them per view or
 * guide. While a block runs, detail::relate collects descriptions in the thread's innermost
 * Session, and chained calls such as offset or priority only edit the description. After the block
 * returns, run builds a LayoutConstraint for each attribute bit. Make mode activates them; Update
 * mode first looks for an active earlier one to change. The item's helper list links the calls:
 * updates search it and removals empty it.
 */
#include "platform/ui/layout/ConstraintMaker.h"

#include <bit>
#include <cstdio>

#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/ViewLayoutState.h"

namespace ui {

namespace {

// The descriptions are held by pointer so that a reference returned by detail::relate stays valid
// while the vector grows.
struct Session {
    LayoutItem item;
    std::vector<std::unique_ptr<ConstraintDescription>> descriptions;
};

// The blocks being run on this thread, innermost last: `make.leading.trailing` reaches its
// statement list through here.
thread_local std::vector<Session*> sessions;

// The index is the bit number in an attribute mask, so the order must agree with the masks passed
// in, and attributeBits with the length. Bit 6 is Width and bit 7 Height, so a mask of 0xC0 means
// both.
constexpr LayoutAttribute attributeForBit[] = {
    LayoutAttribute::Left,     LayoutAttribute::Right,  LayoutAttribute::Top,     LayoutAttribute::Bottom,
    LayoutAttribute::Leading,  LayoutAttribute::Trailing, LayoutAttribute::Width, LayoutAttribute::Height,
    LayoutAttribute::CenterX,  LayoutAttribute::CenterY, LayoutAttribute::FirstBaseline,
    LayoutAttribute::LastBaseline,
};
constexpr int attributeBits = 12;

// An attribute outside the table gives 0, which run reads as a target that names no attribute.
unsigned bitFor(LayoutAttribute attribute) {
    for (int bit = 0; bit < attributeBits; ++bit) {
        if (attributeForBit[bit] == attribute) return 1u << bit;
    }
    return 0;
}

// The mask must not be 0: the count of trailing zeros would then lie past the end of the table.
// run tests for 0 first.
LayoutAttribute lowestAttribute(unsigned mask) { return attributeForBit[std::countr_zero(mask)]; }

} // namespace

// Needs a non-empty item, since a view is assumed when there is no guide; callers return early on
// an empty one.
std::vector<std::shared_ptr<Constraint>>& ConstraintMaker::helperConstraintsOf(const LayoutItem& item) {
    if (LayoutGuide* guide = item.guide()) return guide->helperConstraints_;
    return item.view()->layoutState().helperConstraints;
}

namespace {

// For a guide, the owning view plays the part of the superview. An empty result means there is
// nothing to relate to.
LayoutItem superviewOf(const LayoutItem& item) {
    if (View* view = item.view()) return view->superview() ? LayoutItem(*view->superview()) : LayoutItem{};
    if (LayoutGuide* guide = item.guide()) return guide->owningView() ? LayoutItem(*guide->owningView()) : LayoutItem{};
    return {};
}

// Constant and priority are left out on purpose, being the two things an update may change. The
// multiplier must match, so an update with a different one adds a constraint.
bool sameRelation(const LayoutConstraint& a, const LayoutConstraint& b) {
    return a.firstItem() == b.firstItem() && a.firstAttribute() == b.firstAttribute() &&
           a.relation() == b.relation() && a.secondItem() == b.secondItem() &&
           a.secondAttribute() == b.secondAttribute() && a.multiplier() == b.multiplier();
}

} // namespace

// ---- ConstraintTarget -----------------------------------------------------------------------------

ConstraintTarget::ConstraintTarget(const LayoutAnchor& anchor)
    : item_(anchor.item()), attributes_(bitFor(anchor.attribute())) {}

ConstraintTarget::ConstraintTarget(const ConstraintMaker& maker, unsigned attributes)
    : item_(maker.item()), attributes_(attributes) {}

// Just a marker: the real view is looked up in run, for the item being constrained.
ConstraintTarget ConstraintTarget::superview() {
    ConstraintTarget target;
    target.superview_ = true;
    return target;
}

// ---- ConstraintDescription ------------------------------------------------------------------------

ConstraintDescription::ConstraintDescription(LayoutItem item, unsigned attributes, LayoutRelation relation,
                                             ConstraintTarget target)
    : item_(item), attributes_(attributes), relation_(relation), target_(std::move(target)),
      constant_(target_.isConstant() ? target_.constant() : HelperConstant{0.0}),
      constraint_(std::make_shared<Constraint>()) {}

// Overwrites the constant, including one taken from a constant target, so the last offset or inset
// in a chain wins. The flag decides whether a plain number is later applied with the same sign
// everywhere or inwards.
ConstraintDescription& ConstraintDescription::offset(double amount) {
    constant_ = amount;
    insetConstant_ = false;
    return *this;
}
ConstraintDescription& ConstraintDescription::offset(core::Point amount) {
    constant_ = amount;
    insetConstant_ = false;
    return *this;
}
ConstraintDescription& ConstraintDescription::offset(core::Size amount) {
    constant_ = amount;
    insetConstant_ = false;
    return *this;
}
ConstraintDescription& ConstraintDescription::inset(double amount) {
    constant_ = amount;
    insetConstant_ = true;
    return *this;
}
ConstraintDescription& ConstraintDescription::inset(core::EdgeInsets insets) {
    constant_ = insets;
    insetConstant_ = true;
    return *this;
}
ConstraintDescription& ConstraintDescription::multipliedBy(double factor) {
    multiplier_ = factor;
    return *this;
}
// Replaces the multiplier, as multipliedBy does: multipliedBy(2) followed by dividedBy(4) leaves
// 0.25, not 0.5. A zero divisor keeps the earlier multiplier.
ConstraintDescription& ConstraintDescription::dividedBy(double divisor) {
    if (divisor == 0) {
        std::fprintf(stderr, "[Layout] dividedBy(0) ignored\n");
        return *this;
    }
    multiplier_ = 1.0 / divisor;
    return *this;
}
ConstraintDescription& ConstraintDescription::priority(float value) {
    priority_ = value;
    return *this;
}
ConstraintDescription& ConstraintDescription::labeled(std::string label) {
    label_ = std::move(label);
    return *this;
}

ConstraintDescription& detail::relate(unsigned attributes, LayoutRelation relation, const ConstraintTarget& target) {
    if (sessions.empty()) {
        std::fprintf(stderr, "[Layout] A helper statement outside makeConstraints/updateConstraints is ignored\n");
        // Gives the chained calls something valid to edit. It belongs to no session, so it never
        // becomes a constraint, and the next stray statement on this thread replaces it.
        static thread_local std::unique_ptr<ConstraintDescription> stray;
        stray = std::make_unique<ConstraintDescription>(LayoutItem{}, 0, relation, target);
        return *stray;
    }
    Session& session = *sessions.back();
    session.descriptions.push_back(
        std::make_unique<ConstraintDescription>(session.item, attributes, relation, target));
    return *session.descriptions.back();
}

// ---- ConstraintMaker ------------------------------------------------------------------------------

ConstraintMaker::ConstraintMaker(LayoutItem item) : item_(item) {}

void ConstraintMaker::makeConstraints(const Block& block) { run(block, Mode::Make); }
void ConstraintMaker::updateConstraints(const Block& block) { run(block, Mode::Update); }

// The old constraints go before the block runs, so they are never active alongside the new ones.
void ConstraintMaker::remakeConstraints(const Block& block) {
    removeConstraints();
    run(block, Mode::Make);
}

void ConstraintMaker::removeConstraints() {
    if (!item_) return;
    auto& helpers = helperConstraintsOf(item_);
    // The list is emptied before anything is deactivated, and the local vector keeps the
    // constraints alive until the loop ends. Constraints on the item that were not made through
    // this helper are untouched.
    const auto removed = std::move(helpers);
    helpers.clear();
    for (const auto& constraint : removed) constraint->deactivate();
}

void ConstraintMaker::run(const Block& block, Mode mode) {
    Session session{item_, {}};
    // The session lives on this stack frame, so its pointer must be removed before run returns. A
    // nested block pushes its own on top, and statements go back to the outer one afterwards.
    sessions.push_back(&session);
    block(*this);
    sessions.pop_back();
    // With an empty item the block still runs, but its statements are dropped.
    if (!item_) return;
    if (View* view = item_.view()) view->setTranslatesAutoresizingMaskIntoConstraints(false);

    // Fetched after the block, so constraints added by nested calls on the same item are already
    // in the list.
    auto& helpers = helperConstraintsOf(item_);
    for (const auto& description : session.descriptions) {
        std::vector<std::shared_ptr<LayoutConstraint>> made;
        for (int bit = 0; bit < attributeBits; ++bit) {
            if (!(description->attributes_ & (1u << bit))) continue;
            const LayoutAttribute attribute = attributeForBit[bit];
            const ConstraintTarget& target = description->target_;
            LayoutItem toItem;
            LayoutAttribute toAttribute = LayoutAttribute::NotAnAttribute;
            // A number given for a width or height stands alone, as in width = 100. For a position
            // it is measured from the superview, so left equal to 10 becomes left = superview.left
            // + 10.
            if (target.isConstant() && isDimension(attribute)) {
                // a width or height of its own
            } else if (target.isConstant() || target.isSuperview()) {
                toItem = superviewOf(item_);
                toAttribute = attribute;
            } else {
                toItem = target.item();
                const unsigned to = target.attributes();
                // The same attribute is preferred on the target. Left (bit 0) against a target
                // naming only Right (mask 2) finds no shared bit and takes Right; against a bare
                // view, mask 0, it takes the target's Left.
                toAttribute = to == 0 || (to & (1u << bit)) ? attribute : lowestAttribute(to);
            }
            if ((target.isSuperview() || (target.isConstant() && !isDimension(attribute)) ||
                 !target.isConstant()) && !toItem) {
                std::fprintf(stderr, "[Layout] %s.%s has nothing to relate to (no superview or target); skipped\n",
                             item_.name().c_str(), layoutAttributeName(attribute));
                // Skips this attribute alone; the others in the statement are still built.
                continue;
            }
            const double constant = helperConstantFor(attribute, description->constant_, description->insetConstant_);
            // Without a second item there is nothing to scale, so the multiplier is held at 1.
            auto constraint = LayoutConstraint::make(item_, attribute, description->relation_, toItem, toAttribute,
                                                     toItem ? description->multiplier_ : 1.0, constant);
            constraint->setPriority(description->priority_);
            if (!description->label_.empty()) constraint->setIdentifier(description->label_);
            made.push_back(std::move(constraint));
        }

        // In an update the constraints just built serve as patterns. If the earlier one was left =
        // superview.left + 10, the same statement with offset 20 sets its constant to 20 and the
        // new object is never activated.
        if (mode == Mode::Update) {
            std::vector<std::shared_ptr<LayoutConstraint>> fresh;
            std::vector<std::shared_ptr<LayoutConstraint>> handled;
            for (const auto& constraint : made) {
                std::shared_ptr<LayoutConstraint> match;
                for (const auto& helper : helpers) {
                    for (const auto& existing : helper->layoutConstraints()) {
                        // Inactive constraints do not match, so a statement that was switched off
                        // is added anew. If several match, the last one found is used.
                        if (existing->isActive() && sameRelation(*existing, *constraint)) match = existing;
                    }
                }
                if (match) {
                    match->setConstant(constraint->constant());
                    match->setPriority(constraint->priority());
                    handled.push_back(match);
                } else {
                    std::fprintf(stderr, "[Layout] updateConstraints found no earlier %s; added it\n",
                                 constraint->description().c_str());
                    fresh.push_back(constraint);
                    handled.push_back(constraint);
                }
            }
            // Matched and added constraints both go into the description's shared Constraint, so
            // whoever holds it can change either kind later.
            description->constraint_->constraints_ = std::move(handled);
            if (!fresh.empty()) {
                LayoutConstraint::activate(fresh);
                // Just the added ones are recorded, because the matched ones already belong to an
                // earlier entry in the list.
                helpers.push_back(std::make_shared<Constraint>(std::move(fresh)));
            }
            continue;
        }
        description->constraint_->constraints_ = std::move(made);
        description->constraint_->activate();
        // Recorded so that later updates can find these constraints and removeConstraints can
        // deactivate them.
        helpers.push_back(description->constraint_);
    }
}

} // namespace ui
