/*
 * Fills a missing start value once, in prepare, but looks up a missing end value on each apply, so
 * it follows what the layer passed in holds at that moment.
 */
#include "platform/ui/animation/BasicAnimation.h"

#include "platform/ui/layers/Layer.h"

namespace ui {

void BasicAnimation::prepare(const Layer& presentation) {
    if (!fromValue) fromValue = presentation.valueForKeyPath(keyPath);
}

void BasicAnimation::apply(Layer& layer, double progress) const {
    const std::optional<AnimatableValue> to = toValue ? toValue : layer.valueForKeyPath(keyPath);
    const std::optional<AnimatableValue> from = fromValue ? fromValue : to;
    if (!from || !to) return;
    layer.setValueForKeyPath(keyPath, interpolate(*from, *to, progress));
}

} // namespace ui
