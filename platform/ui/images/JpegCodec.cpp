// JPEG through libjpeg-turbo: decoded row by row straight into the surface, encoded from the surface's
// own rows.
#include "platform/ui/images/ImageDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <jerror.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/Log.h"

namespace ui::ImageDecoder {

namespace {

// A progressive file may hold any number of scans, each a pass over the whole picture; real
// encoders write about ten.
constexpr int maxScans = 500;
// Room for a progressive picture's coefficients: six bytes a pixel for the largest accepted
// colour picture. There is no backing store, so more fails instead of growing.
constexpr long maxWorkingBytes = 6 * maxPixels + (16L << 20);

// libjpeg reports errors through a callback that must not return; it jumps back to the setjmp
// in the step that called into the library. Only the library's own frames lie between.
struct JpegErrors {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
};

[[noreturn]] void jumpOut(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1); }

// Warnings about recoverable damage are not printed; a file that ends early is an error rather
// than a picture padded with grey.
void onMessage(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) jumpOut(info);
}

void checkScans(j_common_ptr info) {
    if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > maxScans)
        jumpOut(info);
}

JpegErrors& installErrors(JpegErrors& errors) {
    jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jumpOut;
    errors.manager.emit_message = onMessage;
    return errors;
}

// Everything the decoding step changes lives here, outside the frame that calls setjmp.
struct JpegDecoding {
    JpegErrors errors;
    jpeg_decompress_struct info{};
    jpeg_progress_mgr progress{};
    bool created = false;
    cairo_surface_t* surface = nullptr;
    std::vector<JSAMPLE> cmykRow;
    Fit fit;
    int sourceWidth = 0;
    // Working memory charged to the pixel budget, given back once the decoder is destroyed.
    std::size_t workingBytes = 0;
};

// What libjpeg holds of a picture of several scans (a progressive one) until its last scan has
// come: every block's coefficients, whatever the scaling of the output.
std::size_t coefficientBytes(const jpeg_decompress_struct& info) {
    std::size_t bytes = 0;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        const auto roundUp = [](std::size_t value, int multiple) {
            const auto m = static_cast<std::size_t>(std::max(multiple, 1));
            return (value + m - 1) / m * m;
        };
        bytes += roundUp(component.width_in_blocks, component.h_samp_factor) *
                 roundUp(component.height_in_blocks, component.v_samp_factor) * DCTSIZE2 * sizeof(JCOEF);
    }
    return bytes;
}

// The smallest of libjpeg's scalings (eighths) whose output still covers `fit`.
int eighthsCovering(unsigned width, unsigned height, Fit fit) {
    for (int eighths = 1; eighths < 8; ++eighths) {
        const auto scaled = [eighths](unsigned side) { return (static_cast<unsigned long>(side) * eighths + 7) / 8; };
        if ((fit.width <= 0 || scaled(width) >= static_cast<unsigned long>(fit.width)) &&
            (fit.height <= 0 || scaled(height) >= static_cast<unsigned long>(fit.height))) {
            return eighths;
        }
    }
    return 8;
}

// CMYK (Adobe files store it inverted) to opaque B, G, R, A.
void cmykToBgra(const JSAMPLE* cmyk, unsigned char* out, unsigned width, bool inverted) {
    for (unsigned x = 0; x < width; ++x, cmyk += 4, out += 4) {
        const unsigned k = inverted ? cmyk[3] : 255u - cmyk[3];
        for (int c = 0; c < 3; ++c) {
            const unsigned ink = inverted ? cmyk[c] : 255u - cmyk[c];
            out[2 - c] = static_cast<unsigned char>((ink * k + 127) / 255);
        }
        out[3] = 255;
    }
}

