#include "platform/ui/layout/LayoutEngine.h"

#include <algorithm>
#include <limits>
#include <cmath>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/ViewLayoutState.h"
#include "platform/ui/layout/cassowary/Solver.h"
#include "platform/ui/views/View.h"

namespace ui {

namespace cw = cassowary;
using Placement = ViewLayoutState::Placement;

namespace {

// Every change a pass reads. Constants, priorities and content sizes are also noted one by one, so
// that the next pass can re-read just those; anything else (the view tree, guides, masks, stack
// arrangements...) makes the next pass read everything.
std::uint64_t changeCounter = 0;
std::uint64_t structureCounter = 0;
struct NotedChange {
    std::uint64_t sequence;
    const void* object; // a LayoutConstraint, or a View whose content size changed
    bool isView;
};
std::deque<NotedChange> notedChanges;
// The newest change no longer in notedChanges: an engine that read less than that reads all.
std::uint64_t droppedUpTo = 0;
constexpr std::size_t maxNotedChanges = 512;

void note(const void* object, bool isView) {
    notedChanges.push_back({++changeCounter, object, isView});
    if (notedChanges.size() > maxNotedChanges) {
        droppedUpTo = notedChanges.front().sequence;
        notedChanges.pop_front();
    }
}

// Shared by every engine, so marks left by one engine never pass for another's.
std::uint64_t stampCounter = 0;
std::uint64_t pathCounter = 0;
// Counts the times an engine wrote solved values into the views' variables: an engine that finds
// it moved since its own last write knows another (sizing a subtree, say) wrote over them.
std::uint64_t variableWrites = 0;

// An intrinsic size is a suggestion just short of required: hugging and compression resistance,
// at view priorities, decide how far the view may leave it.
constexpr float intrinsicEditPriority = 999.5f;
// Layout that changes what layout read (a layoutSubviews that edits constraints, safe-area insets
// that move with the frames) gets further passes, this many at most.
constexpr int maxPasses = 4;
// Rounds of width-then-height for views whose height follows their width.
constexpr int maxWidthRounds = 3;
constexpr double frameTolerance = 1e-6;

enum class Slot : int {
    RootLeft, RootTop, RootWidth, RootHeight,
    FrameLeft, FrameTop, FrameWidth, FrameHeight,
    HugWidth, CompressWidth, HugHeight, CompressHeight,
    GuideLeft, GuideTop, GuideWidth, GuideHeight,
    User,
};

struct Key {
    const void* object;
    Slot slot;
    bool operator==(const Key&) const = default;
};

struct KeyHash {
    std::size_t operator()(const Key& key) const {
        return std::hash<const void*>()(key.object) * 31 + static_cast<std::size_t>(key.slot);
    }
};

struct Entry {
    cw::Constraint constraint;
    std::shared_ptr<const void> keepAlive;
    std::uint64_t seen = 0;
    std::uint64_t sequence = 0;
    bool rejected = false;
};

struct EditEntry {
    cw::Variable variable;
    double value = 0;
    std::uint64_t seen = 0;
    std::uint64_t sequence = 0;
};

// Rounding noise of the solver off, so frames read as the numbers the constraints name.
double clean(double value) {
    const double rounded = std::round(value * 1e6) / 1e6;
    return rounded == 0 ? 0.0 : rounded;
}

bool near(const Rect& a, const Rect& b) {
    return std::abs(a.origin.x - b.origin.x) < frameTolerance && std::abs(a.origin.y - b.origin.y) < frameTolerance &&
           std::abs(a.size.width - b.size.width) < frameTolerance &&
           std::abs(a.size.height - b.size.height) < frameTolerance;
}

// The same equation but for, perhaps, its constant.
bool sameTerms(const cw::Constraint& constraint, const cw::Expression& expression, cw::Relation relation,
               cw::Strength strength) {
    if (constraint.relation() != relation || !(constraint.strength() == strength)) return false;
    const auto& a = constraint.expression().terms();
    const auto& b = expression.terms();
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!a[i].variable.sameAs(b[i].variable) || a[i].coefficient != b[i].coefficient) return false;
    }
    return true;
}

cw::Relation toRelation(LayoutRelation relation) {
    switch (relation) {
    case LayoutRelation::LessThanOrEqual: return cw::Relation::LessThanOrEqual;
    case LayoutRelation::GreaterThanOrEqual: return cw::Relation::GreaterThanOrEqual;
    case LayoutRelation::Equal: break;
    }
    return cw::Relation::Equal;
}

// The frame without the transform: what layout places (a transform applies about the centre).
Rect untransformedFrame(const View& view) {
    const Size size = view.bounds().size;
    const Point center = view.center();
    return Rect(center.x - size.width / 2, center.y - size.height / 2, size.width, size.height);
}

void placeView(View& view, const Rect& frame) {
    if (near(untransformedFrame(view), frame)) return;
    const Rect bounds = view.bounds();
    if (bounds.size != frame.size) view.setBounds(Rect(bounds.origin, frame.size));
    const Point center{frame.midX(), frame.midY()};
    if (view.center() != center) view.setCenter(center);
}

// One axis of an autoresizing mask: the flexible parts among (margin before, size, margin after)
// share a change of the superview's size in proportion to their current lengths.
struct AxisResize {
    double originShare = 0;
    double sizeShare = 0;
};

AxisResize axisResize(double origin, double size, double parentSize, bool flexibleBefore, bool flexibleSize,
                      bool flexibleAfter) {
    const double parts[3] = {origin, size, parentSize - origin - size};
    const bool flexible[3] = {flexibleBefore, flexibleSize, flexibleAfter};
    double total = 0;
    int count = 0;
    for (int i = 0; i < 3; ++i) {
        if (!flexible[i]) continue;
        total += std::max(0.0, parts[i]);
        ++count;
    }
    AxisResize share;
    if (count == 0) return share;
    auto fraction = [&](int i) {
        if (!flexible[i]) return 0.0;
        return total > 0 ? std::max(0.0, parts[i]) / total : 1.0 / count;
    };
    share.originShare = fraction(0);
    share.sizeShare = fraction(1);
    return share;
}

