/*
 * Keeps a tree of views and a parallel tree of layers in step, and turns property changes into
 * animations. Geometry and appearance live in the layer: a setter writes the new value there at
 * once, then hands the old and new values to animateChange, which adds an animation only while a
 * block is being recorded. Moves between superviews go through attachSubview and
 * removeFromSuperview, which call the will-hooks before the lists change and the did-hooks after,
 * and pass the window down the subtree. The recording stack and the animations switch are global
 * to all views, so a change made deep inside a callback joins the innermost block.
 */
#include "platform/ui/views/View.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/animation/BasicAnimation.h"
#include "platform/ui/views/Window.h"

namespace ui {

namespace {

// One animate() or transition() call: its timing, and the completion that runs once every
// animation it started has stopped.
struct AnimationBlock {
    double duration = 0;
    double delay = 0;
    // Bits of AnimationOptions; the curve is already turned into `timing`, so later code reads
    // just the Repeat, Autoreverse and AllowUserInteraction flags from here.
    unsigned options = 0;
    TimingFunction timing;
    View::Completion completion;
    // Animations added and not yet stopped. Reaching zero in animationStopped runs the completion;
    // still being zero after the changes makes runBlock schedule it by time.
    int pending = 0;
    // One animation stopped early is enough to report the whole block as unfinished.
    bool allFinished = true;
    // Set before the completion is called, so the completion runs once even if both the count and
    // the scheduled end call finish().
    bool completed = false;
    // The animations this block made, by layer and key path, so a second change of the same
    // property in one block retargets the first animation.
    std::vector<std::pair<const Layer*, std::string>> made;

