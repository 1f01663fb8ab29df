#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/WindowRenderer.h"
#include "platform/ui/drawing/PixelBuffer.h"
#include "platform/ui/input/InputSinks.h"
#include "platform/ui/views/Window.h"

namespace ui {

// A window with no display: tests and the headless program draw it into memory and write PNGs.
// Frames are drawn only when asked (renderFrame), at the host's scale.
class HeadlessHost {
public:
    // The host's memory clipboard backs the general pasteboard while the host lives.
    explicit HeadlessHost(Size size = {390, 844}, double scale = 3);
    ~HeadlessHost();
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    Window& window() const { return *window_; }
    const std::shared_ptr<Window>& windowPtr() const { return window_; }
    double scale() const { return renderer_.scale(); }

    // Makes the window's picture ready ahead of the first frame (WindowRenderer::prepare), for a
    // start-up that draws soon after.
    void prepareFirstFrame();
    // Lays out and repaints what changed since the last frame; answers the repainted rectangles.
    std::vector<Rect> renderFrame();
    // The picture of the last frame.
    PixelBuffer pixels() const;
    // Draws a frame and writes it as a PNG.
    std::expected<void, std::string> writePng(const std::filesystem::path& path);

    // A clipboard held in memory, for tests of copy and paste.
    ClipboardBridge& clipboard() { return clipboard_; }

private:
    class MemoryClipboard final : public ClipboardBridge {
    public:
        std::optional<std::string> text() const override { return text_; }
        void setText(const std::string& text) override { text_ = text; }

    private:
        std::optional<std::string> text_;
    };

    std::shared_ptr<Window> window_;
    WindowRenderer renderer_;
    MemoryClipboard clipboard_;
};

} // namespace ui
