/*
 * Blends two animation values of the same kind by a fraction. interpolate visits the kind held by
 * the first value and hands both to the matching mixed specialization, or to mixedList for
 * vectors; these work down to mix on single numbers or to the type's own interpolated.
 */
#include "platform/ui/animation/AnimatableValue.h"

namespace ui {

namespace {

// Does not clamp t, so a spring can overshoot: from 10 to 20 at t = 1.2 gives 22.
double mix(double a, double b, double t) { return a + (b - a) * t; }

// Declared without a body, so a new kind in the variant needs its own specialization before the
// program links.
template <class T>
T mixed(const T& a, const T& b, double t);

template <>
double mixed(const double& a, const double& b, double t) { return mix(a, b, t); }
template <>
Point mixed(const Point& a, const Point& b, double t) { return {mix(a.x, b.x, t), mix(a.y, b.y, t)}; }
template <>
Size mixed(const Size& a, const Size& b, double t) { return {mix(a.width, b.width, t), mix(a.height, b.height, t)}; }
template <>
Rect mixed(const Rect& a, const Rect& b, double t) { return {mixed(a.origin, b.origin, t), mixed(a.size, b.size, t)}; }
template <>
AffineTransform mixed(const AffineTransform& a, const AffineTransform& b, double t) { return a.interpolated(b, t); }
template <>
Color mixed(const Color& a, const Color& b, double t) { return a.interpolated(b, t); }

template <class T>
std::vector<T> mixedList(const std::vector<T>& a, const std::vector<T>& b, double t) {
    if (a.size() != b.size()) return t < 0.5 ? a : b;
    std::vector<T> out;
    out.reserve(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) out.push_back(mixed(a[i], b[i], t));
    return out;
}

} // namespace

AnimatableValue interpolate(const AnimatableValue& from, const AnimatableValue& to, double t) {
    if (from.index() != to.index()) return t < 0.5 ? from : to;
    return std::visit(
        [&](const auto& a) -> AnimatableValue {
            using T = std::decay_t<decltype(a)>;
            // The index check above guarantees that `to` holds a T; otherwise std::get would
            // throw.
            const T& b = std::get<T>(to);
            if constexpr (std::is_same_v<T, std::vector<Color>> || std::is_same_v<T, std::vector<double>>)
                return mixedList(a, b, t);
            else
                return mixed(a, b, t);
        },
        from);
}

} // namespace ui
