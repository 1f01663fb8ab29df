#pragma once

#include <cstdlib>

#include "platform/ui/drawing/PixelBuffer.h"

namespace testsupport {

// How far apart two rendered pixels are: the channel differences summed (0 for equal pixels).
inline int distance(ui::PixelBuffer::Rgba a, ui::PixelBuffer::Rgba b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) + std::abs(a.a - b.a);
}

} // namespace testsupport
