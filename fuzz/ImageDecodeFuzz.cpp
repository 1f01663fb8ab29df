// Feeds arbitrary bytes to the picture decoders (PNG, JPEG, GIF, WebP, chosen by the leading bytes
// as for any picture), at full size and at a small size to show them at. Nothing may crash, leak,
// read or write out of bounds, or take more memory than the decoding budget allows, whatever the
// bytes. A mutated PNG gets its chunk checksums made right again first: otherwise libpng refuses
// almost every mutant at its first damaged chunk and its pixel code is never reached.
//
// With ORV_FUZZ_STATS set, the end of the run prints, per format, the inputs seen and how many
// decoded into pixels.
#include <zlib.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "platform/ui/images/Image.h"

namespace {

enum Format { png, jpeg, gif, webp, other, formats };
constexpr const char* formatNames[formats] = {"PNG", "JPEG", "GIF", "WebP", "other"};
std::array<std::atomic<long>, formats> seen{};
std::array<std::atomic<long>, formats> decoded{};

Format formatOf(std::span<const std::uint8_t> bytes) {
    const auto starts = [&](std::size_t offset, const char* magic) {
        const std::size_t length = std::strlen(magic);
        return bytes.size() >= offset + length && std::memcmp(bytes.data() + offset, magic, length) == 0;
    };
    if (starts(0, "\x89PNG\r\n\x1a\n")) return png;
    if (starts(0, "\xff\xd8")) return jpeg;
    if (starts(0, "GIF8")) return gif;
    if (starts(0, "RIFF") && starts(8, "WEBP")) return webp;
    return other;
}

// Sets every whole chunk's CRC to what its type and data call for.
void fixPngChecksums(std::vector<std::uint8_t>& bytes) {
    std::size_t at = 8;
    while (at + 12 <= bytes.size()) {
        const std::uint32_t length = (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
                                     (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
        if (length > bytes.size() - at - 12) break;
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), bytes.data() + at + 4, static_cast<uInt>(length + 4));
        const std::size_t end = at + 8 + length;
        for (int i = 0; i < 4; ++i)
            bytes[end + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
        at = end + 4;
    }
}

void printStats() {
    for (int f = 0; f < formats; ++f)
        std::fprintf(stderr, "fuzz stats: %-5s %ld inputs, %ld decoded into pixels\n", formatNames[f], seen[f].load(),
                     decoded[f].load());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool stats = [] {
        if (!std::getenv("ORV_FUZZ_STATS")) return false;
        std::atexit(printStats);
        return true;
    }();
    std::vector<std::uint8_t> bytes(data, data + size);
    const Format format = formatOf(bytes);
    if (format == png) fixPngChecksums(bytes);
    const auto image = ui::Image::fromData(bytes);
    if (image) (void)image->size();
    if (auto small = ui::Image::fromData(bytes, 1, core::Size{7, 5})) (void)small->pixels();
    if (stats) {
        ++seen[format];
        if (image) ++decoded[format];
    }
    return 0;
}
