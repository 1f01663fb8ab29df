#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/views/View.h"

namespace ui {
class GradientLayer;
class Image;
class Layer;
class VisualEffectView;
} // namespace ui

// The frosted-glass surface of the dark theme: a rounded panel that blurs what lies behind it,
// tints it with a dark vertical gradient, grains it with a faint noise texture (on systems from
// 16.0) and glows blue around it. It draws no content of its own; creators put their views on it.
// The style is chosen at construction and never changes.
class LiquidGlassView : public ui::View {
public:
    enum class Style { subtle, prominent, intense, ultra };

    static double blurRadius(Style style);
    static double opacity(Style style);
    static const ui::Color& tintColor(Style style);
    using ui::View::tintColor;

    static constexpr double cornerRadius = 16;
    static constexpr int noiseTextureSize = 256;

    explicit LiquidGlassView(Style style = Style::prominent);
    ~LiquidGlassView() override;

    Style style() const { return glassStyle; }

    // Puts `glass` on `host`, pinned to its four edges: the backdrop of the glass controls.
    static void fill(ui::View& host, const std::shared_ptr<LiquidGlassView>& glass);

    // Every view draws its grain afresh from one generator, seeded from the system's random source
    // when first used. seedNoise starts the generator again from `seed`, so that the views made
    // after it grain alike from run to run (tests seed it before every case, so that a changed
    // picture means a changed screen). Main thread only, as the views are.
    static void seedNoise(std::uint32_t seed);

    void layoutSubviews() override;

private:
    void setupUI();
    static std::shared_ptr<ui::Image> generateNoiseTexture();

    std::shared_ptr<ui::VisualEffectView> blurEffectView;
    std::shared_ptr<ui::GradientLayer> gradientLayer;
    std::shared_ptr<ui::Layer> noiseLayer;
    Style glassStyle;
};
