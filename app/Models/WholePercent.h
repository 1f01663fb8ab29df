#pragma once

#include <cstdint>
#include <optional>
#include <string>

// A fraction as a whole percentage, the one way every figure of the program reads one: the
// percentage's whole part, cut toward zero as the fraction's decimal digits say it (0.876 gives 87,
// 0.999 gives 99, -0.5 gives -50). A product in double precision can fall just below the whole
// number it is (0.29 × 100 is 28.999…): one within a rounding of a whole number is that number, so
// 0.29 gives 29.
namespace WholePercent {

// None when the percentage is not finite or has no 64-bit whole form.
std::optional<int64_t> of(double fraction);

// In decimal digits, no grouping and no sign for 0; "--" when there is none.
std::string text(double fraction);

} // namespace WholePercent
