#include "platform/host/XPresenter.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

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

// The image the pixels are put through: a shared segment, the caller's own pixels, or a picture in
// the visual's format.
class XPresenter::Image {
public:
    ~Image() {
        if (attached) {
            XShmDetach(display, &segment);
            XSync(display, False);
        }
        if (segment.shmaddr && segment.shmaddr != reinterpret_cast<char*>(-1)) {
            // The segment is not Xlib's to free.
            if (image) image->data = nullptr;
            shmdt(segment.shmaddr);
        }
        if (image) XDestroyImage(image);
    }

    _XDisplay* display = nullptr;
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
    bool attached = false;
    GC gc = nullptr;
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
    presenter->image_ = std::make_unique<Image>();
    Image& image = *presenter->image_;
    image.display = display;
    image.gc = DefaultGC(display, DefaultScreen(display));

    int bitsPerPixel = 0;
    int formats = 0;
    if (XPixmapFormatValues* list = XListPixmapFormats(display, &formats)) {
        for (int i = 0; i < formats; ++i)
            if (list[i].depth == depth) bitsPerPixel = list[i].bits_per_pixel;
        XFree(list);
    }
    const bool sameLayout = (depth == 24 || depth == 32) && bitsPerPixel == 32 && visual->red_mask == 0xff0000 &&
                            visual->green_mask == 0xff00 && visual->blue_mask == 0xff;

    // Shared memory where the server has it and can attach our segment (not across a network), in
    // the server's byte order, which must be ours for the pixels to go as they are.
    if (sameLayout && ImageByteOrder(display) == nativeByteOrder && XShmQueryExtension(display)) {
        image.image = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &image.segment,
                                      static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (image.image) {
            const std::size_t bytes = static_cast<std::size_t>(image.image->bytes_per_line) * static_cast<std::size_t>(height);
            image.segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
            if (image.segment.shmid >= 0) {
                image.segment.shmaddr = static_cast<char*>(shmat(image.segment.shmid, nullptr, 0));
                if (image.segment.shmaddr != reinterpret_cast<char*>(-1)) {
                    image.image->data = image.segment.shmaddr;
                    image.segment.readOnly = True;
                    XErrorTrap trap(display);
                    image.attached = XShmAttach(display, &image.segment) != 0 && !trap.failed();
                }
                // Both sides hold it now (or it failed): it goes as soon as both let go.
                shmctl(image.segment.shmid, IPC_RMID, nullptr);
            }
            if (image.attached) {
                presenter->path_ = Path::SharedMemory;
                return presenter;
            }
            image.image->data = nullptr;
            if (image.segment.shmaddr && image.segment.shmaddr != reinterpret_cast<char*>(-1)) shmdt(image.segment.shmaddr);
            image.segment = {};
            XDestroyImage(image.image);
            image.image = nullptr;
        }
    }
    if (sameLayout) {
        // The header only: each present points it at the caller's pixels.
        image.image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                                   static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
        if (!image.image) {
            if (why) *why = "cannot make an X image of " + std::to_string(width) + " × " + std::to_string(height) + " pixels";
            return nullptr;
        }
        image.image->byte_order = nativeByteOrder;
        presenter->path_ = Path::Requests;
        return presenter;
    }
    image.image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                               static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (image.image) {
        const std::size_t bytes = static_cast<std::size_t>(image.image->bytes_per_line) * static_cast<std::size_t>(height);
        // XDestroyImage frees it.
        image.image->data = static_cast<char*>(std::calloc(bytes, 1));
    }
    if (!image.image || !image.image->data) {
        if (why) *why = "cannot make an X image of " + std::to_string(width) + " × " + std::to_string(height) + " pixels";
        return nullptr;
    }
    presenter->path_ = Path::Converted;
    return presenter;
}

XPresenter::~XPresenter() = default;

void XPresenter::present(const std::uint8_t* pixels, int stride, const std::vector<Box>& boxes) {
    if (!pixels) return;
    XImage* image = image_->image;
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
            for (int y = box.y; y < box.y + box.height; ++y)
                std::memcpy(image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line + box.x * 4,
                            pixels + static_cast<std::ptrdiff_t>(y) * stride + box.x * 4, static_cast<std::size_t>(box.width) * 4);
            XShmPutImage(display_, window_, image_->gc, image, box.x, box.y, box.x, box.y, static_cast<unsigned>(box.width),
                         static_cast<unsigned>(box.height), False);
            break;
        }
        case Path::Requests:
            image->data = const_cast<char*>(reinterpret_cast<const char*>(pixels));
            image->bytes_per_line = stride;
            XPutImage(display_, window_, image_->gc, image, box.x, box.y, box.x, box.y, static_cast<unsigned>(box.width),
                      static_cast<unsigned>(box.height));
            image->data = nullptr;
            break;
        case Path::Converted: {
            const Visual& visual = *DefaultVisual(display_, DefaultScreen(display_));
            for (int y = box.y; y < box.y + box.height; ++y) {
                const auto* row = reinterpret_cast<const std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride);
                for (int x = box.x; x < box.x + box.width; ++x) XPutPixel(image, x, y, toVisual(row[x], visual));
            }
            XPutImage(display_, window_, image_->gc, image, box.x, box.y, box.x, box.y, static_cast<unsigned>(box.width),
                      static_cast<unsigned>(box.height));
            break;
        }
        }
    }
    // The frame is on the window once the server has handled the requests, and the shared memory
    // can take the next one.
    if (any) XSync(display_, False);
}

} // namespace ui
