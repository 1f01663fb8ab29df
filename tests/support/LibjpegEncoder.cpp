/*
 * Compresses packed 8-bit RGB rows into an in-memory JPEG, with a fresh compressor per call, so
 * calls share no state.
 */
#include "support/LibjpegEncoder.h"

#include <cstdio> // before jpeglib.h, which uses FILE
#include <cstdlib>
#include <jpeglib.h>

namespace testsupport {

std::vector<std::uint8_t> libjpegEncode(std::span<const std::uint8_t> rgb, int width, int height,
                                        const LibjpegSettings& settings) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // libjpeg's standard handler exits the process on a fatal error, such as a zero width, so no
    // failure reaches the caller.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, settings.quality, TRUE);
    if (settings.progressive) jpeg_simple_progression(&info);
    // Must follow jpeg_set_defaults, which samples brightness 2x2 against 1x1 for colour; 1x1 here
    // makes them equal.
    if (settings.fullColour) info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 1;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // Widened before multiplying to avoid 32-bit overflow; at width 100, row 2 starts at byte
        // 600.
        JSAMPROW row = const_cast<JSAMPLE*>(rgb.data()) + static_cast<std::size_t>(info.next_scanline) * width * 3;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // Buffer and size are final only after finishing; destroying the compressor leaves the buffer
    // to be freed here.
    std::vector<std::uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

} // namespace testsupport
