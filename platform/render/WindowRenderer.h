#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <vector>

#include "platform/render/DamageTracker.h"
#include "platform/ui/drawing/AffineTransform.h"
#include "platform/ui/drawing/PixelBuffer.h"

namespace ui {

class GraphicsContext;
class View;

// Keeps a window's picture between frames and repaints only what changed: each frame lays the
// window out, asks the damage tracker where drawing changed and redraws the tree clipped to
// those rectangles (snapped out to whole pixels).
class WindowRenderer {
public:
    explicit WindowRenderer(double scale = 3);
    ~WindowRenderer();

    double scale() const { return scale_; }
    // Answers the rectangles (points, window coordinates) that were repainted; none when nothing
    // changed.
    std::vector<Rect> renderFrame(View& root);
    // The next frame repaints everything.
    void invalidateAll();
    // Makes the picture of a window of this size now, and has a worker on another core take its
    // memory from the system meanwhile (a picture of the whole window is a few thousand pages, each
    // one handed over on first touch), so that the first frame draws into memory that is ready; a
    // process held to one core leaves that to the first frame. The host calls it when it knows the
    // window's size, before the first frame is laid out.
    void prepare(Size size);

    // The picture as premultiplied native-endian ARGB, row after row `stride` bytes apart.
    const std::uint8_t* data() const;
    int stride() const;
    int pixelWidth() const;
    int pixelHeight() const;
    PixelBuffer pixels() const;

private:
    double scale_;
    Size size_;
    std::unique_ptr<GraphicsContext> context_;
    // The picture was just made: it is still transparent everywhere.
    bool fresh_ = false;
    std::future<void> preparing_;
    DamageTracker damage_;
};

} // namespace ui
