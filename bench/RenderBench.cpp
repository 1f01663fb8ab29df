/*
 * Times how long a WindowRenderer takes to produce one frame at scale 3 under four loads. Three
 * benchmarks share a feed-like screen built by `feedScreen`: a full redraw, a full redraw with the
 * shadow cache emptied, and a redraw after one small view changes; the fourth moves 300 labels
 * over a plain window. Each builds its views and renderer outside the timed loop, then alters or
 * invalidates something in each iteration so that there is a frame to draw. Each frame goes
 * through `DoNotOptimize`, which keeps the compiler from dropping the result.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/ShadowMaskCache.h"
#include "platform/render/WindowRenderer.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/drawing/GraphicsContext.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layers/GradientLayer.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"

using ui::Color;
using ui::Rect;

namespace {

// White text as screens show it: a label that wraps within its frame.
std::shared_ptr<ui::Label> makeLabel(const Rect& frame, const std::string& text, double size) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setText(text);
    label->setFont(ui::Font::systemFont(size));
    label->setTextColor(Color::white());
    label->setNumberOfLines(0);
    return label;
}

// Draws one image, filling the rect it is given, with a fixed cyan as the colour argument. A null
// image draws nothing, so a symbol that was not found would leave a gap and make the frame
// cheaper.
class BenchIcon : public ui::View {
public:
    BenchIcon(const Rect& frame, std::shared_ptr<ui::Image> image) : View(frame), image_(std::move(image)) {}
    void draw(ui::GraphicsContext& context, const Rect& rect) override {
        if (image_) context.drawImage(*image_, rect, ui::ContentMode::ScaleAspectFill, Color::fromHex(0x00F5FF));
    }

private:
    std::shared_ptr<ui::Image> image_;
};

// A gradient made in memory, so no photo file is needed. Both sides stay under 256, so the casts
// to a byte do not wrap. At 3:2 it does not match the square it is shown in: filling 100 x 100
// takes 150 x 100, and 50 points of width fall outside.
std::shared_ptr<ui::Image> photo() {
    ui::PixelBuffer pixels(240, 160);
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 240; ++x)
            pixels.setPixel(x, y, {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 180, 255});
    return ui::Image::fromPixels(pixels, 3);
}

// The symbol table lives in the source tree's resources; run from the build folder the program
// finds it there unless ORV_SOURCE_DIR points elsewhere.
void findResources() {
    // An empty variable counts as unset.
    if (const char* dir = std::getenv("ORV_SOURCE_DIR"); dir && *dir) return;
    // Two steps up from this source file's own path reach the folder that holds `app`.
    ui::Image::setResourcesDirectory(std::filesystem::path(__FILE__).parent_path().parent_path() / "app" / "Resources");
}

// A feed screen: gradient background, a title, a row of symbols and cards with shadows, photos
// and two lines of text each.
std::shared_ptr<ui::Window> feedScreen(std::vector<std::shared_ptr<ui::View>>* cards = nullptr) {
    // Must come before the `systemName` calls below, which look the symbols up.
    findResources();
    auto window = std::make_shared<ui::Window>(Rect(0, 0, 390, 844));
    auto gradient = ui::GradientLayer::make();
    gradient->setFrame(Rect(0, 0, 390, 844));
    gradient->setColors({Color::fromHex(0x0A0E27), Color::fromHex(0x1A1F3A)});
    window->layer().insertSublayer(gradient, 0);
    window->addSubview(makeLabel(Rect(16, 50, 358, 34), "社区动态 · 推荐", 24));
    const char* symbols[] = {"house.fill", "gamecontroller.fill", "trophy.fill", "message.fill", "person.fill"};
    for (int i = 0; i < 5; ++i)
        window->addSubview(
            std::make_shared<BenchIcon>(Rect(24 + i * 72, 96, 32, 32), ui::Image::systemName(symbols[i], 24)));
    // All five cards share this one image.
    auto picture = photo();
    // Cards start 136 apart and are 124 high, leaving gaps of 12; the last runs from 688 to 812,
    // inside the window's 844.
    for (int i = 0; i < 5; ++i) {
        auto card = std::make_shared<ui::View>(Rect(16, 144 + i * 136, 358, 124));
        card->setBackgroundColor(Color::fromHex(0x1E2442));
        card->layer().setCornerRadius(12);
        card->layer().setShadowOpacity(0.4);
        card->layer().setShadowRadius(8);
        card->layer().setShadowOffset({0, 4});
        card->addSubview(std::make_shared<BenchIcon>(Rect(12, 12, 100, 100), picture));
        card->addSubview(makeLabel(Rect(124, 14, 220, 24), "星际联赛决赛今晚开战", 16));
        card->addSubview(makeLabel(Rect(124, 44, 220, 60), "点击进入直播间观看精彩对决，赢取限定礼包", 13));
        window->addSubview(card);
        if (cards) cards->push_back(card);
    }
    return window;
}

void BM_FullScreenAtScale3(benchmark::State& state) {
    auto window = feedScreen();
    ui::WindowRenderer renderer(3);
    // Untimed, so that work done once for a new screen stays out of the figures.
    renderer.renderFrame(*window);
    for (auto _ : state) {
        renderer.invalidateAll();
        benchmark::DoNotOptimize(renderer.renderFrame(*window));
    }
}
BENCHMARK(BM_FullScreenAtScale3)->Unit(benchmark::kMillisecond);

// The same with nothing kept from earlier frames: every shadow blurred afresh, as on the first
// frame of a new screen.
void BM_FullScreenFirstFrame(benchmark::State& state) {
    auto window = feedScreen();
    ui::WindowRenderer renderer(3);
    for (auto _ : state) {
        // The cache is shared beyond this renderer, so it is cleared in each iteration; the
        // clearing is timed too.
        ui::ShadowMaskCache::shared().clear();
        renderer.invalidateAll();
        benchmark::DoNotOptimize(renderer.renderFrame(*window));
    }
}
BENCHMARK(BM_FullScreenFirstFrame)->Unit(benchmark::kMillisecond);

void BM_DirtyRegionRedraw(benchmark::State& state) {
    std::vector<std::shared_ptr<ui::View>> cards;
    auto window = feedScreen(&cards);
    auto badge = std::make_shared<ui::View>(Rect(320, 10, 20, 20));
    cards.front()->addSubview(badge);
    ui::WindowRenderer renderer(3);
    // Draws the whole window once, leaving only the badge to change in the timed frames.
    renderer.renderFrame(*window);
    bool on = false;
    for (auto _ : state) {
        // The colour flips so that every iteration makes a real change.
        on = !on;
        badge->setBackgroundColor(on ? Color(1, 0, 0) : Color(0, 1, 0));
        benchmark::DoNotOptimize(renderer.renderFrame(*window));
    }
}
BENCHMARK(BM_DirtyRegionRedraw)->Unit(benchmark::kMillisecond);

void BM_ThreeHundredMovingLabels(benchmark::State& state) {
    auto window = std::make_shared<ui::Window>(Rect(0, 0, 390, 844));
    window->setBackgroundColor(Color::fromHex(0x0A0E27));
    std::vector<std::shared_ptr<ui::View>> labels;
    for (int i = 0; i < 300; ++i) {
        auto label = makeLabel(Rect((i * 37) % 300, (i * 53) % 800, 90, 20), "弹幕 " + std::to_string(i), 14);
        window->addSubview(label);
        labels.push_back(label);
    }
    ui::WindowRenderer renderer(3);
    renderer.renderFrame(*window);
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const Rect f = labels[i]->frame();
            // Only x moves, 3 points a frame, wrapping at 390 and shifted to run from -40 to 349,
            // so labels cross both edges. Label 10 is at 333 in frame 1 (373 - 40), at 348 in
            // frame 6, and at -39 in frame 7 (391 wraps to 1).
            labels[i]->setFrame(
                Rect(static_cast<double>((static_cast<int>(i) * 37 + frame * 3) % 390) - 40, f.origin.y, 90, 20));
        }
        benchmark::DoNotOptimize(renderer.renderFrame(*window));
    }
}
BENCHMARK(BM_ThreeHundredMovingLabels)->Unit(benchmark::kMillisecond);

} // namespace

// Supplies `main`, which is why the resources folder is set while a screen is built.
BENCHMARK_MAIN();
