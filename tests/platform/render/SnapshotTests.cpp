/*
 * Renders small view trees off screen and checks the resulting pixels. One group draws a whole
 * screen or a single view once and looks at its size, a sample pixel and the written file. The
 * other keeps one window renderer alive over a series of changes and, after each frame, compares
 * its picture byte for byte with a fresh full draw of the same window at the same scale. Each
 * frame builds on the picture the frame before left behind, so the order of the changes is part of
 * those tests.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/render/DamageTracker.h"
#include "platform/render/Snapshot.h"
#include "platform/render/WindowRenderer.h"
#include "platform/ui/drawing/GraphicsContext.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layers/GradientLayer.h"
#include "platform/ui/text/TextLayout.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/VisualEffectView.h"
#include "platform/ui/views/Window.h"
#include "support/ManualClockTest.h"
#include "support/ScreenHarness.h"

using ui::Color;
using ui::Font;
using ui::PixelBuffer;
using ui::Rect;
using ui::View;

namespace {

// An empty ORV_BUILD_DIR counts as unset; taken as it is, it would give a relative path and the
// pictures would land in the working directory.
std::filesystem::path buildDir() {
    const char* dir = std::getenv("ORV_BUILD_DIR");
    return dir && *dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path();
}

// The least a label needs: a text drawn at its top left.
class TextView : public View {
public:
    TextView(const Rect& frame, const std::string& text, const Font& font, const Color& color)
        : View(frame),
          layout_(text, font, color) {
        layout_.setNumberOfLines(0);
    }
    void draw(ui::GraphicsContext& context, const Rect& rect) override { context.drawText(layout_, rect); }

private:
    ui::TextLayout layout_;
};

class SymbolView : public View {
public:
    SymbolView(const Rect& frame, const std::string& name, const Color& tint)
        : View(frame),
          image_(ui::Image::systemName(name, 24)) {
        // The tint is kept on the view and read again in draw(), so a later change of it needs no
        // new image.
        setTintColor(tint);
    }
    void draw(ui::GraphicsContext& context, const Rect& rect) override {
        // A null image draws nothing, so a symbol name without a picture leaves a gap and does not
        // crash the draw.
        if (image_) context.drawImage(*image_, rect, ui::ContentMode::ScaleAspectFit, tintColor());
    }

private:
    std::shared_ptr<ui::Image> image_;
};

class SnapshotTest : public testsupport::ManualClockTest {};

TEST_F(SnapshotTest, WritesASampleScreenForReview) {
    auto window = std::make_shared<ui::Window>(Rect(0, 0, 390, 844));
    auto gradient = ui::GradientLayer::make();
    gradient->setFrame(Rect(0, 0, 390, 844));
    gradient->setColors({Color::fromHex(0x0A0E27), Color::fromHex(0x1A1F3A), Color::fromHex(0x1677FF)});
    // Index 0 puts the gradient beneath the layers of the title, symbols and card added
    // afterwards.
    window->layer().insertSublayer(gradient, 0);

    auto title = std::make_shared<TextView>(Rect(24, 80, 342, 40), "欢迎来到 Quenvaro 电竞社区",
                                            Font::systemFont(24, ui::FontWeight::Bold), Color::white());
    window->addSubview(title);
    const char* symbols[] = {"house.fill", "gamecontroller.fill", "trophy.fill", "message.fill", "person.fill"};
    // The symbols start at x = 40, 106, 172, 238 and 304; the last ends at 344, inside the 390
    // wide window.
    for (int i = 0; i < 5; ++i)
        window->addSubview(
            std::make_shared<SymbolView>(Rect(40 + i * 66, 150, 40, 40), symbols[i], Color::fromHex(0x00F5FF)));

    auto card = std::make_shared<View>(Rect(24, 230, 342, 160));
    card->setBackgroundColor(Color::fromHex(0x1E2442));
    card->layer().setCornerRadius(16);
    card->layer().setShadowColor(Color::fromHex(0x00F5FF));
    card->layer().setShadowOpacity(0.6);
    card->layer().setShadowRadius(12);
    card->layer().setShadowOffset({0, 4});
    card->addSubview(std::make_shared<TextView>(Rect(16, 16, 310, 130),
                                                "今日赛事：星际联赛决赛 20:00 开战，点击进入直播间观看精彩对决！",
                                                Font::systemFont(16), Color::fromHex(0xB8C1EC)));
    window->addSubview(card);

    const auto path = buildDir() / "snapshots" / "sample-screen.png";
    // Scale 3 turns 390 x 844 points into the 1170 x 2532 pixels expected below.
    auto result = testsupport::ScreenHarness::snapshotOf(*window, path, 3);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(result->width(), 1170);
    EXPECT_EQ(result->height(), 2532);
    ASSERT_TRUE(std::filesystem::exists(path));
    auto reread = ui::Image::fromFile(path);
    ASSERT_TRUE(reread);
    // At scale 3 this pixel is the point (200, 300), inside the card, so the comparison looks at
    // drawn content and not just at the backdrop.
    EXPECT_EQ(reread->pixels().pixel(600, 900), result->pixel(600, 900));
    std::cout << "sample screen: " << path << "\n";
}

TEST_F(SnapshotTest, OneViewIsDrawnAtItsOwnBoundsAndWriteErrorsAreReported) {
    auto root = std::make_shared<View>(Rect(0, 0, 200, 200));
    auto child = std::make_shared<View>(Rect(100, 100, 20, 10));
    child->setBackgroundColor(Color(0, 1, 0));
    root->addSubview(child);
    // The child sits at (100, 100) in its parent, yet the picture is 20 x 10 points at scale 2 and
    // green from pixel (0, 0): its place in the parent plays no part.
    const PixelBuffer p = ui::renderPixels(*child, 2);
    EXPECT_EQ(p.width(), 40);
    EXPECT_EQ(p.height(), 20);
    EXPECT_EQ(p.pixel(0, 0), (PixelBuffer::Rgba{0, 255, 0, 255}));

    // Nobody can create a folder under /proc, not even root, so this write fails on any Linux
    // machine.
    auto failed = ui::snapshot(*child, "/proc/no-such-dir/shot.png", 1);
    ASSERT_FALSE(failed);
    EXPECT_FALSE(failed.error().empty());
}

// Two opaque views far apart on a white window: a spans 10 to 40 and b 120 to 160 on both axes, so
// a change of one gives no reason to repaint the other.
class DamageTest : public testsupport::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        window = std::make_shared<ui::Window>(Rect(0, 0, 200, 200));
        window->setBackgroundColor(Color(1, 1, 1));
        a = std::make_shared<View>(Rect(10, 10, 30, 30));
        a->setBackgroundColor(Color(1, 0, 0));
        b = std::make_shared<View>(Rect(120, 120, 40, 40));
        b->setBackgroundColor(Color(0, 0, 1));
        window->addSubview(a);
        window->addSubview(b);
    }

    // One single rectangle must hold all of r; several that cover it only together do not count.
    static bool covers(const std::vector<Rect>& rects, const Rect& r) {
        for (const Rect& d : rects)
            if (d.minX() <= r.minX() && d.minY() <= r.minY() && d.maxX() >= r.maxX() && d.maxY() >= r.maxY())
                return true;
        return false;
    }
    // Overlapping rectangles are counted twice, so the sum is never less than the area really
    // repainted and the limit checked with it errs on the strict side.
    static double area(const std::vector<Rect>& rects) {
        double total = 0;
        for (const Rect& r : rects) total += r.width() * r.height();
        return total;
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<View> a, b;
};

// A picture made ahead of the first frame (the window's size known at start-up, or a guess that
// turned out wrong) draws the same frames as one made by the first frame.
TEST_F(DamageTest, APictureMadeAheadDrawsTheSameFrames) {
    window->setBackgroundColor(Color(1, 1, 1, 0)); // nothing opaque under the translucent view
    // The exact size, one too narrow and too tall at once, and an empty one.
    for (const ui::Size prepared : {ui::Size{200, 200}, ui::Size{120, 300}, ui::Size{0, 0}}) {
        SCOPED_TRACE(std::to_string(prepared.width) + "x" + std::to_string(prepared.height));
        // The round before left the view blue, so each round has to start again from red.
        a->setBackgroundColor(Color(1, 0, 0, 0.5));
        ui::WindowRenderer renderer(2);
        renderer.prepare(prepared);
        EXPECT_TRUE(covers(renderer.renderFrame(*window), Rect(0, 0, 200, 200)));
        EXPECT_EQ(renderer.pixels().bytes(), ui::renderPixels(*window, 2).bytes());
        // Later frames clear what they repaint: a translucent view over its old self stays as light.
        a->setBackgroundColor(Color(0, 0, 1, 0.5));
        renderer.renderFrame(*window);
        EXPECT_EQ(renderer.pixels().bytes(), ui::renderPixels(*window, 2).bytes());
    }
}

TEST_F(DamageTest, OnlyWhatChangedIsRepaintedAndTheResultMatchesAFullDraw) {
    auto mask = ui::Layer::make();
    mask->setFrame(Rect(0, 0, 40, 20));
    mask->setBackgroundColor(Color(0, 0, 0));
    // The mask shows the upper 40 x 20 of b's 40 x 40, which leaves the lower half for the "mask
    // grows" case to uncover.
    b->layer().setMask(mask);
    ui::WindowRenderer renderer(2);
    const auto first = renderer.renderFrame(*window);
    EXPECT_TRUE(covers(first, Rect(0, 0, 200, 200)));
    EXPECT_TRUE(renderer.renderFrame(*window).empty()) << "nothing changed, nothing drawn";

    // The cases run in order on one renderer and build on each other. "move" must cover the old
    // place as well as the new one, or b would stay visible where it was. "mask grows" counts on
    // that move: the newly shown rows 20 to 40 of b, now at (60, 20), are the window's (60, 40,
    // 40, 20).
    struct Case {
        const char* name;
        std::function<void()> change;
        std::vector<Rect> mustCover;
    } cases[] = {
        {"colour", [&] { a->setBackgroundColor(Color(0, 1, 0)); }, {Rect(10, 10, 30, 30)}},
        {"move", [&] { b->setFrame(Rect(60, 20, 40, 40)); }, {Rect(120, 120, 40, 40), Rect(60, 20, 40, 40)}},
        {"mask grows", [&] { mask->setFrame(Rect(0, 0, 40, 40)); }, {Rect(60, 40, 40, 20)}},
        {"mask fades", [&] { mask->setOpacity(0.5); }, {Rect(60, 20, 40, 40)}},
        {"removal", [&] { a->removeFromSuperview(); }, {Rect(10, 10, 30, 30)}},
        {"redraw request", [&] { b->setNeedsDisplay(); }, {Rect(60, 20, 40, 40)}},
    };
    for (const auto& c : cases) {
        c.change();
        const auto rects = renderer.renderFrame(*window);
        for (const Rect& r : c.mustCover) EXPECT_TRUE(covers(rects, r)) << c.name;
        // The limit is 12000 square points; the largest case, the move, needs 2 x 1600 = 3200.
        EXPECT_LT(area(rects), 0.3 * 200 * 200) << c.name << ": far less than the window";
        const PixelBuffer incremental = renderer.pixels();
        const PixelBuffer full = ui::renderPixels(*window, 2);
        EXPECT_EQ(incremental.bytes(), full.bytes()) << c.name << ": repainting parts gives the same picture";
    }
}

TEST_F(DamageTest, AChangeBehindABlurRepaintsTheSameAsAFullDraw) {
    auto bar = std::make_shared<ui::VisualEffectView>(ui::BlurEffect{ui::BlurStyle::SystemThinMaterial});
    // The bar spans y 100 to 160 and lies over b, which spans 120 to 160 at first and 125 to 165
    // after the move, when 5 points stick out below the bar.
    bar->setFrame(Rect(0, 100, 200, 60));
    window->addSubview(bar);
    ui::WindowRenderer renderer(2);
    renderer.renderFrame(*window);
    // b lies half under the bar; changes of it reach the bar's blur only partly.
    const std::function<void()> changes[] = {
        [&] { b->setBackgroundColor(Color(0, 0.6, 0)); },
        [&] { b->setFrame(Rect(130, 125, 40, 40)); },
        [&] { b->setBackgroundColor(Color(1, 0.5, 0)); },
    };
    // Compared after every change, since a later repaint of the same place could hide an earlier
    // mistake.
    for (const auto& change : changes) {
        change();
        renderer.renderFrame(*window);
        EXPECT_EQ(renderer.pixels().bytes(), ui::renderPixels(*window, 2).bytes());
    }
}

} // namespace
