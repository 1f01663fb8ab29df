#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Models/Coding/Coding.h"

namespace PointsMall {

// A product of the points mall as its own list carries it. Every member but the picture is
// required: a list in which one product lacks one does not read at all.
struct PointsProduct {
    int64_t id = 0;
    std::string name;
    std::string description;
    // The price in points.
    int64_t points = 0;
    std::string type;
    std::optional<std::string> imageUrl;
};

Decoded<PointsProduct> readPointsProduct(JsonObjectReader& r);
void writePointsProduct(JsonObjectWriter& w, const PointsProduct& product);

} // namespace PointsMall