struct MaskAxes {
    AxisResize x, y;
};

MaskAxes maskAxes(AutoresizingMask mask, const Rect& frame, Size parentSize) {
    auto has = [mask](AutoresizingMask flag) { return any(mask & flag); };
    return {axisResize(frame.origin.x, frame.size.width, parentSize.width, has(AutoresizingMask::FlexibleLeftMargin),
                       has(AutoresizingMask::FlexibleWidth), has(AutoresizingMask::FlexibleRightMargin)),
            axisResize(frame.origin.y, frame.size.height, parentSize.height, has(AutoresizingMask::FlexibleTopMargin),
                       has(AutoresizingMask::FlexibleHeight), has(AutoresizingMask::FlexibleBottomMargin))};
}

// An edge of a scrolling view tied to something inside it means the edge of its content, as on
// the phone: such a constraint goes to the view's content guide (its sizes stay the frame's).
LayoutItem contentSide(const LayoutItem& item, LayoutAttribute attribute, const LayoutItem& other) {
    View* view = item.view();
    if (!view || attribute == LayoutAttribute::NotAnAttribute || isDimension(attribute)) return item;
    for (const auto& guide : view->layoutGuides()) {
        if (guide->kind() != LayoutGuide::Kind::ScrollContent) continue;
        const View* inside = other.owningView();
        if (inside && inside != view && inside->isDescendant(view)) return LayoutItem(*guide);
        return item;
    }
    return item;
}

template <typename Visit>
void preorder(View& view, Visit&& visit) {
    visit(view);
    for (const auto& child : view.subviews()) preorder(*child, visit);
}

} // namespace

struct LayoutEngine::Impl {
    cw::Solver solver;
    std::unordered_map<Key, Entry, KeyHash> entries;
    std::unordered_map<std::uint64_t, EditEntry> edits;
    std::vector<std::pair<Key, Entry>> pending;
    std::uint64_t generation = 0;
    std::uint64_t sequence = 0;
    bool removedThisPass = false;
    std::size_t rejectedCount = 0;

    // What one pass gathered.
    View* root = nullptr;
    bool fitting = false;
    Size fitTarget;
    float fitPriority[2] = {50, 50};
    std::vector<View*> members;
    std::vector<LayoutGuide*> guides;
    std::vector<std::shared_ptr<LayoutConstraint>> userConstraints;
    struct IntrinsicHeight {
        View* view;
        double used;
        double width = std::numeric_limits<double>::quiet_NaN(); // the solved width `used` is for
    };
    std::vector<IntrinsicHeight> intrinsicHeights;
    // The uses by their view's width variable (by its context), those noted since the last pass
    // measured them, and whether that pass left every use measured for its view's solved width.
    std::unordered_map<const void*, std::size_t> heightUseByWidth;
    std::vector<std::size_t> unmeasuredHeights;
    bool heightsSettled = false;
    std::vector<std::size_t> heightsToMeasure, heightsMeasuring;
    struct SafeAreaUse {
        View* owner;
        EdgeInsets insets;
    };
    std::vector<SafeAreaUse> safeAreaUses;
    // A pass that follows noted changes, with the variables as this engine left them: it reads
    // only the variables that moved, places only the views they concern and visits only the
    // views on the way to those and to views that need layout.
    bool incremental = false;
    std::uint64_t ownWrite = 0;
    std::vector<const cw::Variable*> changedVariables;
    std::vector<Placement*> placed;
    std::vector<Placement*> moved;
    Placement* rootPlacement = nullptr;
    std::uint64_t pathStamp = 0;
    std::uint64_t placeStamp = 0;

    // What the last full read saw, for passes that follow noted changes only.
    bool following = false;
    View* readRoot = nullptr;
    std::uint64_t readStructure = 0;
    std::uint64_t readSequence = 0;
    std::unordered_map<const View*, std::size_t> memberIndex;
    std::unordered_map<const LayoutConstraint*, std::size_t> userIndex;
    std::vector<View*> framedMembers;
    std::optional<Size> rootSizeRead;
    std::vector<View*> arranged;
    // For views with content sizes: which dimensions they had.
    std::unordered_map<const View*, unsigned> contentShape;

    static void report(const cw::Constraint& broken, const cw::SolverError& error) {
        std::string line = "[Layout] Unable to satisfy constraints; breaking " + broken.name();
        if (!error.conflicts.empty()) {
            line += " (conflicts with ";
            for (std::size_t i = 0; i < error.conflicts.size(); ++i) {
                if (i) line += ", ";
                line += error.conflicts[i].name();
            }
            line += ")";
        }
        std::fprintf(stderr, "%s\n", line.c_str());
    }

    // A constraint whose constant alone changed moves in the solver where it stands when that
    // settles on the same layout as removing and adding it would (the only optimal one); the
    // solver says when it does not. While some constraint stays rejected, removing is what gives
    // it its next chance, so that way is kept.
    template <typename Describe>
    void require(Key key, const std::shared_ptr<const void>& keepAlive, const cw::Expression& expression,
                 cw::Relation relation, cw::Strength strength, Describe&& describe, bool mayMoveInPlace = true) {
        if (auto it = entries.find(key); it != entries.end()) {
            Entry& entry = it->second;
            if (sameTerms(entry.constraint, expression, relation, strength)) {
                if (entry.constraint.expression().constant() == expression.constant()) {
                    entry.seen = generation;
                    return;
                }
                if (mayMoveInPlace && !entry.rejected && rejectedCount == 0) {
                    cw::Constraint moved = [&] {
                        if constexpr (requires { describe.later(); })
                            return cw::Constraint(expression, relation, strength, describe.later());
                        else
                            return cw::Constraint(expression, relation, strength, describe());
                    }();
                    if (moveEntry(entry, std::move(moved))) return;
                }
            }
            if (entry.rejected) --rejectedCount;
            else (void)solver.removeConstraint(entry.constraint);
            removedThisPass = true;
            entries.erase(it);
        }
        pending.emplace_back(key, Entry{cw::Constraint(expression, relation, strength, describe()), keepAlive,
                                        generation, ++sequence, false});
    }

