/*
 * Defines the palette as functions that return references to function-local statics, plus lookups
 * that choose an entry by badge name, membership level or online status. Entries made by the
 * macros own their colour, while the forwarding functions return another entry's object and so
 * follow any change to it. The end of the file derives new colours by value: a glow at fixed
 * alpha, and a lighter shade that goes from RGB to hue, saturation and brightness and back again.
 */
#include "Constants/AppColors.h"

#include <algorithm>
#include <cmath>

#include "Utils/ColorHelpers.h"
#include "platform/core/Text.h"

namespace AppColors {

// One function per palette entry, each holding its colour in a function-local static (made once,
// safely under concurrent first reads).
#define ORV_HEX_COLOR(name, hex)                                                                                       \
    const ui::Color& name() {                                                                                          \
        static const ui::Color color = colorWithHex(hex);                                                              \
        return color;                                                                                                  \
    }
// The alpha is applied before the colour is stored, so callers get the finished glow colour and
// need not set 0.6 themselves.
#define ORV_GLOW_COLOR(name, hex)                                                                                      \
    const ui::Color& name() {                                                                                          \
        static const ui::Color color = colorWithHex(hex).withAlphaComponent(0.6);                                      \
        return color;                                                                                                  \
    }

// Brand blue
// The brand blue is text and tint far more often than a fill, so it is the shade that reads on every
// dark surface and on its own 15 % tint (4.5:1); a fill under white text takes primaryDark.
ORV_HEX_COLOR(primary, "#60A0FF")
ORV_HEX_COLOR(primaryDark, "#0D5FD9")
ORV_HEX_COLOR(primaryLight, "#4D94FF")
ORV_HEX_COLOR(primaryContainer, "#E6F0FF")

// Accents
ORV_HEX_COLOR(accentOrange, "#FF7D00")
ORV_HEX_COLOR(accentGold, "#FFD700")
ORV_HEX_COLOR(accentGreen, "#00B42A")
ORV_HEX_COLOR(accentPurple, "#722ED1")
ORV_HEX_COLOR(accentPink, "#F5222D")

// Neon accents
ORV_HEX_COLOR(neonBlue, "#00F0FF")
ORV_HEX_COLOR(neonPurple, "#EA00FF")
ORV_HEX_COLOR(neonGreen, "#00FF88")
ORV_HEX_COLOR(neonRed, "#FF3B5C")
ORV_HEX_COLOR(neonOrange, "#FF9F0A")

// States
const ui::Color& success() { return accentGreen(); }
// Forwards to accentOrange, whereas accent below holds the same hex in an object of its own.
// Editing accentOrange therefore changes warning but not accent.
const ui::Color& warning() { return accentOrange(); }
// Equal to accentPink in value only; the two entries are separate and can be changed
// independently.
ORV_HEX_COLOR(error, "#F5222D")
ORV_HEX_COLOR(accent, "#FF7D00")
ORV_HEX_COLOR(danger, "#FF4D4F")
const ui::Color& info() { return primary(); }

// Badge levels
ORV_HEX_COLOR(authYellow, "#FFC107")
ORV_HEX_COLOR(authGold, "#FFD700")
ORV_HEX_COLOR(authPurple, "#9C27B0")
ORV_HEX_COLOR(authRed, "#F44336")
ORV_HEX_COLOR(authBlue, "#2196F3")

// Membership levels
ORV_HEX_COLOR(vipSilver, "#C0C0C0")
ORV_HEX_COLOR(vipGold, "#FFD700")
ORV_HEX_COLOR(vipDiamond, "#00BFFF")
ORV_HEX_COLOR(vipSupreme, "#9C27B0")

// Dark backgrounds and surfaces
ORV_HEX_COLOR(background, "#0A0E17")
ORV_HEX_COLOR(surface, "#151B28")
ORV_HEX_COLOR(surfaceVariant, "#1E2738")
ORV_HEX_COLOR(surfaceCard, "#1A2133")
ORV_HEX_COLOR(surfaceOverlay, "#252D3D")

// Light backgrounds and surfaces
ORV_HEX_COLOR(backgroundLight, "#F5F7FA")
ORV_HEX_COLOR(surfaceLight, "#FFFFFF")
ORV_HEX_COLOR(surfaceVariantLight, "#F0F2F5")

// Text on dark backgrounds
ORV_HEX_COLOR(textPrimary, "#FFFFFF")
ORV_HEX_COLOR(textSecondary, "#B0BEC5")
ORV_HEX_COLOR(textTertiary, "#78909C")
ORV_HEX_COLOR(textPlaceholder, "#546E7A")
ORV_HEX_COLOR(textDisabled, "#4A5568")

// Text on light backgrounds
ORV_HEX_COLOR(textPrimaryLight, "#1A1A1A")
ORV_HEX_COLOR(textSecondaryLight, "#666666")
ORV_HEX_COLOR(textTertiaryLight, "#999999")

// Lines
ORV_HEX_COLOR(divider, "#263249")
ORV_HEX_COLOR(border, "#2D3A52")
ORV_HEX_COLOR(dividerLight, "#E8E8E8")
ORV_HEX_COLOR(borderLight, "#D9D9D9")

// Dimming layer
ORV_HEX_COLOR(scrim, "#80000000")

// Gradient end points
ORV_HEX_COLOR(gradientPrimaryStart, "#1677FF")
ORV_HEX_COLOR(gradientPrimaryEnd, "#00F0FF")
ORV_HEX_COLOR(gradientGoldStart, "#FFD700")
ORV_HEX_COLOR(gradientGoldEnd, "#FFA500")
ORV_HEX_COLOR(gradientPurpleStart, "#722ED1")
ORV_HEX_COLOR(gradientPurpleEnd, "#EA00FF")

// Glows (alpha 0.6)
ORV_GLOW_COLOR(glowBlue, "#1677FF")
ORV_GLOW_COLOR(glowPurple, "#722ED1")
ORV_GLOW_COLOR(glowGreen, "#00B42A")

// Further names
const ui::Color& cyberCyan() { return primary(); }
const ui::Color& cyberCyanLight() { return primaryLight(); }
const ui::Color& cyberCyanDark() { return primaryDark(); }
// The light-appearance colour is the first argument and the dark one the second. Unlike its
// neighbours this entry owns an object, because it combines two others.
const ui::Color& navigationTint() {
    static const ui::Color color = ui::Color::dynamic(primaryDark(), cyberCyan());
    return color;
}
ORV_HEX_COLOR(neonPurpleLight, "#9C27B0")
ORV_HEX_COLOR(neonPurpleDark, "#722ED1")
ORV_HEX_COLOR(neonGreenLight, "#00FF88")
const ui::Color& neonGreenDark() { return accentGreen(); }
const ui::Color& deepSpaceBlack() { return background(); }
ORV_HEX_COLOR(deepSpaceBlue, "#0F172A")
const ui::Color& darkSurface() { return surface(); }
const ui::Color& cardBackground() { return surfaceCard(); }
ORV_HEX_COLOR(dangerDark, "#CC2952")
ORV_HEX_COLOR(warningDark, "#CC7700")
const ui::Color& orange() { return accentOrange(); }
const ui::Color& textAccent() { return primary(); }
const ui::Color& iconNormal() { return textSecondary(); }
const ui::Color& iconActive() { return primary(); }
const ui::Color& gradientStart() { return gradientPrimaryStart(); }
const ui::Color& gradientEnd() { return gradientPrimaryEnd(); }
const ui::Color& glowCyan() { return glowBlue(); }
#undef ORV_HEX_COLOR
#undef ORV_GLOW_COLOR

const ui::Color& primaryText() { return textPrimary(); }

const ui::Color& secondaryText() { return textSecondary(); }

namespace {

// Fallback for the lookups below. They return references, so the clear colour needs static
// storage; a temporary would be gone by the time the caller read it.
const ui::Color& clearColor() {
    static const ui::Color color = ui::Color::clear();
    return color;
}

} // namespace

// Lower-casing makes "Gold" and "GOLD" match, while " gold" with a space falls through to the
// clear colour. An unknown level thus draws nothing instead of failing.
const ui::Color& getAuthColor(std::string_view level) {
    const std::string name = core::Text::lowercased(level);
    if (name == "yellow") return authYellow();
    if (name == "gold") return authGold();
    if (name == "purple") return authPurple();
    if (name == "red") return authRed();
    if (name == "blue") return authBlue();
    return clearColor();
}

const ui::Color& getVipColor(int level) {
    switch (level) {
    case 1: return vipSilver();
    case 2: return vipGold();
    case 3: return vipDiamond();
    case 4: return vipSupreme();
    // Covers zero, negative numbers and levels above 4.
    default: return clearColor();
    }
}

// isLive is tested first, so a user flagged live but not online still gets the live colour.
const ui::Color& getStatusColor(bool isOnline, bool isLive) {
    if (isLive) return accentPink();
    return isOnline ? success() : textTertiary();
}

} // namespace AppColors

