/*
 * Walks the layer tree once per call, hashing what each shown layer presents and working out the
 * root-space box its whole tree can draw in, then compares the hash with the entry kept from the
 * pass before. The walk gathers old and new boxes of what changed; the caller of the walk then
 * adds boxes of layers it no longer met, takes in touched blur areas and limits the number of
 * rectangles. Entries live from call to call, stamped with a pass number, while the blur list is
 * rebuilt each time. The walk also clears redraw requests, so the rectangles of a call have to be
 * drawn: the next call will not report those requests again.
 */
#include "platform/render/DamageTracker.h"

#include "platform/ui/images/Image.h"
#include "platform/ui/layers/EmitterLayer.h"
#include "platform/ui/layers/GradientLayer.h"
#include "platform/ui/layers/Layer.h"
#include "platform/ui/layers/ShapeLayer.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/VisualEffectView.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace ui {

namespace {

// An order-dependent 64-bit hash of the values fed to it. Two equal results are taken to mean that
// nothing changed, so whatever alters a layer's drawing has to be fed in.
class Digest {
public:
    // 0.0 and -0.0 are equal but differ in their bits; both go in as 0.0, so a sign flip on zero
    // causes no redraw.
    Digest& operator<<(double v) { return mix(std::bit_cast<std::uint64_t>(v == 0 ? 0.0 : v)); }
    Digest& operator<<(bool v) { return mix(v ? 1 : 2); }
    Digest& operator<<(std::uint64_t v) { return mix(v); }
    Digest& operator<<(const void* p) { return mix(reinterpret_cast<std::uintptr_t>(p)); }
    Digest& operator<<(const Point& p) { return *this << p.x << p.y; }
    Digest& operator<<(const Size& s) { return *this << s.width << s.height; }
    Digest& operator<<(const Rect& r) { return *this << r.origin << r.size; }
    Digest& operator<<(const Color& c) { return *this << c.red() << c.green() << c.blue() << c.alpha() << c.isDynamic(); }
    // The flag goes first, so a missing colour and a present one feed different sequences.
    Digest& operator<<(const std::optional<Color>& c) { return c ? (*this << true << *c) : (*this << false); }
    Digest& operator<<(const AffineTransform& t) { return *this << t.a << t.b << t.c << t.d << t.tx << t.ty; }
    Digest& operator<<(const BezierPath& path) {
        *this << static_cast<std::uint64_t>(path.elements().size());
        for (const auto& e : path.elements())
            *this << static_cast<std::uint64_t>(e.kind) << e.points[0] << e.points[1] << e.points[2];
        return *this;
    }
    std::size_t value() const { return static_cast<std::size_t>(h_); }

private:
    Digest& mix(std::uint64_t v) {
        h_ ^= v + 0x9e3779b97f4a7c15ULL + (h_ << 6) + (h_ >> 2);
        return *this;
    }
    std::uint64_t h_ = 0xcbf29ce484222325ULL;
};

// Animated values come from the presented copy `p`, while the mask, the style and the view are
// asked of the model. Images and masks count by address: another image object is a change even
// with equal pixels. Sublayers are left out because visit gives each its own entry.
std::size_t digestOf(const Layer& model, const Layer& p) {
    Digest d;
    d << p.bounds() << p.position() << p.anchorPoint() << p.transform() << p.zPosition() << p.opacity()
      << p.backgroundColor() << p.cornerRadius() << static_cast<std::uint64_t>(p.maskedCorners()) << p.masksToBounds()
      << p.borderWidth() << p.borderColor() << p.shadowColor() << p.shadowOpacity() << p.shadowOffset()
      << p.shadowRadius() << static_cast<const void*>(p.contents().get())
      << static_cast<std::uint64_t>(p.contentsGravity()) << static_cast<const void*>(model.mask().get())
      << p.transitionProgress() << static_cast<std::uint64_t>(model.effectiveUserInterfaceStyle());
    if (p.shadowPath()) d << *p.shadowPath();
    // A template image is painted in the view's tint, so the tint matters to the digest just in
    // that case.
    if (const View* view = model.delegateView(); view && p.contents() && p.contents()->isTemplate()) d << view->tintColor();
    if (auto* g = dynamic_cast<const GradientLayer*>(&p)) {
        for (const auto& c : g->colors()) d << c;
        for (double l : g->locations()) d << l;
        d << g->startPoint() << g->endPoint() << static_cast<std::uint64_t>(g->type());
    }
    if (auto* s = dynamic_cast<const ShapeLayer*>(&p)) {
        if (s->path()) d << *s->path();
        d << s->fillColor() << s->strokeColor() << s->lineWidth() << s->strokeStart() << s->strokeEnd()
          << s->lineDashPhase() << static_cast<std::uint64_t>(s->fillRule()) << static_cast<std::uint64_t>(s->lineCap())
          << static_cast<std::uint64_t>(s->lineJoin());
        for (double v : s->lineDashPattern()) d << v;
    }
    return d.value();
}

// Where the layer's own drawing can reach, in its bounds' coordinates.
Rect reachOf(const Layer& model, const Layer& p) {
    Rect reach = p.bounds();
    if (auto* emitter = dynamic_cast<const EmitterLayer*>(&model)) {
        for (const Particle& particle : emitter->liveParticles()) {
            const Size size = particle.contents ? particle.contents->size() : Size{};
            // Half the diagonal of a square is about 0.71 of its side, so 0.75 of the longer side
            // covers the picture at any rotation. A 20 × 10 picture at scale 2 gives 40 * 0.75 + 1
            // = 31, against a true half diagonal of about 22.4.
            const double half = std::max(size.width, size.height) * std::abs(particle.scale) * 0.75 + 1;
            reach = reach.unionWith(Rect(particle.position.x - half, particle.position.y - half, 2 * half, 2 * half));
        }
    }
    if (auto* s = dynamic_cast<const ShapeLayer*>(&p); s && s->path() && !s->path()->isEmpty()) {
        // A straight stroke reaches half its width past the path; the wider margin leaves room for
        // caps and joins. A width of 3 gives 7 on each side.
        const double w = s->strokeColor() ? s->lineWidth() * 2 + 1 : 1;
        reach = reach.unionWith(s->path()->bounds().insetBy(-w, -w));
    }
    return reach;
}

// A mask lies outside the tree, but what it lets through is part of its layer's look: its whole
// tree is folded into that layer's digest. `forced` turns true when some layer of it asked to be
// drawn again or moves by itself.
void digestMask(Layer& mask, Digest& d, bool& forced) {
    // Recursion covers the mask's own mask and sublayers, none of which get entries here. Hidden
    // state is mixed in by hand since digestOf leaves it out, and the redraw flag is read before
    // it is cleared.
    const std::shared_ptr<const Layer> presented = mask.presentation();
    forced = forced || mask.needsDisplay() || mask.changesOverTime();
    mask.clearNeedsDisplay();
    d << static_cast<std::uint64_t>(digestOf(mask, *presented)) << presented->isHidden()
      << static_cast<std::uint64_t>(mask.sublayers().size());
    if (mask.mask()) digestMask(*mask.mask(), d, forced);
    for (const auto& sub : mask.sublayers()) digestMask(*sub, d, forced);
}

} // namespace