    // New constraints go in after the stale ones left, so a replacement never meets the constraint
    // it replaces.
    void addPending() {
        for (auto& [key, entry] : pending) {
            if (auto added = solver.addConstraint(entry.constraint); !added) {
                entry.rejected = true;
                ++rejectedCount;
                report(entry.constraint, added.error());
            }
            entries.emplace(key, std::move(entry));
        }
        pending.clear();
    }

    // `item`'s name and `what` name the constraint, when it is made.
    void requireEqual(Key key, const cw::Expression& lhs, const cw::Expression& rhs, const LayoutItem& item,
                      const char* what, cw::Strength strength = cw::Strength::required()) {
        require(key, nullptr, lhs - rhs, cw::Relation::Equal, strength, [&] { return item.name() + what; });
    }

    void suggest(cw::Variable& variable, double value) {
        auto it = edits.find(variable.id());
        if (it == edits.end()) {
            (void)solver.addEditVariable(variable, cw::Strength(intrinsicEditPriority));
            (void)solver.suggestValue(variable, value);
            edits.emplace(variable.id(), EditEntry{variable, value, generation, ++sequence});
            return;
        }
        it->second.seen = generation;
        if (it->second.value != value) {
            it->second.value = value;
            (void)solver.suggestValue(variable, value);
        }
    }

    void sweep() {
        std::vector<std::pair<std::uint64_t, Key>> stale;
        for (const auto& [key, entry] : entries) {
            if (entry.seen != generation) stale.emplace_back(entry.sequence, key);
        }
        std::sort(stale.begin(), stale.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [sequenceNumber, key] : stale) {
            auto it = entries.find(key);
            if (it->second.rejected) --rejectedCount;
            else (void)solver.removeConstraint(it->second.constraint);
            entries.erase(it);
            removedThisPass = true;
        }
        std::vector<std::pair<std::uint64_t, std::uint64_t>> staleEdits;
        for (const auto& [id, edit] : edits) {
            if (edit.seen != generation) staleEdits.emplace_back(edit.sequence, id);
        }
        std::sort(staleEdits.begin(), staleEdits.end());
        for (const auto& [sequenceNumber, id] : staleEdits) {
            (void)solver.removeEditVariable(edits.at(id).variable);
            edits.erase(id);
        }
    }

    // A constraint that lost once may fit after others went away.
    void retryRejected() {
        std::vector<std::pair<std::uint64_t, Entry*>> rejected;
        for (auto& [key, entry] : entries) {
            if (entry.rejected) rejected.emplace_back(entry.sequence, &entry);
        }
        std::sort(rejected.begin(), rejected.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [sequenceNumber, entry] : rejected) {
            if (solver.addConstraint(entry->constraint)) {
                entry->rejected = false;
                --rejectedCount;
            }
        }
    }

    // ---- gathering ------------------------------------------------------------------------------

    void markMember(View* view) {
        for (View* v = view; v; v = v->superview()) {
            ViewLayoutState& state = v->layoutState();
            if (state.memberStamp == generation) break;
            state.memberStamp = generation;
            if (v == root) break;
        }
    }

    bool inTree(const View* view) const { return view && view->layoutState().treeStamp == generation; }

    void markItem(const LayoutItem& item) {
        markMember(item.owningView());
        if (LayoutGuide* guide = item.guide(); guide && guide->memberStamp_ != generation) {
            guide->memberStamp_ = generation;
            guides.push_back(guide);
        }
    }

    void gather() {
        members.clear();
        guides.clear();
        userConstraints.clear();
        safeAreaUses.clear();

        arranged.clear();
        preorder(*root, [&](View& view) {
            ViewLayoutState& state = view.layoutState();
            state.treeStamp = generation;
            if (!state.arrangedBy) return;
            arranged.push_back(&view);
            if (view.isHidden() != state.arrangedAsHidden) state.arrangedBy->setNeedsUpdateConstraints();
        });
        preorder(*root, [&](View& view) {
            ViewLayoutState& state = view.layoutState();
            if (!state.needsUpdateConstraints) return;
            state.needsUpdateConstraints = false;
            view.updateConstraints();
        });
        preorder(*root, [&](View& view) {
            for (const auto& constraint : view.layoutState().constraints) {
                const LayoutItem& first = constraint->firstItem();
                const LayoutItem& second = constraint->secondItem();
                if (!first || !inTree(first.owningView())) continue;
                if (constraint->secondAttribute() != LayoutAttribute::NotAnAttribute &&
                    (!second || !inTree(second.owningView()))) {
                    continue;
                }
                userConstraints.push_back(constraint);
                markItem(contentSide(first, constraint->firstAttribute(), second));
                if (second) markItem(contentSide(second, constraint->secondAttribute(), first));
            }
        });
        if (fitting || !userConstraints.empty()) markMember(root);
        preorder(*root, [&](View& view) {
            if (view.layoutState().memberStamp == generation) members.push_back(&view);
        });
    }

    // ---- generated constraints ------------------------------------------------------------------

