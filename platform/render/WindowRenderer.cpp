#include "platform/render/WindowRenderer.h"

#include "platform/render/LayerRenderer.h"
#include "platform/ui/drawing/GraphicsContext.h"
#include "platform/ui/views/View.h"

#include <cairo.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace ui {

namespace {

// The system's large page (a transparent huge page on x86-64, and on arm64 with small pages of 4 KiB).
constexpr std::size_t largePage = std::size_t{2} << 20;

std::size_t roundUp(std::size_t value, std::size_t multiple) { return (value + multiple - 1) / multiple * multiple; }

struct PictureMemory {
    void* start;
    std::size_t length;
};

void unmapPicture(void* memory) {
    auto* picture = static_cast<PictureMemory*>(memory);
    ::munmap(picture->start, picture->length);
    delete picture;
}

// A window's picture in memory of its own: mapped anew (so zero: transparent), aligned to the large
// pages and asked for in them, so that the system hands it over a few large pages at a time. Memory
// from the allocator starts and ends inside large pages, and those two come in small pages, a fault
// each: up to a thousand faults, where on a virtual machine a fault can cost tens of microseconds
// (more than drawing the first frame, all told). The memory goes with the surface; where it cannot
// be had, the picture is Cairo's own.
cairo_surface_t* makeWindowPicture(int width, int height) {
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    if (stride <= 0 || height <= 0) return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    const std::size_t length = roundUp(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height), largePage);
    void* mapped = ::mmap(nullptr, length + largePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // What lies before the first large page and after the picture's last goes back at once.
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = roundUp(start, largePage);
    if (aligned > start) ::munmap(mapped, aligned - start);
    if (const std::uintptr_t end = aligned + length; end < start + length + largePage)
        ::munmap(reinterpret_cast<void*>(end), start + length + largePage - end);
    auto* data = reinterpret_cast<unsigned char*>(aligned);
    ::madvise(data, length, MADV_HUGEPAGE);
    static cairo_user_data_key_t memoryKey;
    auto* memory = new PictureMemory{data, length};
    cairo_surface_t* surface = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, width, height, stride);
    if (cairo_surface_set_user_data(surface, &memoryKey, memory, unmapPicture) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        unmapPicture(memory);
        return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    }
    return surface;
}

// Takes the pages of a new, still transparent picture from the system by writing the zero they
// already hold into each.
void takePages(unsigned char* data, std::size_t bytes) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    volatile unsigned char* bytesToTouch = data;
    for (std::size_t at = 0; at < bytes; at += page) bytesToTouch[at] = 0;
    if (bytes > 0) bytesToTouch[bytes - 1] = 0;
}

// The cores this process may run on besides the one the calling thread runs on now; false when
// there are none (the process is held to that one core).
bool otherCores(cpu_set_t& others) {
    CPU_ZERO(&others);
    if (::sched_getaffinity(0, sizeof others, &others) != 0) return false;
    if (const int own = ::sched_getcpu(); own >= 0 && own < CPU_SETSIZE) CPU_CLR(own, &others);
    return CPU_COUNT(&others) > 0;
}

} // namespace

WindowRenderer::WindowRenderer(double scale) : scale_(scale > 0 ? scale : 1) {}

WindowRenderer::~WindowRenderer() {
    if (preparing_.valid()) preparing_.wait();
}

void WindowRenderer::invalidateAll() { damage_.reset(); }

void WindowRenderer::prepare(Size size) {
    if (preparing_.valid()) preparing_.wait();
    if (size.width <= 0 || size.height <= 0) return;
    size_ = size;
    context_ = std::make_unique<GraphicsContext>(size, scale_, makeWindowPicture);
    fresh_ = true;
    damage_.reset();
    cairo_surface_t* surface = cairo_get_target(context_->cairo());
    unsigned char* data = cairo_image_surface_get_data(surface);
    if (!data) return;
    const auto bytes = static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) *
                       static_cast<std::size_t>(cairo_image_surface_get_height(surface));
    // The worker gains only beside the caller: on the caller's core it would take the faults the
    // first draw takes, at the moment the launch needs that core. It keeps to the other cores; a
    // process held to one leaves the pages to the first draw.
    cpu_set_t others;
    if (!otherCores(others)) return;
    preparing_ = std::async(std::launch::async, [data, bytes, others] {
        ::pthread_setaffinity_np(::pthread_self(), sizeof others, &others);
        takePages(data, bytes);
    });
}

std::vector<Rect> WindowRenderer::renderFrame(View& root) {
    // The prepared picture's memory is the worker's until it is done with it.
    if (preparing_.valid()) preparing_.get();
    root.layoutIfNeeded();
    const Size size = root.bounds().size;
    if (!context_ || size != size_) {
        size_ = size;
        context_ = std::make_unique<GraphicsContext>(size, scale_, makeWindowPicture);
        fresh_ = true;
        damage_.reset();
    }
    std::vector<Rect> rects = damage_.collect(root.layer());
    if (rects.empty()) return rects;

    cairo_t* cr = context_->cairo();
    context_->save();
    cairo_new_path(cr);
    for (Rect& r : rects) {
        // Whole device pixels, so antialiased clip edges never leave seams between frames.
        const double x0 = std::floor(r.minX() * scale_) / scale_, y0 = std::floor(r.minY() * scale_) / scale_;
        const double x1 = std::ceil(r.maxX() * scale_) / scale_, y1 = std::ceil(r.maxY() * scale_) / scale_;
        r = Rect(x0, y0, x1 - x0, y1 - y0).intersection(Rect({0, 0}, size));
        cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
    }
    cairo_clip(cr);
    // A new picture is transparent already: clearing it would only write every pixel once more.
    if (!fresh_) {
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    fresh_ = false;
    LayerRenderer::drawContentOf(root.layer(), *context_);
    context_->restore();
    cairo_surface_flush(cairo_get_target(cr));
    std::erase_if(rects, [](const Rect& r) { return r.isEmpty(); });
    return rects;
}

const std::uint8_t* WindowRenderer::data() const {
    return context_ ? cairo_image_surface_get_data(cairo_get_target(context_->cairo())) : nullptr;
}

int WindowRenderer::stride() const {
    return context_ ? cairo_image_surface_get_stride(cairo_get_target(context_->cairo())) : 0;
}

int WindowRenderer::pixelWidth() const {
    return context_ ? cairo_image_surface_get_width(cairo_get_target(context_->cairo())) : 0;
}

int WindowRenderer::pixelHeight() const {
    return context_ ? cairo_image_surface_get_height(cairo_get_target(context_->cairo())) : 0;
}

PixelBuffer WindowRenderer::pixels() const { return context_ ? context_->pixels() : PixelBuffer{}; }

} // namespace ui
