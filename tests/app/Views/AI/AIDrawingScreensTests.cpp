/*
 * Checks how two screens turn a prompt into a picture: a POST returns an address, and a GET to
 * that address fetches the bytes. The fixture serves real PNGs and one HTML page from the mock
 * server, so good and unusable addresses take the same route. The screens differ in what happens
 * to an earlier picture: the drawing screen keeps it when a later attempt fails, while the image
 * generation screen clears it as soon as a new request starts. The save tests press the shown
 * picture and look at the album's place on disk.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AIScreenTest.h"
#include "Navigation/Screens/AI.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/system/PhotoAlbum.h"
#include "support/StateSnapshots.h"

// The drawing and the image generation screens: their bodies, the picture downloaded from the
// address of the answer, and saving it from the image generation screen.
namespace {

using nlohmann::json;
using testsupport::MockReply;

constexpr const char* imagePath = "/ai-tools/image/generate";

// Encodes a plain 64 by 48 picture as a real PNG, so the screen's own decoding runs on it. The
// bytes are returned as a string because the mock reply takes its body as text.
std::string pngBytes(const ui::Color& color) {
    const std::vector<std::uint8_t> png = ui::Image::fromColor(color, {64, 48})->pngData();
    return std::string(png.begin(), png.end());
}

class AIDrawingScreensTest : public AIScreenTest {
protected:
    void SetUp() override {
        AIScreenTest::SetUp();
        // Registered from the server's root, since address() builds its URLs from the origin
        // alone.
        backend().onRoot("GET", "/pictures/red.png",
                         MockReply::text(pngBytes(ui::Color::redColor()), 200, "image/png"));
        backend().onRoot("GET", "/pictures/blue.png",
                         MockReply::text(pngBytes(ui::Color::blueColor()), 200, "image/png"));
        // The status is 200, so the download itself succeeds and the failure comes from bytes that
        // are not a picture.
        backend().onRoot("GET", "/pictures/page.png", MockReply::text("<html>not found</html>", 200, "text/html"));
    }
    std::string address(const std::string& name) const { return harness->backend().origin() + "/pictures/" + name; }
    // The picture's view is told from other image views by its height of exactly 300, so a change
    // to that height must be made here too. Null when no view matches.
    ui::ImageView* pictureView() const {
        return harness->find<ui::ImageView>([](const ui::ImageView& view) { return view.frame().height() == 300; });
    }
    // Null when the view is missing as well as when it has no image yet.
    std::shared_ptr<ui::Image> picture() const { return pictureView() ? pictureView()->image() : nullptr; }
    bool waitForPicture() {
        const bool shown = harness->waitUntil([&] { return picture() != nullptr; });
        harness->layout();
        return shown;
    }
    // The prompt typed into whichever input the screen has.
    void prompt(const std::string& text) {
        // The casts give both branches one type, as one screen has a single-line field and the
        // other a text view.
        typeInto(inputField() ? static_cast<ui::View*>(inputField()) : static_cast<ui::View*>(inputTextView()), text);
    }
    // Has a picture made and shown, and presses it.
    void generateAndPressThePicture() {
        backend().on("POST", imagePath, MockReply::envelope({{"imageUrl", address("red.png")}}));
        prompt("海边日落");
        tapButton("生成图片");
        ASSERT_TRUE(waitForPicture());
        // The press below goes to a point in the window, so the keyboard has to be gone and the
        // view scrolled into sight first.
        dismissKeyboard();
        ASSERT_TRUE(harness->scrollTo(pictureView()));
        longPressPicture();
    }
    // Presses the picture for a second with a little movement, as a finger does.
    void longPressPicture() {
        // The frame is read at the moment of the press, because scrolling changes it. The finger
        // ends 4 across and 3 down from the centre, 5 points away, and the press must still count
        // as a long one.
        const core::Rect frame = testsupport::ScreenHarness::frameInWindow(*pictureView());
        harness->drag({frame.midX(), frame.midY()}, {frame.midX() + 4, frame.midY() + 3}, 1.2);
        harness->layout();
    }
};

TEST_F(AIDrawingScreensTest, EachScreenSendsItsOwnStyleValues) {
    // A null choice leaves the style the screen opens with. The same label can stand for different
    // values: "油画" is "oil" on the drawing screen and "oil_painting" on the image generation
    // screen.
    struct Case {
        const char* screen;
        const char* choice;
        const char* style;
    };
    const Case cases[] = {
        {"drawing", nullptr, "realistic"}, {"drawing", "油画", "oil"},        {"drawing", "水彩", "watercolor"},
        {"image", nullptr, "realistic"},   {"image", "油画", "oil_painting"}, {"image", "像素", "pixel"},
    };
    // With an empty address there is nothing to download, which keeps this test to the request
    // bodies.
    backend().on("POST", imagePath, MockReply::envelope({{"imageUrl", ""}}));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " " + c.style);
        backend().clearRequests();
        const bool drawing = std::string(c.screen) == "drawing";
        open(drawing ? Screens::makeAIDrawing() : Screens::makeAIImageGenerate());
        EXPECT_EQ(navigation->topViewController()->title(), drawing ? "AI 绘画" : "AI 画图");
        EXPECT_EQ(optionRows().at(0)->numberOfSegments(), drawing ? 4 : 5);
        if (c.choice) choose(c.choice);
        // The first tap comes with an empty prompt and the second with two spaces. The single body
        // expected below shows both that the empty one was not sent and that spaces are sent
        // untrimmed.
        tapButton("生成图片");
        prompt("  ");
        tapButton("生成图片");
        waitForRequests("POST", imagePath, 1);
        EXPECT_EQ(bodies(imagePath), (std::vector<json>{{{"prompt", "  "}, {"style", c.style}}}))
            << "empty sends nothing";
    }
}

TEST_F(AIDrawingScreensTest, DrawingShowsTheDownloadedPictureAndKeepsItThroughSilentFailures) {
    open(Screens::makeAIDrawing());
    auto answer = std::make_shared<testsupport::MockGate>();
    // The address comes as "image_url" here and as "imageUrl" in the other replies; the screen has
    // to read both.
    backend().on("POST", imagePath, MockReply::envelope({{"image_url", address("red.png")}}).heldUntil(answer));
    prompt("一只猫");
    tapButton("生成图片");
    waitForRequests("POST", imagePath, 1);
    // This screen renames its button while it waits, whereas the image generation screen keeps the
    // title and just disables it.
    ui::Button* busy = buttonTitled("生成中...");
    ASSERT_TRUE(busy);
    EXPECT_FALSE(testsupport::ScreenHarness::isEnabled(*busy));
    answer->open();
    ASSERT_TRUE(waitForPicture());
    // Keeping the pointer lets the checks below ask for the very same image object, not merely one
    // that looks alike.
    auto first = picture();
    ASSERT_TRUE(buttonTitled("生成图片"));
    dismissKeyboard();
    harness->layout();
    EXPECT_TRUE(harness->snapshot("ai/drawing.png"));

    // In turn: no address, text that is no address, a scheme other than HTTP, a path without a
    // registered picture, and a page that is not an image.
    for (const std::string& bad : {std::string(""), std::string("不是地址"), std::string("ftp://127.0.0.1/x.png"),
                                   address("missing.png"), address("page.png")}) {
        SCOPED_TRACE(bad);
        backend().on("POST", imagePath, MockReply::envelope({{"imageUrl", bad}}));
        // The prompt is still in the input, so a tap alone asks again.
        tapButton("生成图片");
        // The answer, and the fetch of its address if it starts one, come and are handled.
        ASSERT_TRUE(harness->waitForRepliesOnTheirWay());
        EXPECT_EQ(picture(), first) << "the earlier picture stays";
        EXPECT_TRUE(harness->toastTexts().empty()) << "silently";
    }
    // Unlike a bad address, an error from the generation request itself is told to the user.
    backend().on("POST", imagePath, MockReply::envelope(nullptr, 500, "生成失败"));
    tapButton("生成图片");
    EXPECT_TRUE(waitForToast("生成失败"));
    EXPECT_EQ(picture(), first);
}

TEST_F(AIDrawingScreensTest, ImageGenerationSpinsWithAnEmptyPictureUntilTheAnswer) {
    open(Screens::makeAIImageGenerate());
    // A first picture is made and shown so that the clearing by the second request can be seen.
    backend().on("POST", imagePath, MockReply::envelope({{"imageUrl", address("red.png")}}));
    prompt("城市夜景");
    tapButton("生成图片");
    ASSERT_TRUE(waitForPicture());

    auto answer = std::make_shared<testsupport::MockGate>();
    backend().on("POST", imagePath, MockReply::envelope({{"imageUrl", address("blue.png")}}).heldUntil(answer));
    tapButton("生成图片");
    waitForRequests("POST", imagePath, 2);
    auto* indicator = harness->find<ui::ActivityIndicatorView>();
    ASSERT_TRUE(indicator);
    EXPECT_TRUE(indicator->isAnimating());
    EXPECT_FALSE(picture()) << "a new request clears the picture";
    ui::Button* button = buttonTitled("生成图片");
    ASSERT_TRUE(button);
    EXPECT_FALSE(testsupport::ScreenHarness::isEnabled(*button));
    answer->open();
    ASSERT_TRUE(waitForPicture());
    EXPECT_FALSE(harness->find<ui::ActivityIndicatorView>()) << "stopped and hidden";
    EXPECT_TRUE(testsupport::ScreenHarness::isEnabled(*buttonTitled("生成图片")));

    // The blue picture went when this request started, and the failure does not bring it back.
    backend().on("POST", imagePath, MockReply::envelope(nullptr, 500, "生成失败"));
    tapButton("生成图片");
    EXPECT_TRUE(waitForToast("生成失败"));
    EXPECT_FALSE(picture()) << "a failure leaves no picture";
}

TEST_F(AIDrawingScreensTest, ALongPressSavesThePictureOnce) {
    open(Screens::makeAIImageGenerate());
    const std::filesystem::path album = ui::PhotoAlbum::directory();
    // Counts the regular files in the album and gives 0 while the directory does not exist, as
    // iterating over a missing directory would throw.
    auto saved = [&] {
        std::size_t count = 0;
        if (std::filesystem::exists(album))
            for (const auto& entry : std::filesystem::directory_iterator(album))
                count += entry.is_regular_file() ? 1 : 0;
        return count;
    };
    ASSERT_TRUE(harness->scrollTo(pictureView()));
    // The view is there but empty, so this press must end without a file and without a toast.
    longPressPicture();
    harness->drain();
    EXPECT_EQ(saved(), 0u) << "no picture, nothing to save";
    EXPECT_TRUE(harness->toastTexts().empty());

    generateAndPressThePicture();
    EXPECT_TRUE(waitForToast("已保存到相册"));
    // The finger moves during the press and then lifts, so a handler that ran again for the
    // movement or the lift would leave more than one file.
    EXPECT_EQ(saved(), 1u) << "one press, one save";
    EXPECT_TRUE(harness->snapshot("ai/image-generate.png"));
}

// A save the album refuses says why in the user's words (never the system's English for it).
TEST_F(AIDrawingScreensTest, ASaveThatFailsSaysWhyInChinese) {
    open(Screens::makeAIImageGenerate());
    const std::filesystem::path album = ui::PhotoAlbum::directory();
    // The parent must exist first, or the stream below could not create its file. The stream is a
    // temporary that closes at the end of its statement, so the file is in place before the
    // picture is pressed.
    std::filesystem::create_directories(album.parent_path());
    std::ofstream(album) << "a file where the album should be";
    generateAndPressThePicture();
    EXPECT_TRUE(waitForToast("无法保存图片: 该位置不是文件夹"));
    // The toast in full, past its spring.
    harness->advance(0.3);
    EXPECT_TRUE(testsupport::snapshotState(*harness, "ai/image-generate-save-failed", true));
}

} // namespace