    // The view's size on one axis held to its content's size by hugging and compression
    // resistance. An optional priority weighs against the edit variable carrying the content size
    // (which is itself just short of required); a required one holds to the size as a number, so
    // that nothing can move it and a conflict is broken like any other required constraint.
    void addIntrinsicAxis(View& view, ViewLayoutState& state, LayoutAxis axis, double value) {
        const int index = axis == LayoutAxis::Horizontal ? 0 : 1;
        LayoutRectVariables& v = state.variables();
        const cw::Variable& size = index == 0 ? v.width : v.height;
        const cw::Strength hugging(state.hugging[index]), resistance(state.compressionResistance[index]);
        cw::Expression content(value);
        if (!hugging.isRequired() || !resistance.isRequired()) {
            cw::Variable& intrinsic = state.intrinsicVariable(axis);
            suggest(intrinsic, value);
            content = cw::Expression(intrinsic);
        }
        const char* dimension = index == 0 ? ".width" : ".height";
        require(Key{&view, index == 0 ? Slot::HugWidth : Slot::HugHeight}, nullptr,
                size - (hugging.isRequired() ? cw::Expression(value) : content), cw::Relation::LessThanOrEqual,
                hugging, [&] { return LayoutItem(view).name() + dimension + " hugs its content"; });
        require(Key{&view, index == 0 ? Slot::CompressWidth : Slot::CompressHeight}, nullptr,
                size - (resistance.isRequired() ? cw::Expression(value) : content), cw::Relation::GreaterThanOrEqual,
                resistance, [&] { return LayoutItem(view).name() + dimension + " resists compression"; });
    }

    void addIntrinsicConstraints(View& view, ViewLayoutState& state) {
        const Size size = view.intrinsicContentSize();
        if (size.width >= 0) addIntrinsicAxis(view, state, LayoutAxis::Horizontal, size.width);
        if (size.height >= 0) {
            double height = size.height;
            if (state.laidOutSize) {
                const Size forWidth = view.intrinsicContentSizeForWidth(view.bounds().size.width);
                if (forWidth.height >= 0) height = forWidth.height;
            }
            noteIntrinsicHeight(view, height);
            addIntrinsicAxis(view, state, LayoutAxis::Vertical, height);
        }
    }

    void noteIntrinsicHeight(View& view, double height) {
        const void* width = &view.layoutState().placement.variableIndex[2];
        const auto [found, added] = heightUseByWidth.try_emplace(width, intrinsicHeights.size());
        if (following && !added) {
            IntrinsicHeight& use = intrinsicHeights[found->second];
            use.used = height;
            use.width = std::numeric_limits<double>::quiet_NaN();
            unmeasuredHeights.push_back(found->second);
            return;
        }
        unmeasuredHeights.push_back(intrinsicHeights.size());
        intrinsicHeights.push_back({&view, height});
    }

    static unsigned shapeOf(const View& view) {
        const Size size = view.intrinsicContentSize();
        return (size.width >= 0 ? 1u : 0u) | (size.height >= 0 ? 2u : 0u);
    }

    void addRootConstraints(View& view, ViewLayoutState& state) {
        LayoutRectVariables& v = state.variables();
        const LayoutItem item(view);
        requireEqual(Key{&view, Slot::RootLeft}, v.left, 0.0, item, ".left (root)");
        requireEqual(Key{&view, Slot::RootTop}, v.top, 0.0, item, ".top (root)");
        if (fitting) {
            requireEqual(Key{&view, Slot::RootWidth}, v.width, fitTarget.width, item, ".width (fitting)",
                         cw::Strength(fitPriority[0]));
            requireEqual(Key{&view, Slot::RootHeight}, v.height, fitTarget.height, item, ".height (fitting)",
                         cw::Strength(fitPriority[1]));
            addIntrinsicConstraints(view, state);
        } else if (state.translatesAutoresizingMask) {
            const Size size = view.bounds().size;
            requireEqual(Key{&view, Slot::RootWidth}, v.width, size.width, item, ".width (frame)");
            requireEqual(Key{&view, Slot::RootHeight}, v.height, size.height, item, ".height (frame)");
            rootSizeRead = size;
            return;
        } else {
            addIntrinsicConstraints(view, state);
        }
        rootSizeRead.reset();
    }

    void addFrameConstraints(View& view, ViewLayoutState& state) {
        View& parent = *view.superview();
        ViewLayoutState& parentState = parent.layoutState();
        LayoutRectVariables& v = state.variables();
        LayoutRectVariables& p = parentState.variables();
        const Rect frame = untransformedFrame(view);
        const Size parentSize = parentState.laidOutSize.value_or(parent.bounds().size);
        const MaskAxes axes = maskAxes(state.autoresizingMask, frame, parentSize);
        const cw::Expression growX = p.width - parentSize.width;
        const cw::Expression growY = p.height - parentSize.height;
        const LayoutItem item(view);
        requireEqual(Key{&view, Slot::FrameLeft}, v.left, p.left + frame.origin.x + growX * axes.x.originShare,
                     item, ".left (frame)");
        requireEqual(Key{&view, Slot::FrameTop}, v.top, p.top + frame.origin.y + growY * axes.y.originShare,
                     item, ".top (frame)");
        requireEqual(Key{&view, Slot::FrameWidth}, v.width, frame.size.width + growX * axes.x.sizeShare,
                     item, ".width (frame)");
        requireEqual(Key{&view, Slot::FrameHeight}, v.height, frame.size.height + growY * axes.y.sizeShare,
                     item, ".height (frame)");
    }