std::vector<Rect> DamageTracker::collect(Layer& root) {
    ++pass_;
    blurs_.clear();
    std::vector<Rect> damage;
    // visit applies the root's own transform first; passing its inverse as the parent cancels it,
    // so boxes come out in the root's own coordinates.
    const Rect whole = visit(root, root.transformToSuperlayer().inverted(), damage, true);
    // An entry without this pass's stamp belongs to a layer that was removed, hidden or under a
    // hidden one. Its old box needs redrawing and the entry goes, so the layer counts as new if it
    // returns. The key is not dereferenced, as the layer may be gone.
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.pass != pass_) {
            damage.push_back(it->second.box);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    // The walk has already filled the entries, so the next call has something to compare with.
    if (!primed_) {
        primed_ = true;
        return {root.bounds().unionWith(whole)};
    }
    std::vector<Rect> result;
    for (const Rect& r : damage)
        if (!r.isEmpty()) result.push_back(r);
    // Taking in one blur's area can reach the next one's.
    std::vector<bool> taken(blurs_.size(), false);
    // Repeats until a round adds nothing: damage may touch blur 1, whose area touches blur 0,
    // which is then taken in the following round. Each blur is taken at most once, so the loop
    // ends.
    for (bool grew = true; grew;) {
        grew = false;
        for (std::size_t i = 0; i < blurs_.size(); ++i) {
            const auto touches = [&](const Rect& r) { return r.intersects(blurs_[i]); };
            if (taken[i] || std::none_of(result.begin(), result.end(), touches)) continue;
            taken[i] = true;
            result.push_back(blurs_[i]);
            grew = true;
        }
    }
    if (result.size() > maxRects) {
        Rect all = result.front();
        for (const Rect& r : result) all = all.unionWith(r);
        result = {all};
    }
    return result;
}