NeonGlow neonGlow(const ui::Color& color, double radius) { return NeonGlow{color.withAlphaComponent(0.8), radius}; }

namespace {

// Each component runs from 0 to 1 for colours whose channels do; hue is a fraction of the full
// circle, not degrees.
struct Hsb {
    double hue = 0, saturation = 0, brightness = 0;
};

// Brightness is the largest channel and saturation the spread relative to it. Hue comes from which
// channel is largest, plus an offset given by the other two. For (0, 0.5, 1) the chroma is 1 and
// blue is largest, so sixths = (0 - 0.5) / 1 + 4 = 3.5 and hue is about 0.583.
Hsb hsbOf(const ui::Color& color) {
    const double r = color.red(), g = color.green(), b = color.blue();
    const double maximum = std::max({r, g, b});
    const double minimum = std::min({r, g, b});
    const double chroma = maximum - minimum;
    Hsb hsb;
    hsb.brightness = maximum;
    // Black has a maximum of 0, and the test avoids dividing by it.
    hsb.saturation = maximum > 0 ? chroma / maximum : 0;
    // A grey has no chroma and no defined hue; hue stays 0, which also avoids a division by zero.
    if (chroma > 0) {
        double sixths;
        // Adding 6 before the remainder keeps the result in 0 to 6 when blue exceeds green: (1, 0,
        // 0.5) gives -0.5 + 6 = 5.5. The exact comparison is sound because maximum is a copy of
        // one of the channels.
        if (maximum == r) sixths = std::fmod((g - b) / chroma + 6.0, 6.0);
        else if (maximum == g) sixths = (b - r) / chroma + 2.0;
        else sixths = (r - g) / chroma + 4.0;
        hsb.hue = sixths / 6.0;
    }
    return hsb;
}

// Inverse of hsbOf. The integer part of the hue in sixths picks which channels take v, p, q and t,
// and the fraction places the middle channel between p and v. Hue 3.5 / 6 with full saturation and
// brightness gives sector 3, p = 0 and q = 0.5, hence (0, 0.5, 1) again.
ui::Color colorOf(const Hsb& hsb, double alpha) {
    // The remainder wraps a hue of 1 back to 0, since both mean red.
    const double sixths = std::fmod(hsb.hue, 1.0) * 6.0;
    const int sector = static_cast<int>(sixths) % 6;
    const double fraction = sixths - std::floor(sixths);
    const double v = hsb.brightness;
    // p is the smallest channel; q falls from v to p across a sector and t rises from p to v. With
    // zero saturation all of them equal v, so a grey stays grey in every sector.
    const double p = v * (1 - hsb.saturation);
    const double q = v * (1 - hsb.saturation * fraction);
    const double t = v * (1 - hsb.saturation * (1 - fraction));
    switch (sector) {
    case 0: return ui::Color(v, t, p, alpha);
    case 1: return ui::Color(q, v, p, alpha);
    case 2: return ui::Color(p, v, t, alpha);
    case 3: return ui::Color(p, q, v, alpha);
    case 4: return ui::Color(t, p, v, alpha);
    default: return ui::Color(v, p, q, alpha);
    }
}

} // namespace

// Alpha goes round the conversion, since Hsb does not carry it. For (0, 0.5, 1) saturation drops
// to 0.5 and brightness is capped at 1, which gives (0.5, 0.75, 1). Black stays black, because 0 ×
// 1.3 is still 0.
ui::Color lighterByHue(const ui::Color& color) {
    Hsb hsb = hsbOf(color);
    hsb.saturation *= 0.5;
    hsb.brightness = std::min(hsb.brightness * 1.3, 1.0);
    return colorOf(hsb, color.alpha());
}