    void addGuideConstraints(LayoutGuide& guide) {
        View* owner = guide.owningView();
        if (!owner || !inTree(owner)) return;
        LayoutRectVariables& g = guide.variables();
        LayoutRectVariables& o = owner->layoutState().variables();
        const LayoutItem item(guide);
        EdgeInsets insets;
        switch (guide.kind()) {
        case LayoutGuide::Kind::Free: return;
        case LayoutGuide::Kind::ScrollContent:
            requireEqual(Key{&guide, Slot::GuideLeft}, g.left, o.left, item, ".left (content origin)");
            requireEqual(Key{&guide, Slot::GuideTop}, g.top, o.top, item, ".top (content origin)");
            return;
        case LayoutGuide::Kind::ScrollFrame: {
            const Point offset = owner->bounds().origin;
            requireEqual(Key{&guide, Slot::GuideLeft}, g.left, o.left + offset.x, item, ".left (visible frame)");
            requireEqual(Key{&guide, Slot::GuideTop}, g.top, o.top + offset.y, item, ".top (visible frame)");
            requireEqual(Key{&guide, Slot::GuideWidth}, g.width, o.width, item, ".width (visible frame)");
            requireEqual(Key{&guide, Slot::GuideHeight}, g.height, o.height, item, ".height (visible frame)");
            return;
        }
        case LayoutGuide::Kind::SafeArea: insets = owner->safeAreaInsets(); break;
        case LayoutGuide::Kind::LayoutMargins: {
            const EdgeInsets margins = owner->layoutMargins();
            insets = owner->safeAreaInsets();
            insets = {insets.top + margins.top, insets.left + margins.left, insets.bottom + margins.bottom,
                      insets.right + margins.right};
            break;
        }
        }
        safeAreaUses.push_back({owner, owner->safeAreaInsets()});
        requireEqual(Key{&guide, Slot::GuideLeft}, g.left, o.left + insets.left, item, ".left (insets)");
        requireEqual(Key{&guide, Slot::GuideTop}, g.top, o.top + insets.top, item, ".top (insets)");
        requireEqual(Key{&guide, Slot::GuideWidth}, g.width, o.width - (insets.left + insets.right),
                     item, ".width (insets)");
        requireEqual(Key{&guide, Slot::GuideHeight}, g.height, o.height - (insets.top + insets.bottom),
                     item, ".height (insets)");
    }

    void addUserConstraint(const std::shared_ptr<LayoutConstraint>& constraint) {
        bool mayMoveInPlace = true;
        if (following) {
            if (const auto moved = moveInPlace(constraint)) {
                if (*moved) return;
                mayMoveInPlace = false; // the solver said no: it goes out and in again
            }
        }
        const LayoutItem& first = constraint->firstItem();
        const LayoutItem& second = constraint->secondItem();
        const cw::Expression lhs =
            contentSide(first, constraint->firstAttribute(), second).expression(constraint->firstAttribute());
        const cw::Expression rhs =
            second
                ? contentSide(second, constraint->secondAttribute(), first).expression(constraint->secondAttribute()) *
                          constraint->multiplier() +
                      cw::Expression(constraint->constant())
                : cw::Expression(constraint->constant());
        require(Key{constraint.get(), Slot::User}, constraint, lhs - rhs, toRelation(constraint->relation()),
                cw::Strength(constraint->priority()), UserName{constraint}, mayMoveInPlace);
    }

    // In a pass that follows noted changes, a user constraint's equation has the terms it had when
    // last read: its items and attributes never change, nor (while the tree is as read) the
    // variables they stand for. Its constant alone is worked out as building the equation would
    // (but for baselines, whose offsets come from content), and the constraint moved in the
    // solver where it stands, as require() would. Empty when that takes building the equation;
    // false when the solver could not move it.
    std::optional<bool> moveInPlace(const std::shared_ptr<LayoutConstraint>& constraint) {
        auto isBaseline = [](LayoutAttribute attribute) {
            return attribute == LayoutAttribute::FirstBaseline || attribute == LayoutAttribute::LastBaseline;
        };
        if (isBaseline(constraint->firstAttribute()) || isBaseline(constraint->secondAttribute())) return {};
        const auto it = entries.find(Key{constraint.get(), Slot::User});
        if (it == entries.end() || it->second.rejected || rejectedCount != 0) return {};
        Entry& entry = it->second;
        const cw::Strength strength(constraint->priority());
        if (!(entry.constraint.strength() == strength) ||
            entry.constraint.relation() != toRelation(constraint->relation())) {
            return {};
        }
        // `first - (second * multiplier + constant)`, the attributes' expressions having no constant.
        const double constant = 0.0 - (constraint->secondItem()
                                           ? 0.0 * constraint->multiplier() + constraint->constant()
                                           : constraint->constant());
        const cw::Expression& held = entry.constraint.expression();
        if (held.constant() == constant) {
            entry.seen = generation;
            return true;
        }
        cw::Constraint moved(cw::Expression(held.terms(), constant), entry.constraint.relation(), strength,
                             UserName{constraint}.later());
        return moveEntry(entry, std::move(moved));
    }

    // The entry's constraint moved in the solver to `moved` (its constant alone differs); false
    // when the solver could not, and the entry is as it was.
    bool moveEntry(Entry& entry, cw::Constraint moved) {
        if (!solver.replaceConstant(entry.constraint, moved)) return false;
        entry.constraint = std::move(moved);
        entry.seen = generation;
        entry.sequence = ++sequence;
        return true;
    }

    // A user constraint is named by its description. A constant moved in place (an animation's
    // every frame) names it when the name is first read, from the constraint it keeps, rather
    // than formatting numbers that diagnostics seldom show.
    struct UserName {
        const std::shared_ptr<LayoutConstraint>& constraint;
        std::string operator()() const { return constraint->description(); }
        std::function<std::string()> later() const {
            return [kept = constraint] { return kept->description(); };
        }
    };

    // ---- solving --------------------------------------------------------------------------------

    void addMemberConstraints(View& view) {
        ViewLayoutState& state = view.layoutState();
        if (&view == root) {
            addRootConstraints(view, state);
        } else if (state.translatesAutoresizingMask) {
            addFrameConstraints(view, state);
        } else {
            addIntrinsicConstraints(view, state);
        }
    }

    void solve() {
        removedThisPass = false;
        following = canFollowChanges();
        if (following) {
            followChanges();
        } else {
            readEverything();
        }
        incremental = following && !fitting && ownWrite == variableWrites;
        changedVariables.clear();
        moved.clear();
        placeStamp = ++pathCounter;
        rootPlacement = &root->layoutState().placement;
        if (members.empty()) return;
        solveWidthsAndHeights();
    }

    void updateVariables() {
        if (incremental) {
            const std::size_t from = changedVariables.size();
            solver.updateVariables(changedVariables);
            takeMovedValues(from);
        } else {
            solver.updateVariables();
        }
        ownWrite = ++variableWrites;
    }