    void finish(bool finished) {
        if (completed) return;
        completed = true;
        if (completion) completion(finished);
    }
};

// The blocks whose changes are being recorded, innermost last; a null entry turns recording off
// (performWithoutAnimation).
std::vector<std::shared_ptr<AnimationBlock>> recording;
// While false, animateChange adds nothing and properties jump to their values, but runBlock still
// delivers completions after the delay and duration.
bool animationsEnabled = true;

// AnimationOptions packs two choices into fields of their own beside the single-bit flags: the
// timing curve in bits 16-17 and the transition in bits 20-22. Each mask picks its field out of a
// set of options, to compare with that field's values (CurveEaseIn, TransitionCrossDissolve...).
constexpr unsigned curveOptionsMask = 3u << 16;
// Compare the masked field for equality, not bit by bit: TransitionCrossDissolve is 5, two bits of
// a three-bit field.
constexpr unsigned transitionOptionsMask = 7u << 20;

// CurveEaseOut | Repeat is 0x20008; the mask leaves 0x20000, which matches CurveEaseOut. With no
// curve given the field is 0, the value of CurveEaseInOut, and the default case takes it.
TimingFunction curveFor(unsigned options) {
    switch (options & curveOptionsMask) {
    case AnimationOptions::CurveEaseIn:
        return TimingFunction::easeIn();
    case AnimationOptions::CurveEaseOut:
        return TimingFunction::easeOut();
    case AnimationOptions::CurveLinear:
        return TimingFunction::linear();
    default:
        return TimingFunction::easeInEaseOut();
    }
}

// Called from an animation's didStop. With two animations, stops of true and then false take
// pending from 2 to 0 and finish the block with false.
void animationStopped(const std::shared_ptr<AnimationBlock>& block, bool finished) {
    block->allFinished = block->allFinished && finished;
    if (--block->pending == 0) block->finish(block->allFinished);
}

// Runs `changes` with `block` recording, then settles how its completion will come.
void runBlock(const std::shared_ptr<AnimationBlock>& block, const View::Changes& changes) {
    // Pushed around the call so that nested blocks work: an inner animate() records into its own
    // block, and the outer one is on top again after the pop.
    recording.push_back(block);
    if (changes) changes();
    recording.pop_back();
    if (block->pending > 0) return;
    // Nothing moved: the completion still comes when the animation would have ended.
    const double end = core::Clock::current().now() + std::max(0.0, block->delay) + std::max(0.0, block->duration);
    // The lambdas share ownership of the block, which otherwise would be gone once animate()
    // returns. A delay of 0.5 and a duration of 0.3 started at 10.0 bring the completion at 10.8,
    // through the main queue.
    core::RunLoop::main().schedule(end, [block] {
        core::DispatchQueue::main().async([block] { block->finish(true); });
    });
}

} // namespace

View::View() : View(Layer::make()) {}

// The frame goes straight to the layer, not through setFrame, so a view created inside an
// animation block appears in place instead of growing from an empty rectangle.
View::View(const Rect& frame) : View(Layer::make()) { layer_->setFrame(frame); }

// A null layer is replaced by a plain one, so layer_ can be dereferenced everywhere without a
// check.
View::View(std::shared_ptr<Layer> layer) : layer_(layer ? std::move(layer) : Layer::make()) {
    layer_->delegateView_ = this;
}

// Subviews can outlive this view when someone else holds them, so their plain pointers to the
// superview and window are cleared and their layers detached. The layer is shared too, hence its
// pointer back to this view is cleared last.
View::~View() {
    for (const auto& sub : subviews_) {
        sub->superview_ = nullptr;
        sub->layer_->removeFromSuperlayer();
        sub->setWindowRecursively(nullptr);
    }
    layer_->delegateView_ = nullptr;
}

// ---- Geometry ---------------------------------------------------------------------------------

Rect View::frame() const { return layer_->frame(); }

// Splits the frame into bounds size and centre: {10, 20, 100, 50} gives a size of 100 x 50 and a
// position of (60, 45). The bounds' origin is kept, so a scrolled view stays scrolled. One call
// can start two animations, "bounds" and "position".
void View::setFrame(const Rect& frame) {
    const Rect oldBounds = layer_->bounds();
    const Point oldCenter = layer_->position();
    // The frame sets size and centre; a transform then applies about that centre.
    const Rect target{frame.minX(), frame.minY(), frame.width(), frame.height()};
    layer_->setBounds({oldBounds.origin, target.size});
    layer_->setPosition({target.midX(), target.midY()});
    animateChange("bounds", oldBounds, layer_->bounds());
    animateChange("position", oldCenter, layer_->position());
    if (oldBounds.size != target.size) {
        if (contentMode_ == ContentMode::Redraw) setNeedsDisplay();
        setNeedsLayout();
    }
}

Rect View::bounds() const { return layer_->bounds(); }

void View::setBounds(const Rect& bounds) {
    const Rect old = layer_->bounds();
    layer_->setBounds(bounds);
    animateChange("bounds", old, bounds);
    // Layout and redraw depend on the size alone; moving just the origin, as scrolling does, asks
    // for neither.
    if (old.size != bounds.size) {
        if (contentMode_ == ContentMode::Redraw) setNeedsDisplay();
        setNeedsLayout();
    }
}

Point View::center() const { return layer_->position(); }

void View::setCenter(Point center) {
    const Point old = layer_->position();
    layer_->setPosition(center);
    animateChange("position", old, center);
}

AffineTransform View::transform() const { return layer_->transform(); }

void View::setTransform(const AffineTransform& transform) {
    const AffineTransform old = layer_->transform();
    layer_->setTransform(transform);
    animateChange("transform", old, transform);
}

Point View::convertPointTo(Point p, const View* view) const {
    return layer_->convertPointTo(p, view ? view->layer_.get() : nullptr);
}

Point View::convertPointFrom(Point p, const View* view) const {
    return layer_->convertPointFrom(p, view ? view->layer_.get() : nullptr);
}

Rect View::convertRectTo(const Rect& r, const View* view) const {
    return layer_->convertRectTo(r, view ? view->layer_.get() : nullptr);
}

Rect View::convertRectFrom(const Rect& r, const View* view) const {
    return layer_->convertRectFrom(r, view ? view->layer_.get() : nullptr);
}

// ---- Appearance -------------------------------------------------------------------------------

double View::alpha() const { return layer_->opacity(); }

void View::setAlpha(double alpha) {
    const double old = layer_->opacity();
    // The clamped value is read back as the animation's target: going from 1.0 to 1.5 stores 1.0,
    // and animateChange then sees no change.
    layer_->setOpacity(std::clamp(alpha, 0.0, 1.0));
    animateChange("opacity", old, layer_->opacity());
}

bool View::isHidden() const { return layer_->isHidden(); }

void View::setHidden(bool hidden) {
    // Returning early on an unchanged value spares the superview a needless layout pass. Hiding is
    // not animated.
    if (isHidden() == hidden) return;
    layer_->setHidden(hidden);
    // A container that arranges its subviews (a stack) skips hidden ones: it must lay out again.
    if (superview_) superview_->setNeedsLayout();
}

std::optional<Color> View::backgroundColor() const { return layer_->backgroundColor(); }

void View::setBackgroundColor(std::optional<Color> color) {
    // No colour counts as clear in the animation, so there are two colours to blend between; the
    // layer itself still stores the empty value.
    const Color old = layer_->backgroundColor().value_or(Color::clear());
    layer_->setBackgroundColor(color);
    animateChange("backgroundColor", old, color.value_or(Color::clear()));
}

Color View::tintColor() const {
    for (const View* v = this; v; v = v->superview_)
        if (v->tintColor_) return *v->tintColor_;
    return Color::systemBlue();
}

void View::setTintColor(std::optional<Color> color) {
    if (tintColor_ == color) return;
    // Compares the effective tint, not the stored one. Setting explicitly the colour that was
    // already inherited stores it but notifies nobody.
    const Color before = tintColor();
    tintColor_ = std::move(color);
    if (tintColor() != before) propagateTintChange();
}

void View::tintColorDidChange() {}

void View::propagateTintChange() {
    tintColorDidChange();
    setNeedsDisplay();
    // Iterates over a copy because tintColorDidChange may add or remove subviews. A subview with a
    // tint of its own stops the walk, as nothing below it inherits the changed colour.
    const auto subs = subviews_;
    for (const auto& sub : subs)
        if (!sub->tintColor_) sub->propagateTintChange();
}

bool View::clipsToBounds() const { return layer_->masksToBounds(); }

void View::setClipsToBounds(bool clips) { layer_->setMasksToBounds(clips); }

void View::setContentMode(ContentMode mode) {
    if (contentMode_ == mode) return;
    contentMode_ = mode;
    setNeedsDisplay();
}

void View::setOverrideUserInterfaceStyle(UserInterfaceStyle style) {
    if (overrideStyle_ == style) return;
    overrideStyle_ = style;
    layer_->setNeedsDisplay();
}

UserInterfaceStyle View::effectiveUserInterfaceStyle() const {
    for (const View* v = this; v; v = v->superview_) {
        if (v->overrideStyle_ != UserInterfaceStyle::Unspecified) return v->overrideStyle_;
        // The root's screen is used only when the root is its own window, which is also what makes
        // the cast to Window valid. A detached tree falls through to the main screen.
        if (!v->superview_ && v == v->window_) return static_cast<const Window*>(v)->screen().userInterfaceStyle;
    }
    return Screen::main().userInterfaceStyle;
}

// ---- Identity ---------------------------------------------------------------------------------

View* View::viewWithTag(int tag) {
    // Tags start at 0, so searching for 0 returns this view itself unless it was given another
    // tag.
    if (tag_ == tag) return this;
    for (const auto& sub : subviews_)
        if (View* found = sub->viewWithTag(tag)) return found;
    return nullptr;
}

// ---- Hierarchy --------------------------------------------------------------------------------

std::size_t View::indexOfSubview(const View* view) const {
    // Returns subviews_.size() when `view` is not a direct subview; callers must test for that
    // before using the result as an index.
    const auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == view; });
    return static_cast<std::size_t>(it - subviews_.begin());
}

