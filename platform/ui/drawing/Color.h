#pragma once

#include <cstdint>

namespace ui {

// The appearance a view draws in. Unspecified inherits from the superview (or the window).
enum class UserInterfaceStyle { Unspecified, Light, Dark };

// An RGBA colour with components in 0...1. A system colour is dynamic: it holds a light and a dark
// value and answers the one of the style it is resolved for; a plain colour holds the same value
// for both.
class Color {
public:
    Color() = default; // clear
    Color(double red, double green, double blue, double alpha = 1.0);
    // Grey of `white` brightness.
    static Color white(double white, double alpha = 1.0);
    // 0xRRGGBB.
    static Color fromHex(std::uint32_t rgb, double alpha = 1.0);
    static Color dynamic(const Color& light, const Color& dark);

    // Components of the light value; resolve a dynamic colour first to read the dark one.
    double red() const { return light_.r; }
    double green() const { return light_.g; }
    double blue() const { return light_.b; }
    double alpha() const { return light_.a; }
    bool isDynamic() const;

    Color withAlphaComponent(double alpha) const;
    // The fixed colour drawn under `style` (Unspecified counts as Light).
    Color resolved(UserInterfaceStyle style) const;
    // Component-wise mix, t = 0 gives *this, t = 1 gives `to` (both styles mixed alike).
    Color interpolated(const Color& to, double t) const;

    bool operator==(const Color&) const = default;

    // Fixed colours. The pure primaries are redColor/greenColor/blueColor, since red() and friends
    // read components.
    static Color clear();
    static Color black();
    static Color white();
    static Color darkGray();
    static Color lightGray();
    static Color gray();
    static Color redColor();
    static Color greenColor();
    static Color blueColor();
    static Color cyan();
    static Color yellow();
    static Color magenta();
    static Color orange();
    static Color purple();
    static Color brown();

    // Adaptive system colours (light and dark values).
    static Color systemRed();
    static Color systemGreen();
    static Color systemBlue();
    static Color systemOrange();
    static Color systemYellow();
    static Color systemPink();
    static Color systemPurple();
    static Color systemTeal();
    static Color systemIndigo();
    static Color systemBrown();
    static Color systemMint();
    static Color systemCyan();
    static Color systemGray();
    static Color systemGray2();
    static Color systemGray3();
    static Color systemGray4();
    static Color systemGray5();
    static Color systemGray6();

    static Color label();
    static Color secondaryLabel();
    static Color tertiaryLabel();
    static Color quaternaryLabel();
    static Color placeholderText();
    static Color link();
    static Color separator();
    static Color opaqueSeparator();
    static Color systemFill();
    static Color secondarySystemFill();
    static Color tertiarySystemFill();
    static Color quaternarySystemFill();
    static Color systemBackground();
    static Color secondarySystemBackground();
    static Color tertiarySystemBackground();
    static Color systemGroupedBackground();
    static Color secondarySystemGroupedBackground();
    static Color tertiarySystemGroupedBackground();

private:
    struct Rgba {
        double r = 0, g = 0, b = 0, a = 0;
        bool operator==(const Rgba&) const = default;
    };
    Color(Rgba light, Rgba dark) : light_(light), dark_(dark) {}

    Rgba light_;
    Rgba dark_;
};

} // namespace ui