    // The whole tree read again: every constraint, content size, frame and guide.
    void readEverything() {
        generation = ++stampCounter;
        readRoot = root;
        readStructure = structureCounter;
        readSequence = changeCounter;
        intrinsicHeights.clear();
        heightUseByWidth.clear();
        unmeasuredHeights.clear();
        gather();
        if (members.empty()) {
            sweep();
            return;
        }
        for (View* view : members) addMemberConstraints(*view);
        for (LayoutGuide* guide : guides) addGuideConstraints(*guide);
        for (const auto& constraint : userConstraints) addUserConstraint(constraint);
        sweep();
        if (removedThisPass) retryRejected();
        addPending();

        memberIndex.clear();
        framedMembers.clear();
        contentShape.clear();
        for (std::size_t i = 0; i < members.size(); ++i) {
            View* view = members[i];
            memberIndex.emplace(view, i);
            if (view != root && view->layoutState().translatesAutoresizingMask) framedMembers.push_back(view);
            else contentShape.emplace(view, shapeOf(*view));
        }
        userIndex.clear();
        for (std::size_t i = 0; i < userConstraints.size(); ++i) userIndex.emplace(userConstraints[i].get(), i);
    }

    // Only constants, priorities and content sizes changed since the last pass (as noted): those
    // are read again, with the few inputs nobody announces (the root's size, frame-based views,
    // guides' insets and offsets). The solver sees the same changes in the same order as it would
    // from a full read, so the frames are the same.
    bool canFollowChanges() const {
        if (fitting || root != readRoot || structureCounter != readStructure || readSequence < droppedUpTo ||
            members.empty()) {
            return false;
        }
        for (const View* view : arranged)
            if (view->isHidden() != view->layoutState().arrangedAsHidden) return false;
        for (auto it = notedChanges.rbegin(); it != notedChanges.rend() && it->sequence > readSequence; ++it) {
            if (!it->isView) continue;
            const auto shape = contentShape.find(static_cast<const View*>(it->object));
            if (shape != contentShape.end() && shape->second != shapeOf(*shape->first)) return false;
        }
        return true;
    }

    void followChanges() {
        std::vector<std::size_t> memberOrder;
        std::vector<std::size_t> userOrder;
        for (auto it = notedChanges.rbegin(); it != notedChanges.rend() && it->sequence > readSequence; ++it) {
            if (it->isView) {
                if (auto found = memberIndex.find(static_cast<const View*>(it->object)); found != memberIndex.end())
                    memberOrder.push_back(found->second);
            } else if (auto found = userIndex.find(static_cast<const LayoutConstraint*>(it->object));
                       found != userIndex.end()) {
                userOrder.push_back(found->second);
            }
        }
        readSequence = changeCounter;
        for (View* view : framedMembers) memberOrder.push_back(memberIndex.at(view));
        // A frame-based root's constraints read its size alone.
        const bool rootAsRead = rootSizeRead && *rootSizeRead == root->bounds().size;
        if (auto found = memberIndex.find(root); found != memberIndex.end() && !rootAsRead)
            memberOrder.push_back(found->second);
        for (auto* order : {&memberOrder, &userOrder}) {
            std::sort(order->begin(), order->end());
            order->erase(std::unique(order->begin(), order->end()), order->end());
        }
        safeAreaUses.clear();
        for (const std::size_t i : memberOrder) addMemberConstraints(*members[i]);
        for (LayoutGuide* guide : guides) addGuideConstraints(*guide);
        for (const std::size_t i : userOrder) addUserConstraint(userConstraints[i]);
        if (removedThisPass) retryRejected();
        addPending();
    }

    // Views whose height follows their width are measured for the solved width, and solved again
    // until their heights hold. An incremental pass that follows one which left every height
    // measured for its width measures only those noted since and those whose widths moved, in the
    // same order as a pass over them all would.
    void solveWidthsAndHeights() {
        const bool onlyMoved = incremental && heightsSettled;
        heightsSettled = false;
        heightsToMeasure.clear();
        if (onlyMoved) heightsToMeasure = unmeasuredHeights;
        unmeasuredHeights.clear();
        updateVariables();
        auto measure = [&](IntrinsicHeight& use) {
            ViewLayoutState& state = use.view->layoutState();
            const double width = state.variables().width.value();
            if (width == use.width) return false; // its height for this width is known
            use.width = width;
            const Size size = use.view->intrinsicContentSizeForWidth(width);
            if (size.height < 0 || std::abs(size.height - use.used) < 1e-9) return false;
            use.used = size.height;
            addIntrinsicAxis(*use.view, state, LayoutAxis::Vertical, size.height);
            return true;
        };
        for (int round = 0; round < maxWidthRounds; ++round) {
            bool changed = false;
            if (onlyMoved) {
                std::sort(heightsToMeasure.begin(), heightsToMeasure.end());
                heightsToMeasure.erase(std::unique(heightsToMeasure.begin(), heightsToMeasure.end()),
                                       heightsToMeasure.end());
                heightsMeasuring.swap(heightsToMeasure);
                heightsToMeasure.clear();
                for (const std::size_t i : heightsMeasuring) changed |= measure(intrinsicHeights[i]);
            } else {
                for (auto& use : intrinsicHeights) changed |= measure(use);
            }
            if (!changed) {
                heightsSettled = true;
                break;
            }
            addPending();
            updateVariables();
        }
    }