bool View::isDescendant(const View* ancestor) const {
    for (const View* v = this; v; v = v->superview_)
        if (v == ancestor) return true;
    return false;
}

namespace {

// Runs before window_ changes, top down, and stops at a view already in `window`; moving between
// superviews of the same window therefore calls no window hooks. The copy lets a hook change the
// subview list.
void notifyWillMoveToWindow(View& view, Window* window) {
    if (view.window() == window) return;
    view.willMoveToWindow(window);
    const auto subs = view.subviews();
    for (const auto& sub : subs) notifyWillMoveToWindow(*sub, window);
}

} // namespace

void View::setWindowRecursively(Window* window) {
    // Skips the whole subtree when this view already has the window, relying on a subtree sharing
    // one window.
    if (window_ == window) return;
    window_ = window;
    // Animations do not outlive the window they were drawn in.
    if (!window) layer_->removeAllAnimations();
    // Called with window_ already updated for this view but not yet for its subviews, which follow
    // parent first.
    didMoveToWindow();
    const auto subs = subviews_;
    for (const auto& sub : subs) sub->setWindowRecursively(window);
}

void View::attachSubview(std::shared_ptr<View> view, std::size_t index) {
    // Refuses a null view, the view itself and any ancestor of this view, since attaching an
    // ancestor would close a loop in the tree.
    if (!view || isDescendant(view.get())) return;
    View* oldSuperview = view->superview_;
    Window* newWindow = window_;
    if (oldSuperview == this) {
        // A move within this view keeps hooks quiet, as only the order changes.
        const std::size_t from = indexOfSubview(view.get());
        subviews_.erase(subviews_.begin() + static_cast<std::ptrdiff_t>(from));
        // The index refers to the list after removal. Moving A to 2 in [A, B, C] leaves [B, C] and
        // gives [B, C, A]; an index of 3 is clamped to the same place.
        index = std::min(index, subviews_.size());
        subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
    } else {
        // Read while the view still inherits from its old place, to be compared below with the
        // tint it inherits from the new one.
        const Color oldTint = view->tintColor();
        view->willMoveToSuperview(this);
        notifyWillMoveToWindow(*view, newWindow);
        if (oldSuperview) {
            oldSuperview->willRemoveSubview(view.get());
            oldSuperview->subviews_.erase(oldSuperview->subviews_.begin() +
                                          static_cast<std::ptrdiff_t>(oldSuperview->indexOfSubview(view.get())));
        }
        index = std::min(index, subviews_.size());
        subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
        // Set before the window is passed down, so didMoveToWindow already sees the new superview.
        view->superview_ = this;
        view->setWindowRecursively(newWindow);
        view->didMoveToSuperview();
        didAddSubview(view.get());
        view->layoutDidChangeHierarchy(oldSuperview);
        if (view->tintColor() != oldTint && !view->tintColor_) view->propagateTintChange();
    }
    // The last subview's layer goes on top of every sublayer; another goes just below the layer
    // of the subview after it, so sublayers inserted behind the subviews stay behind.
    if (index + 1 == subviews_.size()) layer_->addSublayer(view->layer_);
    else layer_->insertSublayerBelow(view->layer_, subviews_[index + 1]->layer_.get());
    setNeedsLayout();
}