bool runDecoding(JpegDecoding& d, std::span<const std::uint8_t> bytes) {
    d.info.err = &installErrors(d.errors).manager;
    if (setjmp(d.errors.jump)) return false;
    jpeg_create_decompress(&d.info);
    d.created = true;
    d.info.mem->max_memory_to_use = maxWorkingBytes;
    d.progress.progress_monitor = checkScans;
    d.info.progress = &d.progress;
    jpeg_mem_src(&d.info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&d.info, TRUE);
    if (!accepts(d.info.image_width, d.info.image_height, "JPEG")) return false;
    d.sourceWidth = static_cast<int>(d.info.image_width);
    if (d.fit.width > 0 || d.fit.height > 0) {
        d.info.scale_num = static_cast<unsigned>(eighthsCovering(d.info.image_width, d.info.image_height, d.fit));
        d.info.scale_denom = 8;
    }
    const bool cmyk = d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK;
    d.info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    // The coefficients of a picture of several scans are decoded pixels too, for as long as it
    // decodes: with the picture they become, they must fit in the budget before any is decoded
    // (all its scans are read as decoding starts). The picture's own share is handed on to its
    // surface once that is made.
    std::size_t surfaceShare = 0;
    if (jpeg_has_multiple_scans(&d.info)) {
        jpeg_calc_output_dimensions(&d.info);
        surfaceShare = static_cast<std::size_t>(cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, static_cast<int>(d.info.output_width))) *
                       d.info.output_height;
        const std::size_t bytes = coefficientBytes(d.info) + surfaceShare;
        if (!reserveWorkingBytes(bytes)) {
            core::log("[image] refused a " + std::to_string(d.info.image_width) + " x " + std::to_string(d.info.image_height) +
                      " progressive JPEG picture: decoding it would go over the budget of " + std::to_string(pixelBudget() >> 20) +
                      " MiB");
            return false;
        }
        d.workingBytes = bytes;
    }
    jpeg_start_decompress(&d.info);
    releaseWorkingBytes(surfaceShare);
    d.workingBytes -= surfaceShare;
    d.surface = makeSurface(d.info.output_width, d.info.output_height, "JPEG");
    if (!d.surface) return false;
    unsigned char* data = cairo_image_surface_get_data(d.surface);
    const std::ptrdiff_t stride = cairo_image_surface_get_stride(d.surface);
    if (cmyk) d.cmykRow.resize(static_cast<std::size_t>(d.info.output_width) * 4);
    while (d.info.output_scanline < d.info.output_height) {
        unsigned char* row = data + stride * d.info.output_scanline;
        JSAMPROW target = cmyk ? d.cmykRow.data() : row;
        if (jpeg_read_scanlines(&d.info, &target, 1) != 1) return false;
        if (cmyk) cmykToBgra(d.cmykRow.data(), row, d.info.output_width, d.info.saw_Adobe_marker);
    }
    jpeg_finish_decompress(&d.info);
    return true;
}

struct JpegEncoding {
    JpegErrors errors;
    jpeg_compress_struct info{};
    bool created = false;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<std::uint32_t> clampedRows;
};

// A surface's pixels as libjpeg reads them: cairo's native-endian ARGB words, the alpha byte passed
// over.
constexpr J_COLOR_SPACE surfaceOrder = std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;
// Rows handed to libjpeg at a time: the tallest MCU (16 rows) and then some.
constexpr int rowsPerCall = 32;

// Whether some colour of the row stands above its alpha, which no premultiplied colour does (Cairo
// never draws one). A row of opaque pixels holds none, and is told by one AND a pixel; either loop
// is branch-free, so that the compiler makes it a vector loop.
bool overAlpha(const std::uint32_t* row, int width) {
    std::uint32_t alphas = 0xFF000000;
    for (int x = 0; x < width; ++x) alphas &= row[x];
    if (alphas == 0xFF000000) return false;
    std::uint32_t over = 0;
    for (int x = 0; x < width; ++x) {
        const std::uint32_t p = row[x], a = p >> 24;
        over |= static_cast<std::uint32_t>(((p >> 16) & 0xff) > a) | static_cast<std::uint32_t>(((p >> 8) & 0xff) > a) |
                static_cast<std::uint32_t>((p & 0xff) > a);
    }
    return over != 0;
}

