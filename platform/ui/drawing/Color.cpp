#include "platform/ui/drawing/Color.h"

#include <algorithm>

namespace ui {

namespace {

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

Color rgb255(int r, int g, int b, double a = 1.0) { return Color(r / 255.0, g / 255.0, b / 255.0, a); }

Color adaptive(int lr, int lg, int lb, int dr, int dg, int db) {
    return Color::dynamic(rgb255(lr, lg, lb), rgb255(dr, dg, db));
}

Color adaptiveAlpha(int lr, int lg, int lb, double la, int dr, int dg, int db, double da) {
    return Color::dynamic(rgb255(lr, lg, lb, la), rgb255(dr, dg, db, da));
}

} // namespace

Color::Color(double red, double green, double blue, double alpha)
    : light_{clamp01(red), clamp01(green), clamp01(blue), clamp01(alpha)}, dark_(light_) {}

Color Color::white(double white, double alpha) { return Color(white, white, white, alpha); }

Color Color::fromHex(std::uint32_t rgb, double alpha) {
    return rgb255(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>(rgb & 0xFF), alpha);
}

Color Color::dynamic(const Color& light, const Color& dark) { return Color(light.light_, dark.light_); }

bool Color::isDynamic() const { return !(light_ == dark_); }

Color Color::withAlphaComponent(double alpha) const {
    Color c = *this;
    c.light_.a = clamp01(alpha);
    c.dark_.a = clamp01(alpha);
    return c;
}

Color Color::resolved(UserInterfaceStyle style) const {
    const Rgba& v = style == UserInterfaceStyle::Dark ? dark_ : light_;
    return Color(v, v);
}

Color Color::interpolated(const Color& to, double t) const {
    const auto mix = [t](const Rgba& a, const Rgba& b) {
        return Rgba{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    };
    const auto clampAll = [](Rgba v) {
        return Rgba{clamp01(v.r), clamp01(v.g), clamp01(v.b), clamp01(v.a)};
    };
    return Color(clampAll(mix(light_, to.light_)), clampAll(mix(dark_, to.dark_)));
}

Color Color::clear() { return Color(0, 0, 0, 0); }
Color Color::black() { return Color(0, 0, 0); }
Color Color::white() { return Color(1, 1, 1); }
Color Color::darkGray() { return white(1.0 / 3.0); }
Color Color::lightGray() { return white(2.0 / 3.0); }
Color Color::gray() { return white(0.5); }
Color Color::redColor() { return Color(1, 0, 0); }
Color Color::greenColor() { return Color(0, 1, 0); }
Color Color::blueColor() { return Color(0, 0, 1); }
Color Color::cyan() { return Color(0, 1, 1); }
Color Color::yellow() { return Color(1, 1, 0); }
Color Color::magenta() { return Color(1, 0, 1); }
Color Color::orange() { return Color(1, 0.5, 0); }
Color Color::purple() { return Color(0.5, 0, 0.5); }
Color Color::brown() { return Color(0.6, 0.4, 0.2); }

// In the dark appearance each colour takes the shade its uses need: red is mostly a fill under
// white text (badges, swipe actions, live marks), so it is deep enough for that (4.5:1); blue is
// mostly text and tint (bar items, links, alert buttons), so it is light enough to read on the dark
// backgrounds, bars and alert cards, and in the light appearance deep enough to read (4.5:1) on the
// white bars, backgrounds and alert cards, and to carry white text.
Color Color::systemRed() { return adaptive(255, 59, 48, 217, 48, 37); }
Color Color::systemGreen() { return adaptive(52, 199, 89, 48, 209, 88); }
Color Color::systemBlue() { return adaptive(0, 102, 204, 64, 156, 255); }
Color Color::systemOrange() { return adaptive(255, 149, 0, 255, 159, 10); }
Color Color::systemYellow() { return adaptive(255, 204, 0, 255, 214, 10); }
Color Color::systemPink() { return adaptive(255, 45, 85, 255, 55, 95); }
Color Color::systemPurple() { return adaptive(175, 82, 222, 191, 90, 242); }
Color Color::systemTeal() { return adaptive(48, 176, 199, 64, 200, 224); }
Color Color::systemIndigo() { return adaptive(88, 86, 214, 94, 92, 230); }
Color Color::systemBrown() { return adaptive(162, 132, 94, 172, 142, 104); }
Color Color::systemMint() { return adaptive(0, 199, 190, 99, 230, 226); }
Color Color::systemCyan() { return adaptive(50, 173, 230, 100, 210, 255); }
Color Color::systemGray() { return adaptive(142, 142, 147, 142, 142, 147); }
Color Color::systemGray2() { return adaptive(174, 174, 178, 99, 99, 102); }
Color Color::systemGray3() { return adaptive(199, 199, 204, 72, 72, 74); }
Color Color::systemGray4() { return adaptive(209, 209, 214, 58, 58, 60); }
Color Color::systemGray5() { return adaptive(229, 229, 234, 44, 44, 46); }
Color Color::systemGray6() { return adaptive(242, 242, 247, 28, 28, 30); }

Color Color::label() { return adaptive(0, 0, 0, 255, 255, 255); }
// Secondary and tertiary text read at 4.5:1 on the plain, grouped and card backgrounds of their
// appearance; tertiary is a step fainter than secondary.
Color Color::secondaryLabel() { return adaptiveAlpha(60, 60, 67, 0.78, 235, 235, 245, 0.7); }
Color Color::tertiaryLabel() { return adaptiveAlpha(60, 60, 67, 0.72, 235, 235, 245, 0.56); }
Color Color::quaternaryLabel() { return adaptiveAlpha(60, 60, 67, 0.18, 235, 235, 245, 0.16); }
// Strong enough to read (3:1) on the plain and grouped backgrounds of either appearance.
Color Color::placeholderText() { return adaptiveAlpha(60, 60, 67, 0.6, 235, 235, 245, 0.55); }
Color Color::link() { return adaptive(0, 102, 204, 64, 156, 255); }
Color Color::separator() { return adaptiveAlpha(60, 60, 67, 0.29, 84, 84, 88, 0.6); }
Color Color::opaqueSeparator() { return adaptive(198, 198, 200, 56, 56, 58); }
Color Color::systemFill() { return adaptiveAlpha(120, 120, 128, 0.2, 120, 120, 128, 0.36); }
Color Color::secondarySystemFill() { return adaptiveAlpha(120, 120, 128, 0.16, 120, 120, 128, 0.32); }
Color Color::tertiarySystemFill() { return adaptiveAlpha(118, 118, 128, 0.12, 118, 118, 128, 0.24); }
Color Color::quaternarySystemFill() { return adaptiveAlpha(116, 116, 128, 0.08, 118, 118, 128, 0.18); }
Color Color::systemBackground() { return adaptive(255, 255, 255, 0, 0, 0); }
Color Color::secondarySystemBackground() { return adaptive(242, 242, 247, 28, 28, 30); }
Color Color::tertiarySystemBackground() { return adaptive(255, 255, 255, 44, 44, 46); }
Color Color::systemGroupedBackground() { return adaptive(242, 242, 247, 0, 0, 0); }
Color Color::secondarySystemGroupedBackground() { return adaptive(255, 255, 255, 28, 28, 30); }
Color Color::tertiarySystemGroupedBackground() { return adaptive(242, 242, 247, 44, 44, 46); }

} // namespace ui
