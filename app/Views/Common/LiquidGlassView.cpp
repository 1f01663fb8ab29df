/*
 * Builds a glass surface from stacked layers: a blur view at the bottom, a tint gradient on it
 * and, on systems from 16, a noise image on top. The style picks the tint and its opacity once, in
 * the constructor. Constraints size the blur view, while layoutSubviews sizes the two bare layers.
 * The noise bytes come from one generator shared by all instances, so the order in which views are
 * created decides which grain each gets.
 */
#include "Views/Common/LiquidGlassView.h"

#include <optional>
#include <random>
#include <vector>

#include "Constants/AppColors.h"
#include "platform/ui/drawing/PixelBuffer.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layers/GradientLayer.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/system/SystemVersion.h"
#include "platform/ui/views/VisualEffectView.h"

namespace {

bool hasModernMaterials() { return ui::SystemVersion::current().isAtLeast(16); }

// Empty until generateNoiseTexture or seedNoise fills it; both reach the same engine through this
// reference.
std::optional<std::mt19937>& noiseEngine() {
    static std::optional<std::mt19937> engine;
    return engine;
}

} // namespace

double LiquidGlassView::blurRadius(Style style) {
    switch (style) {
    case Style::subtle: return 8;
    case Style::prominent: break;
    case Style::intense: return 35;
    case Style::ultra: return 45;
    }
    return 20;
}

double LiquidGlassView::opacity(Style style) {
    switch (style) {
    case Style::subtle: return 0.6;
    case Style::prominent: break;
    case Style::intense: return 0.95;
    case Style::ultra: return 0.98;
    }
    // The prominent style breaks out of the switch to this value, as would a value outside the
    // enum, so every path returns.
    return 0.8;
}

const ui::Color& LiquidGlassView::tintColor(Style style) {
    switch (style) {
    case Style::subtle: return AppColors::deepSpaceBlack();
    case Style::prominent:
    case Style::ultra: break;
    case Style::intense: return AppColors::cardBackground();
    }
    return AppColors::darkSurface();
}

LiquidGlassView::LiquidGlassView(Style style)
    : blurEffectView(std::make_shared<ui::VisualEffectView>()),
      gradientLayer(ui::GradientLayer::make()),
      noiseLayer(ui::Layer::make()),
      glassStyle(style) {
    setupUI();
}

LiquidGlassView::~LiquidGlassView() = default;

void LiquidGlassView::setupUI() {
    const bool modern = hasModernMaterials();
    setBackgroundColor(ui::Color::clear());

    blurEffectView->setEffect(
        ui::BlurEffect{modern ? ui::BlurStyle::SystemUltraThinMaterialDark : ui::BlurStyle::SystemChromeMaterialDark});
    blurEffectView->setTranslatesAutoresizingMaskIntoConstraints(false);
    blurEffectView->layer().setCornerRadius(cornerRadius);
    blurEffectView->setClipsToBounds(true);
    addSubview(blurEffectView);
    ui::LayoutConstraint::activate({
        blurEffectView->topAnchor().constraintEqualTo(topAnchor()),
        blurEffectView->leadingAnchor().constraintEqualTo(leadingAnchor()),
        blurEffectView->trailingAnchor().constraintEqualTo(trailingAnchor()),
        blurEffectView->bottomAnchor().constraintEqualTo(bottomAnchor()),
    });

    const ui::Color& tint = tintColor(glassStyle);
    const double alpha = opacity(glassStyle);
    // The tint fades downwards: prominent, with an opacity of 0.8, gives 0.8 at the top, 0.64 in
    // the middle and 0.48 at the bottom.
    gradientLayer->setColors(
        {tint.withAlphaComponent(alpha), tint.withAlphaComponent(alpha * 0.8), tint.withAlphaComponent(alpha * 0.6)});
    gradientLayer->setStartPoint({0.5, 0});
    gradientLayer->setEndPoint({0.5, 1});
    gradientLayer->setLocations({0, 0.5, 1});
    blurEffectView->layer().addSublayer(gradientLayer);

    // Without modern materials no texture is generated, so such a view takes no numbers from the
    // shared engine.
    if (modern) {
        noiseLayer->setContents(generateNoiseTexture());
        noiseLayer->setOpacity(0.03);
        noiseLayer->setMasksToBounds(true);
        noiseLayer->setCornerRadius(cornerRadius);
        blurEffectView->layer().addSublayer(noiseLayer);
    }

    layer().setShadowColor(AppColors::cyberCyan().withAlphaComponent(modern ? 0.25 : 0.2));
    layer().setShadowRadius(modern ? 25 : 20);
    layer().setShadowOpacity(modern ? 0.7 : 0.6);
    layer().setShadowOffset({0, modern ? 12.0 : 8.0});

    // The shadow falls outside the bounds and masking here would cut it off; the blur view clips
    // the rounded content instead.
    layer().setMasksToBounds(false);
    layer().setCornerRadius(cornerRadius);
}

std::shared_ptr<ui::Image> LiquidGlassView::generateNoiseTexture() {
    ui::PixelBuffer pixels(noiseTextureSize, noiseTextureSize);
    std::optional<std::mt19937>& engine = noiseEngine();
    // Seeds only an empty engine, so a seed given earlier through seedNoise stays in force.
    if (!engine) engine.emplace(std::random_device{}());
    // Each draw is 32 uniform bits: four independent uniform bytes.
    std::vector<std::uint8_t>& bytes = pixels.bytes();
    for (std::size_t index = 0; index < bytes.size(); index += 4) {
        const std::uint32_t draw = (*engine)();
        // The lowest byte goes first: a draw of 0x44332211 gives 0x11, 0x22, 0x33, 0x44. Shifting
        // keeps that order on every machine, and the second bound stops a last group of fewer than
        // four bytes from running past the end.
        for (std::size_t part = 0; part < 4 && index + part < bytes.size(); ++part)
            bytes[index + part] = static_cast<std::uint8_t>(draw >> (8 * part));
    }
    return ui::Image::fromPixels(pixels);
}

// Replaces an engine already in use, so the sequence starts over; textures made earlier keep their
// grain.
void LiquidGlassView::seedNoise(std::uint32_t seed) { noiseEngine().emplace(seed); }

void LiquidGlassView::layoutSubviews() {
    ui::View::layoutSubviews();
    // Constraints don't reach bare layers, so their frames are set at each layout. This view's
    // bounds serve because the blur view holding them is pinned to its four edges.
    gradientLayer->setFrame(bounds());
    noiseLayer->setFrame(bounds());
}

// The glass joins the host before the constraints are activated, as they need a common ancestor.
// It goes above subviews the host already has, so a backdrop is filled in before other content.
void LiquidGlassView::fill(ui::View& host, const std::shared_ptr<LiquidGlassView>& glass) {
    glass->setTranslatesAutoresizingMaskIntoConstraints(false);
    host.addSubview(glass);
    ui::LayoutConstraint::activate({
        glass->topAnchor().constraintEqualTo(host.topAnchor()),
        glass->leadingAnchor().constraintEqualTo(host.leadingAnchor()),
        glass->trailingAnchor().constraintEqualTo(host.trailingAnchor()),
        glass->bottomAnchor().constraintEqualTo(host.bottomAnchor()),
    });
}