void View::addSubview(std::shared_ptr<View> view) { attachSubview(std::move(view), subviews_.size()); }

void View::insertSubview(std::shared_ptr<View> view, std::size_t index) { attachSubview(std::move(view), index); }

void View::insertSubviewAbove(std::shared_ptr<View> view, const View* sibling) {
    if (!view || view.get() == sibling) return;
    const bool here = view->superview_ == this;
    std::size_t at = indexOfSubview(sibling);
    // An unknown sibling puts the view in front of the others instead of dropping it.
    if (at == subviews_.size()) {
        attachSubview(std::move(view), subviews_.size());
        return;
    }
    // The index is counted as if the moved view were already out of the list.
    if (here && indexOfSubview(view.get()) < at) --at;
    attachSubview(std::move(view), at + 1);
}

void View::insertSubviewBelow(std::shared_ptr<View> view, const View* sibling) {
    if (!view || view.get() == sibling) return;
    const bool here = view->superview_ == this;
    std::size_t at = indexOfSubview(sibling);
    if (at == subviews_.size()) {
        attachSubview(std::move(view), subviews_.size());
        return;
    }
    // In [A, B, C], putting A below C takes `at` from 2 to 1, giving [B, A, C].
    if (here && indexOfSubview(view.get()) < at) --at;
    attachSubview(std::move(view), at);
}

