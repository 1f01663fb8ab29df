#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

struct _XDisplay;

namespace ui {

// Puts the window's picture (premultiplied native-endian ARGB, as the renderer keeps it) into an X
// window, a few rectangles at a time. On a visual of the same layout (24 or 32-bit TrueColor, blue
// in the low byte) the pixels go as they are: through the connection, and where the server shares
// memory with us (MIT-SHM) through a segment both sides map, which spares copying them through the
// connection. Another TrueColor visual has them converted pixel by pixel; any other visual cannot
// show the window.
//
// A new segment costs each side a page fault per page the first time it touches it (tens of
// milliseconds for a window's worth), so the first frames go through the connection while a
// worker makes the segment and touches its pages; the server is handed it after a frame
// (afterFrame), and touches it then, between frames.
class XPresenter {
public:
    // For `window` of `width` × `height` pixels on the default visual; null, with why in `why`,
    // when that visual cannot show the picture.
    static std::unique_ptr<XPresenter> make(_XDisplay* display, unsigned long window, int width, int height,
                                            std::string* why = nullptr);
    ~XPresenter();
    XPresenter(const XPresenter&) = delete;
    XPresenter& operator=(const XPresenter&) = delete;

    struct Box {
        int x = 0, y = 0, width = 0, height = 0;
    };
    // Shows these parts of `pixels` (the whole window's, rows `stride` bytes apart) and returns once
    // the server has them on the window. Parts outside the window are cut off.
    void present(const std::uint8_t* pixels, int stride, const std::vector<Box>& boxes);

    enum class Path { SharedMemory, Requests, Converted };
    // How the next frame goes.
    Path path() const { return path_; }
    // Once a frame is on the window: a shared segment made ready meanwhile is handed to the
    // server, to carry the frames from the next one on.
    void afterFrame();
    // Waits for the shared segment being made, and hands it to the server.
    void settle();

private:
    struct Segment;
    struct Picture;
    XPresenter() = default;
    void takeUpSegment();

    _XDisplay* display_ = nullptr;
    unsigned long window_ = 0;
    int width_ = 0, height_ = 0;
    Path path_ = Path::Requests;
    std::unique_ptr<Picture> picture_;
    std::future<std::unique_ptr<Segment>> segment_;
};

} // namespace ui