// Premultiplied colour is the picture over black, which JPEG shows where the picture is clear: the
// surface's rows go to libjpeg as they are. A colour above its alpha is taken down to it, as over
// black it comes out.
bool runEncoding(JpegEncoding& e, cairo_surface_t* surface, int quality) {
    e.info.err = &installErrors(e.errors).manager;
    if (setjmp(e.errors.jump)) return false;
    jpeg_create_compress(&e.info);
    e.created = true;
    jpeg_mem_dest(&e.info, &e.buffer, &e.size);
    const int width = cairo_image_surface_get_width(surface);
    e.info.image_width = static_cast<JDIMENSION>(width);
    e.info.image_height = static_cast<JDIMENSION>(cairo_image_surface_get_height(surface));
    e.info.input_components = 4;
    e.info.in_color_space = surfaceOrder;
    jpeg_set_defaults(&e.info);
    jpeg_set_quality(&e.info, quality, TRUE);
    // Above 90, colour keeps its full resolution: fine detail in colour survives.
    if (quality > 90) e.info.comp_info[0].h_samp_factor = e.info.comp_info[0].v_samp_factor = 1;
    jpeg_start_compress(&e.info, TRUE);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const std::ptrdiff_t stride = cairo_image_surface_get_stride(surface);
    JSAMPROW rows[rowsPerCall];
    while (e.info.next_scanline < e.info.image_height) {
        const int count = static_cast<int>(std::min<JDIMENSION>(rowsPerCall, e.info.image_height - e.info.next_scanline));
        for (int i = 0; i < count; ++i) {
            auto* row = reinterpret_cast<std::uint32_t*>(data + stride * (e.info.next_scanline + i));
            if (overAlpha(row, width)) {
                e.clampedRows.resize(static_cast<std::size_t>(width) * rowsPerCall);
                std::uint32_t* clamped = e.clampedRows.data() + static_cast<std::size_t>(width) * i;
                for (int x = 0; x < width; ++x) {
                    const std::uint32_t p = row[x], a = p >> 24;
                    clamped[x] = (a << 24) | (std::min((p >> 16) & 0xff, a) << 16) | (std::min((p >> 8) & 0xff, a) << 8) |
                                 std::min(p & 0xff, a);
                }
                row = clamped;
            }
            rows[i] = reinterpret_cast<JSAMPROW>(row);
        }
        jpeg_write_scanlines(&e.info, rows, static_cast<JDIMENSION>(count));
    }
    jpeg_finish_compress(&e.info);
    return true;
}

} // namespace

cairo_surface_t* decodeJpeg(std::span<const std::uint8_t> bytes, Fit fit, int* sourceWidth) {
    JpegDecoding decoding;
    decoding.fit = fit;
    const bool ok = runDecoding(decoding, bytes);
    if (sourceWidth) *sourceWidth = decoding.sourceWidth;
    if (decoding.created) jpeg_destroy_decompress(&decoding.info);
    if (decoding.workingBytes) releaseWorkingBytes(decoding.workingBytes);
    return finish(decoding.surface, ok);
}

std::vector<std::uint8_t> encodeJpeg(cairo_surface_t* surface, int quality) {
    std::vector<std::uint8_t> out;
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32 || cairo_image_surface_get_width(surface) <= 0 ||
        cairo_image_surface_get_height(surface) <= 0)
        return out;
    cairo_surface_flush(surface);
    JpegEncoding encoding;
    const bool ok = runEncoding(encoding, surface, quality);
    if (encoding.created) jpeg_destroy_compress(&encoding.info);
    if (ok && encoding.buffer) out.assign(encoding.buffer, encoding.buffer + encoding.size);
    std::free(encoding.buffer);
    return out;
}

} // namespace ui::ImageDecoder
