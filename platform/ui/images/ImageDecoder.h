#pragma once

// Internal to the drawing code: picture bytes into one premultiplied ARGB32 surface, by Debian's
// maintained decoders (libpng, libjpeg-turbo, giflib, libwebp). Every decoder reads the picture's
// dimensions first and refuses it before allocating anything when it is over the limits below;
// accepted pictures are written straight into the surface they are drawn from, with no second
// copy of their pixels. Safe to call from any thread.

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ui::ImageDecoder {

// The largest surface Cairo can draw from, per side.
inline constexpr int maxSide = 32767;
// 4096 x 4096 pixels (64 MiB of surface): over four times a 3x phone screen and more than a
// twelve-megapixel camera photo, while a 35-byte file can no longer claim gigabytes.
inline constexpr long long maxPixels = 4096LL * 4096LL;

// The pixels a picture is shown on; 0 on a side leaves that side free, both 0 is the full size.
struct Fit {
    int width = 0;
    int height = 0;
};

// The decoded picture (the caller owns the reference); null when the bytes are no PNG, JPEG,
// GIF (first frame) or WebP, are broken or end early, describe a picture over the limits, or do
// not fit in the pixel budget (refusals for size print one console line). With a fit, a larger
// picture comes out at the smallest size that still covers it, keeping its proportions: JPEG by
// libjpeg's own scaling while it decodes, the others reduced once decoded; `reduction`, when
// given, receives the decoded size over the picture's own (1 when not reduced).
cairo_surface_t* decode(std::span<const std::uint8_t> bytes, Fit fit = {}, double* reduction = nullptr);

// Decoded pixels held at once, process-wide: every decoded picture and every scaled copy kept for
// drawing counts its surface's bytes until the surface is destroyed. A picture that would go over
// first makes the scaled copies go, then is refused.
inline constexpr std::size_t defaultPixelBudgetBytes = std::size_t{256} << 20;
void setPixelBudget(std::size_t bytes);
std::size_t pixelBudget();
std::size_t pixelBytesHeld();
// Charges `surface`'s bytes to the budget until it is destroyed; false, charging nothing, when
// they do not fit (after dropping the scaled copies, when `mayDropScaledCopies`).
bool charge(cairo_surface_t* surface, bool mayDropScaledCopies = true);
// A decoder's working memory while it decodes, charged the same way (dropping the scaled copies
// when they are in the way) and given back with releaseWorkingBytes once it is freed.
bool reserveWorkingBytes(std::size_t bytes);
void releaseWorkingBytes(std::size_t bytes);

// Baseline JPEG of a premultiplied ARGB32 surface, read from its own rows: the picture over black
// (transparent parts come out black). `quality` 1...100. Empty for a surface of no pixels or of
// another format.
std::vector<std::uint8_t> encodeJpeg(cairo_surface_t* surface, int quality);

// For the format decoders: whether a picture of this size may be decoded (a console line naming
// `format` when not), and a cleared surface of that size charged to the pixel budget (null when
// refused).
bool accepts(long long width, long long height, const char* format);
cairo_surface_t* makeSurface(long long width, long long height, const char* format);
// Surface data finished by a decoder: marks it changed; destroys it and gives null unless `ok`.
cairo_surface_t* finish(cairo_surface_t* surface, bool ok);
// Straight B, G, R, A bytes (cairo's pixel order on this machine) to premultiplied, in place.
void premultiply(cairo_surface_t* surface);

cairo_surface_t* decodePng(std::span<const std::uint8_t> bytes);
// Scaled by libjpeg (1/8 to 8/8) to the smallest size covering `fit`; `sourceWidth`, when given,
// receives the picture's own width. A progressive picture is held as coefficients of its whole
// size while it decodes (up to six bytes a pixel): they count in the budget until it is decoded,
// and it is refused before any decoding when they and the picture do not fit together.
cairo_surface_t* decodeJpeg(std::span<const std::uint8_t> bytes, Fit fit = {}, int* sourceWidth = nullptr);
cairo_surface_t* decodeGif(std::span<const std::uint8_t> bytes);
cairo_surface_t* decodeWebP(std::span<const std::uint8_t> bytes);

} // namespace ui::ImageDecoder