void View::exchangeSubview(std::size_t index1, std::size_t index2) {
    if (index1 >= subviews_.size() || index2 >= subviews_.size() || index1 == index2) return;
    std::swap(subviews_[index1], subviews_[index2]);
    Layer* a = subviews_[index1]->layer_.get();
    Layer* b = subviews_[index2]->layer_.get();
    // Swaps the two layers in place, so other sublayers keep their positions. As this edits the
    // layer's list directly, didChange() has to be called by hand.
    auto& layers = layer_->sublayers_;
    const auto ia = std::find_if(layers.begin(), layers.end(), [&](const auto& l) { return l.get() == a; });
    const auto ib = std::find_if(layers.begin(), layers.end(), [&](const auto& l) { return l.get() == b; });
    if (ia != layers.end() && ib != layers.end()) std::iter_swap(ia, ib);
    layer_->didChange();
}

void View::bringSubviewToFront(const View* view) {
    const std::size_t i = indexOfSubview(view);
    if (i == subviews_.size()) return;
    // Passing the element makes a copy of the shared pointer, which keeps the view alive while
    // attachSubview erases it from the list.
    attachSubview(subviews_[i], subviews_.size());
    // In front of every sublayer, not only of the other subviews' layers.
    layer_->addSublayer(subviews_.back()->layer_);
}

void View::sendSubviewToBack(const View* view) {
    const std::size_t i = indexOfSubview(view);
    if (i == subviews_.size()) return;
    attachSubview(subviews_[i], 0);
}

void View::removeFromSuperview() {
    View* parent = superview_;
    if (!parent) return;
    // The superview may hold the last reference to this view.
    const std::shared_ptr<View> self = parent->subviews_[parent->indexOfSubview(this)];
    parent->willRemoveSubview(this);
    willMoveToSuperview(nullptr);
    notifyWillMoveToWindow(*this, nullptr);
    // The index is looked up again because the hooks above may have changed the list since the
    // first lookup.
    parent->subviews_.erase(parent->subviews_.begin() + static_cast<std::ptrdiff_t>(parent->indexOfSubview(this)));
    layer_->removeFromSuperlayer();
    superview_ = nullptr;
    // Comes after superview_ is cleared, so didMoveToWindow sees a detached view. Losing the
    // window also removes the layer's animations.
    setWindowRecursively(nullptr);
    didMoveToSuperview();
    layoutDidChangeHierarchy(parent);
    parent->setNeedsLayout();
}

void View::willMoveToSuperview(View*) {}
void View::didMoveToSuperview() {}
void View::willMoveToWindow(Window*) {}
void View::didMoveToWindow() {}
void View::didAddSubview(View*) {}
void View::willRemoveSubview(View*) {}

// ---- Interaction ------------------------------------------------------------------------------

bool View::pointInside(Point point, const Event*) const { return bounds().contains(point); }

bool View::isAnimatingWithoutInteraction() const {
    // A blocking animation counts from the moment it is added, its delay included, until it is
    // marked as ended.
    return std::any_of(layer_->animations_.begin(), layer_->animations_.end(),
                       [](const auto& a) { return a.blocksInteraction && !a.ended; });
}