    // An incremental pass takes the values of the variables it wrote since `from` into their
    // views' placements (a guide's or a content size's variables carry no context), and lists the
    // views whose values moved; a moved width puts its view's height use up for measuring.
    void takeMovedValues(std::size_t from) {
        // Held in locals: the stores into placements could otherwise be taken for stores into
        // these, and make the loop read them again each time.
        const std::uint64_t reading = generation, stamp = placeStamp;
        const Placement* const rootOwner = rootPlacement;
        const cw::Variable* const* const written = changedVariables.data();
        const std::size_t count = changedVariables.size();
        std::size_t listed = moved.size();
        moved.resize(listed + (count - from));
        Placement** const list = moved.data();
        for (std::size_t i = from; i < count; ++i) {
            const cw::Variable* variable = written[i];
            void* context = variable->context();
            if (!context) continue;
            int index = 0;
            Placement& owner = Placement::of(context, index);
            if (owner.targetStamp != reading && &owner != rootOwner) continue;
            owner.values[index] = variable->value();
            if (owner.checkStamp != stamp) {
                owner.checkStamp = stamp;
                owner.movedValues = 0;
                list[listed++] = &owner;
            }
            owner.movedValues |= 1u << index;
            if (index != 2) continue;
            if (auto found = heightUseByWidth.find(context); found != heightUseByWidth.end())
                heightsToMeasure.push_back(found->second);
        }
        moved.resize(listed);
    }

    // The frame the values give, in the superview's coordinates (before rounding).
    static Rect relativeFrame(const Placement& placement) {
        const double* v = placement.values;
        const double* parent = placement.parent->values;
        return Rect(v[0] - parent[0], v[1] - parent[1], v[2], v[3]);
    }

    // The view's frame from the solved one (rounded as `clean` does); true when it differs from
    // the last one.
    bool setTarget(Placement& placement, const Rect& solved) {
        const bool known = placement.targetStamp == generation;
        // A component that did not move rounds as it did (the last target is the last solved frame
        // rounded).
        auto rounded = [known](double now, double before, double target) {
            return known && now == before ? target : clean(now);
        };
        const Rect& before = placement.solved;
        const Rect& last = placement.target;
        const Rect target(rounded(solved.origin.x, before.origin.x, last.origin.x),
                          rounded(solved.origin.y, before.origin.y, last.origin.y),
                          rounded(solved.size.width, before.size.width, last.size.width),
                          rounded(solved.size.height, before.size.height, last.size.height));
        placement.solved = solved;
        const bool changed = !known || target != placement.target;
        placement.target = target;
        placement.targetStamp = generation;
        return changed;
    }

    // A view an incremental pass found moved (kept out of line: the check before it is the loop's
    // common case, and is smaller without it).
    [[gnu::noinline]] void placeAnew(Placement& placement) {
        if (!setTarget(placement, relativeFrame(placement))) return;
        placement.placedStamp = placeStamp;
        placed.push_back(&placement);
    }

    // The frames solved for the members (all of them, or those whose variables or whose
    // superview's left or top moved); the views placed anew are listed in `placed`. A full
    // collection reads every member's variables and notes who holds whom; an incremental one
    // takes the values of the variables that moved alone, and reads frames from the values kept.
    void collectTargets() {
        placed.clear();
        if (!incremental) {
            // Members come superviews first.
            for (View* view : members) {
                ViewLayoutState& state = view->layoutState();
                Placement& placement = state.placement;
                const LayoutRectVariables& v = state.variables();
                placement.values[0] = v.left.value();
                placement.values[1] = v.top.value();
                placement.values[2] = v.width.value();
                placement.values[3] = v.height.value();
                placement.view = view;
                placement.firstChild = nullptr;
                if (view == root) continue;
                Placement& parent = view->superview()->layoutState().placement;
                placement.parent = &parent;
                placement.nextSibling = parent.firstChild;
                parent.firstChild = &placement;
                setTarget(placement, relativeFrame(placement));
            }
        } else {
            // The views whose values moved are listed (see takeMovedValues). Most of them keep
            // their frames (they moved with their superviews).
            const std::uint64_t reading = generation, stamp = placeStamp;
            const Placement* const rootOwner = rootPlacement;
            auto place = [&](Placement& placement) {
                if (placement.targetStamp != reading || relativeFrame(placement) != placement.solved)
                    placeAnew(placement);
            };
            // A frame is relative to the superview's left and top: those moving move the subviews'
            // frames, the superview's size does not. A subview whose own values moved is placed
            // on its own account.
            constexpr unsigned originMoved = 0b11;
            for (Placement* placement : moved) {
                if (placement != rootOwner) place(*placement);
                if (!(placement->movedValues & originMoved)) continue;
                for (Placement* child = placement->firstChild; child; child = child->nextSibling)
                    if (child->checkStamp != stamp) place(*child);
            }
        }
        for (LayoutGuide* guide : guides) {
            if (View* owner = guide->owningView()) guide->solvedFrame_ = solvedFrame(*guide, *owner);
        }
    }

    Rect solvedFrame(LayoutGuide& guide, View& owner) const {
        const LayoutRectVariables& g = guide.variables();
        const LayoutRectVariables& o = owner.layoutState().variables();
        return Rect(clean(g.left.value() - o.left.value()), clean(g.top.value() - o.top.value()),
                    clean(g.width.value()), clean(g.height.value()));
    }

    // ---- applying -------------------------------------------------------------------------------

    static void autoresize(View& view, Size oldParent, Size newParent) {
        const ViewLayoutState& state = view.layoutState();
        const Rect frame = untransformedFrame(view);
        const MaskAxes axes = maskAxes(state.autoresizingMask, frame, oldParent);
        const double dx = newParent.width - oldParent.width;
        const double dy = newParent.height - oldParent.height;
        placeView(view, Rect(clean(frame.origin.x + dx * axes.x.originShare),
                             clean(frame.origin.y + dy * axes.y.originShare),
                             clean(frame.size.width + dx * axes.x.sizeShare),
                             clean(frame.size.height + dy * axes.y.sizeShare)));
    }

    // An incremental pass visits the views on the way to those it placed anew and to those marked
    // as needing layout; the rest of the tree has nothing to do.
    void markPaths() {
        pathStamp = ++pathCounter;
        auto mark = [&](View* view) {
            for (View* v = view; v && v->layoutState().placement.pathStamp != pathStamp; v = v->superview()) {
                v->layoutState().placement.pathStamp = pathStamp;
                if (v == root) break;
            }
        };
        // A view placed anew is below the root: its superviews' placements lead up to the root's.
        for (Placement* placement : placed) {
            for (Placement* up = placement->parent; up->pathStamp != pathStamp; up = up->parent) {
                up->pathStamp = pathStamp;
                if (up == rootPlacement) break;
            }
        }
        for (ViewLayoutState* state : ViewLayoutState::marked()) {
            View* top = state->view;
            while (top && top->superview()) top = top->superview();
            if (top == root) mark(state->view);
        }
    }

