#pragma once

// Internal to the drawing code: picture bytes into one premultiplied ARGB32 surface, by Debian's
// maintained decoders (libpng, libjpeg-turbo, giflib, libwebp). Every decoder reads the picture's
// dimensions first and refuses it before allocating anything when it is over the limits below;
// accepted pictures are written straight into the surface they are drawn from, with no second
// copy of their pixels. Safe to call from any thread.

#include <cairo.h>

#include <cstdint>
#include <span>
#include <vector>

#include "platform/ui/drawing/PixelBuffer.h"

namespace ui::ImageDecoder {

// The largest surface Cairo can draw from, per side.
inline constexpr int maxSide = 32767;
// 4096 x 4096 pixels (64 MiB of surface): over four times a 3x phone screen and more than a
// twelve-megapixel camera photo, while a 35-byte file can no longer claim gigabytes.
inline constexpr long long maxPixels = 4096LL * 4096LL;

// The decoded picture (the caller owns the reference); null when the bytes are no PNG, JPEG,
// GIF (first frame) or WebP, are broken or end early, or describe a picture over the limits
// (refusals for size print one console line).
cairo_surface_t* decode(std::span<const std::uint8_t> bytes);

// Baseline JPEG of straight RGBA pixels; transparent parts come out black. `quality` 1...100.
std::vector<std::uint8_t> encodeJpeg(const PixelBuffer& pixels, int quality);

// For the format decoders: whether a picture of this size may be decoded (a console line naming
// `format` when not), and a cleared surface of that size (null when refused).
bool accepts(long long width, long long height, const char* format);
cairo_surface_t* makeSurface(long long width, long long height, const char* format);
// Surface data finished by a decoder: marks it changed; destroys it and gives null unless `ok`.
cairo_surface_t* finish(cairo_surface_t* surface, bool ok);
// Straight B, G, R, A bytes (cairo's pixel order on this machine) to premultiplied, in place.
void premultiply(cairo_surface_t* surface);

cairo_surface_t* decodePng(std::span<const std::uint8_t> bytes);
cairo_surface_t* decodeJpeg(std::span<const std::uint8_t> bytes);
cairo_surface_t* decodeGif(std::span<const std::uint8_t> bytes);
cairo_surface_t* decodeWebP(std::span<const std::uint8_t> bytes);

} // namespace ui::ImageDecoder