View* View::hitTest(Point point, const Event* event) {
    if (isHidden() || !userInteractionEnabled_ || alpha() < 0.01) return nullptr;
    // As on the phone, a view animating without AllowUserInteraction takes no touches meanwhile.
    if (isAnimatingWithoutInteraction()) return nullptr;
    if (!pointInside(point, event)) return nullptr;
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        View& sub = **it;
        // The point is in this view's coordinates; inverting the sublayer's transform brings it
        // into the subview's own, so rotated or scaled subviews are hit where they are drawn.
        const Point local = sub.layer_->transformToSuperlayer().inverted().apply(point);
        if (View* hit = sub.hitTest(local, event)) return hit;
    }
    return this;
}

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer) {
    if (!recognizer) return;
    if (std::find(gestureRecognizers_.begin(), gestureRecognizers_.end(), recognizer) != gestureRecognizers_.end()) return;
    gestureRecognizers_.push_back(std::move(recognizer));
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer) {
    std::erase_if(gestureRecognizers_, [&](const auto& g) { return g.get() == recognizer; });
}

// ---- Drawing ----------------------------------------------------------------------------------

void View::draw(GraphicsContext&, const Rect&) {}

void View::setNeedsDisplay() { layer_->setNeedsDisplay(); }

// The rectangle is ignored and the whole layer is redrawn.
void View::setNeedsDisplayInRect(const Rect&) { layer_->setNeedsDisplay(); }

// ---- Animation --------------------------------------------------------------------------------

void View::animateChange(const char* keyPath, AnimatableValue from, AnimatableValue to) {
    // A null entry on top means performWithoutAnimation is running, and it silences the blocks
    // beneath it as well.
    if (recording.empty() || !recording.back() || !animationsEnabled) return;
    if (from == to) return;
    AnimationBlock& block = *recording.back();
    const std::shared_ptr<AnimationBlock> blockPtr = recording.back();
    // Setting alpha from 1 to 0.5 and then to 0.2 in one block keeps a single animation, from 1 to
    // 0.2. The layer pointer serves only as an identity here.
    const bool madeHere = std::any_of(block.made.begin(), block.made.end(), [&](const auto& m) {
        return m.first == layer_.get() && m.second == keyPath;
    });
    if (madeHere) {
        // A second change of the same property in one block moves the first animation's target.
        for (auto& active : layer_->animations_)
            if (active.key == keyPath && !active.ended)
                if (auto* basic = dynamic_cast<BasicAnimation*>(active.animation.get())) basic->toValue = to;
        return;
    }
    // A property already moving starts from where it is drawn, so nothing jumps.
    if (layer_->animation(keyPath))
        if (auto drawn = layer_->presentation()->valueForKeyPath(keyPath)) from = *drawn;

    BasicAnimation animation(keyPath);
    animation.fromValue = std::move(from);
    animation.toValue = std::move(to);
    animation.duration = block.duration;
    animation.beginTime = core::Clock::current().now() + block.delay;
    // The layer already holds the final value, so without filling backwards the view would show it
    // during the delay and then jump back to the start.
    if (block.delay > 0) animation.fillMode = FillMode::Backwards;
    animation.timingFunction = block.timing;
    if (block.options & AnimationOptions::Repeat) animation.repeatCount = Animation::repeatForever;
    animation.autoreverses = (block.options & AnimationOptions::Autoreverse) != 0;
    // The handler shares ownership of the block, keeping the completion alive until the last
    // animation stops.
    animation.didStop = [blockPtr](bool finished) { animationStopped(blockPtr, finished); };
    // Counted before the animation is handed over, so a stop reported during add() would already
    // find it in the count.
    ++block.pending;
    block.made.emplace_back(layer_.get(), keyPath);
    layer_->add(animation, keyPath);
    // Relies on add() leaving the new animation last in the layer's list.
    layer_->animations_.back().blocksInteraction = (block.options & AnimationOptions::AllowUserInteraction) == 0;
}

