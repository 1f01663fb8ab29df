/*
 * Checks the shared pasteboard by itself and then joined to a host's clipboard. Once a bridge is
 * set, strings are written through to it and reads take up text that changed on the desktop side.
 * The fixture detaches the bridge and clears the board around each test, since the board outlives
 * them.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/ui/images/Image.h"
#include "platform/ui/input/InputSinks.h"
#include "platform/ui/system/Pasteboard.h"

namespace {

using ui::Pasteboard;

// The desktop's clipboard, as a host reaches it.
class FakeDesktop final : public ui::ClipboardBridge {
public:
    std::optional<std::string> content;
    std::optional<std::string> text() const override { return content; }
    void setText(const std::string& text) override { content = text; }
};

class PasteboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        board.setBridge(nullptr);
        board.clear();
    }
    void TearDown() override {
        board.setBridge(nullptr);
        board.clear();
    }
    Pasteboard& board = Pasteboard::general();
};

TEST_F(PasteboardTest, HoldsAStringOrAnImage) {
    EXPECT_FALSE(board.hasStrings());
    EXPECT_FALSE(board.hasImages());
    const long start = board.changeCount();
    board.setString("礼包码 GIFT-2026");
    EXPECT_EQ(board.string(), "礼包码 GIFT-2026");
    auto image = ui::Image::fromColor(ui::Color::redColor(), {4, 4});
    board.setImage(image);
    EXPECT_EQ(board.image(), image);
    EXPECT_FALSE(board.string());
    // An empty string is still content: it displaces the image and reads back as "", not as
    // nullopt.
    board.setString("");
    EXPECT_EQ(board.string(), "");
    EXPECT_FALSE(board.image());
    // Three writes make three changes; the reads in between add none.
    EXPECT_EQ(board.changeCount(), start + 3);
}

TEST_F(PasteboardTest, TheHostsClipboardCarriesTheString) {
    board.setString("before the window");
    FakeDesktop desktop;
    board.setBridge(&desktop);
    EXPECT_EQ(desktop.content, "before the window");

    board.setString("复制到桌面");
    EXPECT_EQ(desktop.content, "复制到桌面");
    desktop.content = "copied in another program";
    EXPECT_EQ(board.string(), "copied in another program");

    // An image stays ours until the desktop gets new text.
    auto image = ui::Image::fromColor(ui::Color::blueColor());
    board.setImage(image);
    EXPECT_EQ(board.image(), image);
    EXPECT_FALSE(board.string());
    desktop.content = "newer text";
    // Nobody tells the board about the new text; it notices on this read and drops its image.
    EXPECT_FALSE(board.image());
    EXPECT_EQ(board.string(), "newer text");

    // Without the host the last string stays on the pasteboard.
    board.setBridge(nullptr);
    // Written after the bridge is detached, so the board no longer sees it.
    desktop.content = "gone";
    EXPECT_EQ(board.string(), "newer text");
}

} // namespace