void DamageTracker::reset() {
    entries_.clear();
    primed_ = false;
}

// Returns the root-space box of the layer and its tree, empty when it is not shown. A layer's
// digest ignores its ancestors; when a parent moves, the children are covered because the parent's
// old and new boxes include them.
Rect DamageTracker::visit(Layer& layer, const AffineTransform& parentToRoot, std::vector<Rect>& damage, bool isRoot) {
    const std::shared_ptr<const Layer> presented = layer.presentation();
    const Layer& p = *presented;
    // Both are read before the flag is cleared below, which happens for hidden layers too.
    bool forced = layer.needsDisplay() || layer.changesOverTime();
    layer.clearNeedsDisplay();
    // Returning before the children are visited leaves the whole tree unstamped, and collect then
    // reports the places it used to fill.
    if (!isRoot && (p.isHidden() || p.opacity() <= 0.001)) return {};
    std::size_t digest = digestOf(layer, p);
    if (layer.mask()) {
        Digest d;
        d << static_cast<std::uint64_t>(digest);
        digestMask(*layer.mask(), d, forced);
        digest = d.value();
    }

    const AffineTransform toRoot = p.transformToSuperlayer().concatenating(parentToRoot);
    auto* effectView = dynamic_cast<const VisualEffectView*>(layer.delegateView());
    if (effectView && effectView->effect()) {
        const double reach = effectView->effect()->blurRadius() + 2;
        blurs_.push_back(toRoot.apply(p.bounds()).insetBy(-reach, -reach));
    }
    Rect own = reachOf(layer, p);
    if (p.shadowOpacity() > 0) {
        // Follows the renderer's shadow margin of twice the radius plus one: a radius of 4 reaches
        // 9 points past the shape.
        const double spread = std::abs(p.shadowRadius()) * 2 + 1;
        const Rect shadow = (p.shadowPath() ? p.shadowPath()->bounds() : p.bounds())
                                .offsetBy(p.shadowOffset().width, p.shadowOffset().height)
                                .insetBy(-spread, -spread);
        own = own.unionWith(shadow);
    }
    Rect box = toRoot.apply(own).insetBy(-1, -1);
    const Rect clip = toRoot.apply(p.bounds()).insetBy(-1, -1);
    for (const auto& sub : layer.sublayers()) {
        Rect child = visit(*sub, toRoot, damage, false);
        // Children of a clipping layer can change nothing outside its bounds, so their boxes are
        // cut before joining the parent's.
        if (p.masksToBounds()) child = child.intersection(clip);
        box = box.unionWith(child);
    }

    // Looked up after the recursion, since entries added for children could rehash the map and
    // invalidate an iterator taken earlier.
    auto [it, inserted] = entries_.try_emplace(&layer);
    Entry& entry = it->second;
    if (inserted) {
        damage.push_back(box);
    } else if (forced || entry.digest != digest) {
        damage.push_back(entry.box);
        damage.push_back(box);
    }
    entry.digest = digest;
    entry.box = box;
    entry.pass = pass_;
    return box;
}

} // namespace ui
