#include "platform/host/XPresenter.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/host/XConnection.h"

namespace ui {

namespace {

constexpr int nativeByteOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;

// A 32-bit pixel of the visual's masks from a premultiplied ARGB one (the window is opaque: its
// alpha is whole wherever it is drawn).
unsigned long toVisual(std::uint32_t argb, const Visual& visual) {
    const auto place = [](std::uint32_t value8, unsigned long mask) -> unsigned long {
        if (mask == 0) return 0;
        const int shift = std::countr_zero(mask);
        const unsigned long most = mask >> shift;
        return ((value8 * most + 127) / 255) << shift;
    };
    return place((argb >> 16) & 0xff, visual.red_mask) | place((argb >> 8) & 0xff, visual.green_mask) |
           place(argb & 0xff, visual.blue_mask);
}

} // namespace

// A shared memory segment of ours, mapped, its pages touched; private to our user (0600).
struct XPresenter::Segment {
    XShmSegmentInfo info{};
    std::size_t bytes = 0;

    static std::unique_ptr<Segment> make(std::size_t bytes) {
        auto segment = std::make_unique<Segment>();
        segment->bytes = bytes;
        segment->info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (segment->info.shmid < 0) return nullptr;
        void* address = shmat(segment->info.shmid, nullptr, 0);
        if (address == reinterpret_cast<void*>(-1)) {
            shmctl(segment->info.shmid, IPC_RMID, nullptr);
            return nullptr;
        }
        segment->info.shmaddr = static_cast<char*>(address);
        segment->info.readOnly = True;
        const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        volatile char* touch = segment->info.shmaddr;
        for (std::size_t at = 0; at < bytes; at += page) touch[at] = 0;
        return segment;
    }
    ~Segment() {
        if (!info.shmaddr) return;
        shmdt(info.shmaddr);
        // Removed already once the server attached it; otherwise it goes now.
        shmctl(info.shmid, IPC_RMID, nullptr);
    }
};

// The image the pixels are put through: the caller's pixels (a header pointed at them for each
// put), a picture in the visual's format, or the shared segment.
struct XPresenter::Picture {
    _XDisplay* display = nullptr;
    XImage* image = nullptr;
    XImage* shared = nullptr;
    std::unique_ptr<Segment> segment;
    bool attached = false;
    GC gc = nullptr;

