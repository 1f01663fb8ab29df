#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/animation/AnimatableValue.h"
#include "platform/ui/animation/TimingFunction.h"

namespace ui {

class Layer;

// Whether an animation's values show before it begins (backwards) and after it ends (forwards).
enum class FillMode { Removed, Forwards, Backwards, Both };

// The common timing of layer animations. Times are seconds on core::Clock::current().
class Animation {
public:
    static constexpr double repeatForever = std::numeric_limits<double>::infinity();

    virtual ~Animation() = default;
    virtual std::shared_ptr<Animation> clone() const = 0;

    double duration = 0.25;
    // Absolute start time on the clock; 0 means "when added to a layer".
    double beginTime = 0;
    // How many times the cycle plays (fractions allowed, repeatForever for ever); 0 plays it once.
    double repeatCount = 0;
    bool autoreverses = false;
    TimingFunction timingFunction;
    FillMode fillMode = FillMode::Removed;
    bool isRemovedOnCompletion = true;
    // Runs on the main queue when the animation stops: finished at its end, unfinished when it
    // was removed or replaced first.
    std::function<void(bool finished)> didStop;

    // The whole time the animation plays, repeats and reverses included (infinite when it repeats for ever).
    double activeDuration() const;
    // The eased fraction at clock time `now`, or nothing when the animation shows nothing then.
    std::optional<double> progressAt(double now) const;
    // Writes the animated value for the eased fraction `progress` into `layer`.
    virtual void apply(Layer& layer, double progress) const = 0;
    // Fills in anything the animation takes from the layer when it is added.
    virtual void prepare(const Layer& presentation) { (void)presentation; }
};

// Animates one key path of a layer (see Layer::valueForKeyPath for the names).
class PropertyAnimation : public Animation {
public:
    std::string keyPath;
};

} // namespace ui
