#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct _XDisplay;

namespace ui {

// Puts the window's picture (premultiplied native-endian ARGB, as the renderer keeps it) into an X
// window, a few rectangles at a time. Where the server shares memory with us (MIT-SHM) the pixels
// go through a segment both sides map, in one request per rectangle and no copy into the
// connection; elsewhere they travel in the requests. On a visual of the same layout (24 or 32-bit
// TrueColor, blue in the low byte) they are sent as they are; another TrueColor visual has them
// converted pixel by pixel; any other visual cannot show the window.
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
    Path path() const { return path_; }

    class Image;

private:
    XPresenter() = default;
    _XDisplay* display_ = nullptr;
    unsigned long window_ = 0;
    int width_ = 0, height_ = 0;
    Path path_ = Path::Requests;
    std::unique_ptr<Image> image_;
};

} // namespace ui