    ~Picture() {
        if (image) XDestroyImage(image);
        if (shared) {
            // The segment is not Xlib's to free.
            shared->data = nullptr;
            XDestroyImage(shared);
        }
        if (attached) {
            XShmDetach(display, &segment->info);
            XSync(display, False);
        }
    }
};

std::unique_ptr<XPresenter> XPresenter::make(_XDisplay* display, unsigned long window, int width, int height,
                                             std::string* why) {
    Visual* visual = DefaultVisual(display, DefaultScreen(display));
    const int depth = DefaultDepth(display, DefaultScreen(display));
    if (visual->c_class != TrueColor) {
        if (why) *why = "the display's visual is not TrueColor (depth " + std::to_string(depth) + "): it cannot show the window's colours";
        return nullptr;
    }
    std::unique_ptr<XPresenter> presenter(new XPresenter());
    presenter->display_ = display;
    presenter->window_ = window;
    presenter->width_ = width;
    presenter->height_ = height;
    presenter->picture_ = std::make_unique<Picture>();
    Picture& picture = *presenter->picture_;
    picture.display = display;
    picture.gc = DefaultGC(display, DefaultScreen(display));

    int bitsPerPixel = 0;
    int formats = 0;
    if (XPixmapFormatValues* list = XListPixmapFormats(display, &formats)) {
        for (int i = 0; i < formats; ++i)
            if (list[i].depth == depth) bitsPerPixel = list[i].bits_per_pixel;
        XFree(list);
    }
    const bool sameLayout = (depth == 24 || depth == 32) && bitsPerPixel == 32 && visual->red_mask == 0xff0000 &&
                            visual->green_mask == 0xff00 && visual->blue_mask == 0xff;
    picture.image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                                 static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (!picture.image) {
        if (why) *why = "cannot make an X image of " + std::to_string(width) + " × " + std::to_string(height) + " pixels";
        return nullptr;
    }
    if (!sameLayout) {
        const std::size_t bytes = static_cast<std::size_t>(picture.image->bytes_per_line) * static_cast<std::size_t>(height);
        // XDestroyImage frees it.
        picture.image->data = static_cast<char*>(std::calloc(bytes, 1));
        if (!picture.image->data) {
            if (why) *why = "no memory for the window's picture";
            return nullptr;
        }
        presenter->path_ = Path::Converted;
        return presenter;
    }
    // The header only: each put points it at the caller's pixels.
    picture.image->byte_order = nativeByteOrder;
    presenter->path_ = Path::Requests;
    // Shared memory where the server has it, in the server's byte order, which must be ours for
    // the pixels to go as they are; whether the server can attach it (not across a network) shows
    // once it is handed over.
    if (ImageByteOrder(display) == nativeByteOrder && XShmQueryExtension(display)) {
        const std::size_t bytes = static_cast<std::size_t>(width) * 4 * static_cast<std::size_t>(height);
        presenter->segment_ = std::async(std::launch::async, [bytes] { return Segment::make(bytes); });
    }
    return presenter;
}

XPresenter::~XPresenter() {
    if (segment_.valid()) segment_.wait();
}

void XPresenter::settle() {
    if (segment_.valid()) {
        segment_.wait();
        takeUpSegment();
    }
}

void XPresenter::takeUpSegment() {
    std::unique_ptr<Segment> segment = segment_.get();
    if (!segment) return;
    Display* display = display_;
    Picture& picture = *picture_;
    const int depth = DefaultDepth(display, DefaultScreen(display));
    XImage* shared = XShmCreateImage(display, DefaultVisual(display, DefaultScreen(display)), static_cast<unsigned>(depth),
                                     ZPixmap, nullptr, &segment->info, static_cast<unsigned>(width_),
                                     static_cast<unsigned>(height_));
    if (!shared || static_cast<std::size_t>(shared->bytes_per_line) * static_cast<std::size_t>(height_) > segment->bytes) {
        if (shared) XDestroyImage(shared);
        return;
    }
    shared->data = segment->info.shmaddr;
    {
        XErrorTrap trap(display);
        picture.attached = XShmAttach(display, &segment->info) != 0 && !trap.failed();
    }
    // Both sides hold it now (or the server cannot): it goes as soon as both let go.
    shmctl(segment->info.shmid, IPC_RMID, nullptr);
    if (!picture.attached) {
        shared->data = nullptr;
        XDestroyImage(shared);
        return;
    }
    picture.shared = shared;
    picture.segment = std::move(segment);
    path_ = Path::SharedMemory;
    // The server touches its side of the segment now, between frames, rather than in the next one:
    // the whole of it put into a scratch pixmap, not waited for.
    const Pixmap scratch = XCreatePixmap(display, window_, static_cast<unsigned>(width_), static_cast<unsigned>(height_),
                                         static_cast<unsigned>(depth));
    XShmPutImage(display, scratch, picture.gc, shared, 0, 0, 0, 0, static_cast<unsigned>(width_),
                 static_cast<unsigned>(height_), False);
    XFreePixmap(display, scratch);
    XFlush(display);
}

void XPresenter::present(const std::uint8_t* pixels, int stride, const std::vector<Box>& boxes) {
    if (!pixels) return;
    Picture& picture = *picture_;
    XImage* image = picture.image;
    bool any = false;
    for (Box box : boxes) {
        const int right = std::min(box.x + box.width, width_), bottom = std::min(box.y + box.height, height_);
        box.x = std::max(box.x, 0);
        box.y = std::max(box.y, 0);
        box.width = right - box.x;
        box.height = bottom - box.y;
        if (box.width <= 0 || box.height <= 0) continue;
        any = true;
        switch (path_) {
        case Path::SharedMemory: {
            XImage* shared = picture.shared;
            for (int y = box.y; y < box.y + box.height; ++y)
                std::memcpy(shared->data + static_cast<std::ptrdiff_t>(y) * shared->bytes_per_line + box.x * 4,
                            pixels + static_cast<std::ptrdiff_t>(y) * stride + box.x * 4, static_cast<std::size_t>(box.width) * 4);
            XShmPutImage(display_, window_, picture.gc, shared, box.x, box.y, box.x, box.y, static_cast<unsigned>(box.width),
                         static_cast<unsigned>(box.height), False);
            break;
        }
        case Path::Requests:
            image->data = const_cast<char*>(reinterpret_cast<const char*>(pixels));
            image->bytes_per_line = stride;
            XPutImage(display_, window_, picture.gc, image, box.x, box.y, box.x, box.y, static_cast<unsigned>(box.width),
                      static_cast<unsigned>(box.height));
            image->data = nullptr;
            break;
        case Path::Converted: {
            const Visual& visual = *DefaultVisual(display_, DefaultScreen(display_));
            for (int y = box.y; y < box.y + box.height; ++y) {
                const auto* row = reinterpret_cast<const std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride);
                for (int x = box.x; x < box.x + box.width; ++x) XPutPixel(image, x, y, toVisual(row[x], visual));
            }
            XPutImage(display_, window_, picture.gc, image, box.x, box.y, box.x, box.y, static_cast<unsigned>(box.width),
                      static_cast<unsigned>(box.height));
            break;
        }
        }
    }
    // The frame is on the window once the server has handled the requests, and the shared memory
    // can take the next one.
    if (any) XSync(display_, False);
}

void XPresenter::afterFrame() {
    if (segment_.valid() && segment_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) takeUpSegment();
}

} // namespace ui
