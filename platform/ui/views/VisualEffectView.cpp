/*
 * Turns a blur style into what a renderer needs, a radius and a veil colour, and hosts the content
 * shown above the blur. Both values are derived from the style's number through one thickness
 * index, so the tables and the enum order have to stay in step. The view itself only stores the
 * effect, asks for a redraw when it changes and keeps its content view as large as itself.
 */
#include "platform/ui/views/VisualEffectView.h"

namespace ui {

namespace {

// Material thickness from ultra-thin (0) to chrome (4), for the system materials.
int thickness(BlurStyle style) {
    const int v = static_cast<int>(style);
    // Each group of five styles runs from ultra-thin to chrome, so SystemThickMaterialDark (19)
    // gives 13 % 5 = 3.
    if (v >= 6) return (v - 6) % 5;
    // The older styles below 6 have no thickness of their own and count as the middle one.
    return 2;
}

// Which appearance a material is fixed to, if any.
std::optional<UserInterfaceStyle> fixedAppearance(BlurStyle style) {
    const int v = static_cast<int>(style);
    if (style == BlurStyle::ExtraLight || style == BlurStyle::Light || (v >= 11 && v <= 15))
        return UserInterfaceStyle::Light;
    if (style == BlurStyle::Dark || (v >= 16 && v <= 20)) return UserInterfaceStyle::Dark;
    return std::nullopt;
}

} // namespace

double BlurEffect::blurRadius() const {
    // Needs five entries, since the index runs from 0 to 4.
    static constexpr double radii[] = {10, 15, 20, 25, 30};
    return radii[thickness(style)];
}

Color BlurEffect::tint(UserInterfaceStyle appearance) const {
    const UserInterfaceStyle look = fixedAppearance(style).value_or(appearance);
    // Thicker materials lay a more opaque veil over the blur.
    static constexpr double lightAlpha[] = {0.35, 0.5, 0.65, 0.8, 0.75};
    static constexpr double darkAlpha[] = {0.4, 0.55, 0.7, 0.85, 0.8};
    const int t = thickness(style);
    // Comes first because ExtraLight is also fixed to light and would otherwise get the common
    // light veil.
    if (style == BlurStyle::ExtraLight) return Color::white(0.97, 0.8);
    if (look == UserInterfaceStyle::Dark) return Color(0.11, 0.11, 0.12, darkAlpha[t]);
    return Color(0.98, 0.98, 0.98, lightAlpha[t]);
}

VisualEffectView::VisualEffectView(std::optional<BlurEffect> effect)
    : effect_(effect), contentView_(std::make_shared<View>()) {
    addSubview(contentView_);
}

void VisualEffectView::setEffect(std::optional<BlurEffect> effect) {
    if (effect_ == effect) return;
    effect_ = effect;
    setNeedsDisplay();
}

void VisualEffectView::layoutSubviews() {
    View::layoutSubviews();
    contentView_->setFrame(bounds());
}

} // namespace ui
