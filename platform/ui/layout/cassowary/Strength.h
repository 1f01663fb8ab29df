#pragma once

namespace ui::cassowary {

// How hard the solver tries to satisfy a constraint, on the 1...1000 priority scale that views use:
// 1000 is required (never broken), anything below is optional and weighed against the others.
class Strength {
public:
    static constexpr float requiredPriority = 1000;

    constexpr Strength() = default;
    constexpr explicit Strength(float priority) : priority_(priority) {}

    static constexpr Strength required() { return Strength(1000); }
    static constexpr Strength strong() { return Strength(750); }
    static constexpr Strength medium() { return Strength(500); }
    static constexpr Strength weak() { return Strength(250); }

    constexpr float priority() const { return priority_; }
    constexpr bool isRequired() const { return priority_ >= requiredPriority; }
    // The objective weight of an optional constraint's error. Up to 999 it grows by a factor of
    // ten every 111 priority points, so a higher priority wins over any plausible number of lower
    // ones (750 against 250 is a factor of ~30000) while the weights stay within what doubles
    // pivot cleanly; priorities between 999 and 1000 climb steeply above every view priority.
    double weight() const;

    constexpr bool operator==(const Strength&) const = default;

private:
    float priority_ = 1000;
};

} // namespace ui::cassowary
