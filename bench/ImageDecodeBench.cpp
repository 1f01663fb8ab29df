// Peak memory and time of decoding hostile and worst-case pictures. Tiny files that claim huge
// pictures must be refused before any pixel memory is taken; the largest accepted picture costs
// its surface (64 MiB at the 4096 x 4096 budget) plus what its decoder needs while working.
// Reports `peak_MiB`: how far the process's peak resident memory rose during one decode.
// Run from the source root (or with ORV_SOURCE_DIR set) so that tests/fixtures/images is found.
#include <benchmark/benchmark.h>

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <webp/encode.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/ui/images/Image.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes fixture(const std::string& name) {
    const char* source = std::getenv("ORV_SOURCE_DIR");
    std::ifstream in(std::filesystem::path(source ? source : ".") / "tests" / "fixtures" / "images" / name,
                     std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Peak resident memory so far, in kB; reset to the current size by resetPeak().
long peakKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A 35-byte GIF whose logical screen is `side` x `side` with one 1 x 1 frame.
Bytes gifScreen(int side) {
    const auto lo = static_cast<std::uint8_t>(side & 0xff), hi = static_cast<std::uint8_t>(side >> 8);
    return {'G',  'I', 'F', '8', '9', 'a', lo, hi, lo, hi, 0x80, 0, 0, 0,    0, 0, 0xff, 0xff,
            0xff, ',', 0,   0,   0,   0,   1,  0,  1,  0,  0,    2, 2, 0x44, 1, 0, ';'};
}

Bytes progressiveJpeg(int side) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = info.image_height = static_cast<JDIMENSION>(side);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_simple_progression(&info);
    // Full-resolution colour keeps the decoder's coefficient store at its largest.
    for (int c = 0; c < 3; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(side) * 3);
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < side; ++x) {
            row[x * 3] = static_cast<JSAMPLE>(x ^ info.next_scanline);
            row[x * 3 + 1] = static_cast<JSAMPLE>(x * 7);
            row[x * 3 + 2] = static_cast<JSAMPLE>(info.next_scanline * 3);
        }
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    jpeg_destroy_compress(&info);
    return out;
}

Bytes losslessWebP(int side) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * side * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = static_cast<std::uint8_t>(i / 4);
        pixels[i + 3] = static_cast<std::uint8_t>(i / 64);
    }
    std::uint8_t* encoded = nullptr;
    const std::size_t size = WebPEncodeLosslessRGBA(pixels.data(), side, side, side * 4, &encoded);
    Bytes out(encoded, encoded + size);
    WebPFree(encoded);
    return out;
}

Bytes largePng(int side) {
    ui::PixelBuffer pixels(side, side);
    for (std::size_t i = 0; i < pixels.bytes().size(); i += 4) {
        pixels.bytes()[i] = static_cast<std::uint8_t>(i / 4);
        pixels.bytes()[i + 3] = static_cast<std::uint8_t>(128 + i / 4 % 128);
    }
    return ui::Image::fromPixels(pixels)->pngData();
}

void decode(benchmark::State& state, const Bytes& bytes, bool accepted) {
    if (bytes.empty()) {
        state.SkipWithError("picture missing (run from the source root)");
        return;
    }
    long rise = 0;
    for (auto _ : state) {
        resetPeak();
        const long before = peakKilobytes();
        auto image = ui::Image::fromData(bytes);
        rise = std::max(rise, peakKilobytes() - before);
        if ((image != nullptr) != accepted) {
            state.SkipWithError(accepted ? "refused a picture within the limits" : "decoded a hostile picture");
            return;
        }
        benchmark::DoNotOptimize(image);
    }
    state.counters["peak_MiB"] = static_cast<double>(rise) / 1024.0;
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}

void registerAll() {
    struct Hostile {
        const char* name;
        const char* file;
    };
    for (const Hostile& h :
         {Hostile{"huffman_overflow_jpeg", "jpeg-huffman-overflow.jpg"},
          Hostile{"gif_8000x8000_35_bytes", "gif-8000x8000-screen.gif"},
          Hostile{"jpeg_8192x8192_header", "jpeg-8192x8192-header.jpg"},
          Hostile{"webp_8192x8192", "webp-8192x8192.webp"}, Hostile{"png_65536x1024", "png-65536x1024.png"}}) {
        benchmark::RegisterBenchmark(
            (std::string("Refused/") + h.name).c_str(),
            [bytes = fixture(h.file)](benchmark::State& state) { decode(state, bytes, false); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(20);
    }
    constexpr int side = 4096; // the largest square the budget accepts
    struct Largest {
        const char* name;
        Bytes (*make)(int);
    };
    for (const Largest& l : {Largest{"gif_screen_35_bytes", gifScreen}, Largest{"jpeg_progressive", progressiveJpeg},
                             Largest{"webp_lossless", losslessWebP}, Largest{"png_with_alpha", largePng}}) {
        benchmark::RegisterBenchmark((std::string("Largest4096/") + l.name).c_str(),
                                     [bytes = l.make(side)](benchmark::State& state) { decode(state, bytes, true); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
}

} // namespace

int main(int argc, char** argv) {
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