    bool mustVisit(const View& view) const {
        const ViewLayoutState& state = view.layoutState();
        return state.placement.pathStamp == pathStamp || state.needsLayout || !state.laidOutSize ||
               *state.laidOutSize != view.bounds().size;
    }

    // Places the subviews (those given new frames, in an incremental pass), resizes frame-based
    // ones by their masks when the view changed size, runs layoutSubviews where asked for or
    // resized, then goes down: into every subview, or in an incremental pass into those that
    // mustVisit. The list of subviews is copied where layoutSubviews may change it.
    void apply(View& view, bool& framesMoved) {
        ViewLayoutState& state = view.layoutState();
        const Size size = view.bounds().size;
        const bool resized = !state.laidOutSize || *state.laidOutSize != size;
        const bool mayChange = !incremental || state.needsLayout || resized;
        std::vector<std::shared_ptr<View>> copied;
        if (mayChange) copied = view.subviews();
        const std::vector<std::shared_ptr<View>>& children = mayChange ? copied : view.subviews();
        for (const auto& child : children) {
            const ViewLayoutState& childState = child->layoutState();
            const Placement& placement = childState.placement;
            if (placement.targetStamp == generation) {
                if (!incremental || placement.placedStamp == placeStamp) placeView(*child, placement.target);
            } else if (resized && state.laidOutSize) {
                if (childState.translatesAutoresizingMask && any(childState.autoresizingMask)) {
                    autoresize(*child, *state.laidOutSize, size);
                }
            }
        }
        const bool laidOut = state.needsLayout || resized;
        if (laidOut) {
            state.clearNeedsLayout();
            const auto observer = state.layoutObserver;
            if (observer) observer(false);
            view.layoutSubviews();
            if (observer) observer(true);
        }
        state.laidOutSize = view.bounds().size;
        // A frame the constraints read that is not where it was put: the view's own layoutSubviews
        // moved it (an incremental pass looks where that could be).
        for (const auto& child : children) {
            const ViewLayoutState& childState = child->layoutState();
            const Placement& placement = childState.placement;
            if (incremental && !laidOut && placement.placedStamp != placeStamp) continue;
            if (placement.targetStamp == generation && childState.translatesAutoresizingMask &&
                !near(untransformedFrame(*child), placement.target)) {
                framesMoved = true;
            }
        }
        if (!incremental) {
            for (const auto& child : children)
                if (child->superview() == &view) apply(*child, framesMoved);
            return;
        }
        std::vector<std::shared_ptr<View>> visits;
        for (const auto& child : children)
            if (child->superview() == &view && mustVisit(*child)) visits.push_back(child);
        for (const auto& child : visits)
            if (child->superview() == &view) apply(*child, framesMoved);
    }

    bool safeAreaMoved() const {
        return std::any_of(safeAreaUses.begin(), safeAreaUses.end(),
                           [](const SafeAreaUse& use) { return use.owner->safeAreaInsets() != use.insets; });
    }
};

LayoutEngine::LayoutEngine() : impl_(std::make_unique<Impl>()) {}
LayoutEngine::~LayoutEngine() = default;

void LayoutEngine::noteChange() {
    ++changeCounter;
    ++structureCounter;
}

void LayoutEngine::noteConstraintChange(const LayoutConstraint& constraint) { note(&constraint, false); }

void LayoutEngine::noteIntrinsicSizeChange(const View& view) { note(&view, true); }

const cassowary::Solver& LayoutEngine::solver() const { return impl_->solver; }

std::vector<std::string> LayoutEngine::brokenConstraints(const View& view) {
    const View* root = &view;
    while (root->superview()) root = root->superview();
    const auto& engine = root->layoutState().engine;
    if (!engine) return {};
    std::vector<std::pair<std::uint64_t, std::string>> rejected;
    for (const auto& [key, entry] : engine->impl_->entries) {
        if (entry.rejected) rejected.emplace_back(entry.sequence, entry.constraint.name());
    }
    std::sort(rejected.begin(), rejected.end());
    std::vector<std::string> names;
    for (auto& [sequence, name] : rejected) names.push_back(std::move(name));
    return names;
}

void LayoutEngine::layout(View& root) {
    if (running_) return;
    running_ = true;
    Impl& s = *impl_;
    s.root = &root;
    s.fitting = false;
    for (int pass = 0; pass < maxPasses; ++pass) {
        s.solve();
        s.collectTargets();
        if (s.members.empty() == false && !root.layoutState().translatesAutoresizingMask) {
            const LayoutRectVariables& v = root.layoutState().variables();
            const Rect bounds = root.bounds();
            const Size solved{clean(v.width.value()), clean(v.height.value())};
            if (bounds.size != solved) root.setBounds(Rect(bounds.origin, solved));
        }
        const std::uint64_t before = changeCounter;
        bool framesMoved = false;
        if (s.incremental) s.markPaths();
        s.apply(root, framesMoved);
        if (changeCounter == before && !framesMoved && !s.safeAreaMoved()) break;
    }
    running_ = false;
}

core::Size LayoutEngine::fittingSize(View& root, core::Size target, float horizontalPriority, float verticalPriority) {
    running_ = true;
    Impl& s = *impl_;
    s.root = &root;
    s.fitting = true;
    s.fitTarget = target;
    s.fitPriority[0] = horizontalPriority;
    s.fitPriority[1] = verticalPriority;
    s.solve();
    const LayoutRectVariables& v = root.layoutState().variables();
    const core::Size size{clean(v.width.value()), clean(v.height.value())};
    running_ = false;
    return size;
}

} // namespace ui