void View::animate(double duration, double delay, unsigned options, const Changes& changes, Completion completion) {
    auto block = std::make_shared<AnimationBlock>();
    block->duration = std::max(0.0, duration);
    block->delay = std::max(0.0, delay);
    block->options = options;
    block->timing = curveFor(options);
    block->completion = std::move(completion);
    runBlock(block, changes);
}

void View::animate(double duration, const Changes& changes, Completion completion) {
    animate(duration, 0, AnimationOptions::None, changes, std::move(completion));
}

void View::animateWithSpring(double duration, double delay, double dampingRatio, double velocity, unsigned options,
                             const Changes& changes, Completion completion) {
    auto block = std::make_shared<AnimationBlock>();
    block->duration = std::max(0.0, duration);
    block->delay = std::max(0.0, delay);
    block->options = options;
    // The spring takes the place of the curve, so curve bits in `options` have no effect here.
    block->timing = TimingFunction::spring(dampingRatio, velocity, block->duration);
    block->completion = std::move(completion);
    runBlock(block, changes);
}

void View::performWithoutAnimation(const Changes& changes) {
    // The null entry hides an enclosing block for the length of `changes`; popping it lets that
    // block record again.
    recording.push_back(nullptr);
    if (changes) changes();
    recording.pop_back();
}

bool View::areAnimationsEnabled() { return animationsEnabled; }

void View::setAnimationsEnabled(bool enabled) { animationsEnabled = enabled; }

void View::transition(View& view, double duration, unsigned options, const Changes& changes, Completion completion) {
    auto block = std::make_shared<AnimationBlock>();
    block->duration = std::max(0.0, duration);
    block->options = options;
    block->timing = curveFor(options);
    block->completion = std::move(completion);
    const bool dissolves = (options & transitionOptionsMask) == AnimationOptions::TransitionCrossDissolve &&
                           block->duration > 0 && animationsEnabled;
    // The old look is drawn before the changes; it fades out over the new one.
    std::shared_ptr<Image> before;
    if (dissolves) {
        // The renderer supplies the function that draws a layer into an image. Its absence is a
        // set-up error, so the program stops with a message, but only when a dissolve is really
        // needed.
        const Layer::SnapshotMaker maker = Layer::snapshotMaker();
        if (!maker) {
            std::fputs("ui: a cross-dissolve needs the renderer: call LayerRenderer::install() at start-up\n", stderr);
            std::abort();
        }
        before = maker(*view.layer_);
    }
    // The changes themselves jump; what moves is the blend from the old look to the new.
    performWithoutAnimation(changes);
    if (dissolves) {
        BasicAnimation fade("transitionProgress");
        fade.fromValue = 0.0;
        fade.toValue = 1.0;
        fade.duration = block->duration;
        fade.timingFunction = block->timing;
        // A later transition of the same layer brings its own snapshot; only this one's is let go.
        fade.didStop = [block, layer = std::weak_ptr<Layer>(view.layer_),
                        mine = std::weak_ptr<Image>(before)](bool finished) {
            if (auto alive = layer.lock(); alive && alive->transitionSnapshot() == mine.lock())
                alive->setTransitionSnapshot(nullptr);
            animationStopped(block, finished);
        };
        ++block->pending;
        // If add() stops an earlier fade under the same key, that fade's handler finds this
        // snapshot instead of its own and leaves it in place.
        view.layer_->setTransitionSnapshot(before);
        view.layer_->add(fade, "transition");
    }
    // There are no changes left to record. With a fade pending this returns at once and the fade's
    // stop brings the completion; otherwise the completion is scheduled after `duration`.
    runBlock(block, nullptr);
}

void View::removeAllAnimations() { layer_->removeAllAnimations(); }

} // namespace ui
