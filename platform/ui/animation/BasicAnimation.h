#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/animation/Animation.h"

namespace ui {

// From one value to another. A missing fromValue starts at the value drawn when the animation is
// added; a missing toValue ends at the model value.
class BasicAnimation : public PropertyAnimation {
public:
    BasicAnimation() = default;
    explicit BasicAnimation(std::string path) { keyPath = std::move(path); }
    std::shared_ptr<Animation> clone() const override { return std::make_shared<BasicAnimation>(*this); }

    std::optional<AnimatableValue> fromValue;
    std::optional<AnimatableValue> toValue;

    void apply(Layer& layer, double progress) const override;
    void prepare(const Layer& presentation) override;
};

} // namespace ui
