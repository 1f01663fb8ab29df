#pragma once

#include <memory>
#include <optional>

#include "platform/ui/views/View.h"

namespace ui {

// The blur materials; the numbers are the platform's style values.
enum class BlurStyle : int {
    ExtraLight = 0,
    Light = 1,
    Dark = 2,
    Regular = 4,
    Prominent = 5,
    SystemUltraThinMaterial = 6,
    SystemThinMaterial = 7,
    SystemMaterial = 8,
    SystemThickMaterial = 9,
    SystemChromeMaterial = 10,
    SystemUltraThinMaterialLight = 11,
    SystemThinMaterialLight = 12,
    SystemMaterialLight = 13,
    SystemThickMaterialLight = 14,
    SystemChromeMaterialLight = 15,
    SystemUltraThinMaterialDark = 16,
    SystemThinMaterialDark = 17,
    SystemMaterialDark = 18,
    SystemThickMaterialDark = 19,
    SystemChromeMaterialDark = 20,
};

struct BlurEffect {
    BlurStyle style = BlurStyle::SystemMaterial;
    bool operator==(const BlurEffect&) const = default;

    // How the renderer draws the material: the blur radius (points) of what lies behind, and
    // the colour laid over it in `appearance` (the material's own, for the fixed light and dark ones).
    double blurRadius() const;
    Color tint(UserInterfaceStyle appearance) const;
};

// Blurs what lies behind it (the renderer does the blurring) and shows its content view above.
// Subviews go into contentView(); layers added to the effect view's own layer lie above the blur.
class VisualEffectView : public View {
public:
    explicit VisualEffectView(std::optional<BlurEffect> effect = std::nullopt);

    const std::optional<BlurEffect>& effect() const { return effect_; }
    void setEffect(std::optional<BlurEffect> effect);
    View& contentView() const { return *contentView_; }
    const std::shared_ptr<View>& contentViewPtr() const { return contentView_; }

    void layoutSubviews() override;

private:
    std::optional<BlurEffect> effect_;
    std::shared_ptr<View> contentView_;
};

} // namespace ui
