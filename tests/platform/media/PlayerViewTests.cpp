/*
 * Checks the player's layer and its view controller against a Player that loads a small HLS movie
 * from the harness's mock backend. The fixture writes the movie, serves its folder and waits for
 * the player to be ready. The tests then put a layer or controller into the harness window, tap
 * controls or move time on, and compare labels, button symbols, player state and rendered pixels.
 * Changes have to be drained or waited for before they are read, which is why most checks follow a
 * call to the harness.
 */
#include <gtest/gtest.h>

#include "MediaTestSupport.h"
#include "platform/core/Clock.h"
#include "platform/media/TestPattern.h"
#include "platform/media/playback/PlayerLayer.h"
#include "platform/media/playback/PlayerViewController.h"
#include "platform/render/Snapshot.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/views/Window.h"
#include "support/MediaFixtures.h"
#include "support/MockBackend.h"
#include "support/ScreenHarness.h"
#include "support/TempHome.h"

using media::Player;
using media::PlayerLayer;
using media::PlayerViewController;
using media::TestPattern;
using media::VideoGravity;
using testsupport::ScreenHarness;

namespace {

class PlayerViewTest : public ::testing::Test {
protected:
    // The movie has to be on disk before the player asks for it, and the wait runs the harness
    // until the player is ready or 10 seconds have gone. A timeout is noted with EXPECT, so the
    // player is still returned and the test goes on to its own checks.
    std::shared_ptr<Player> readyPlayer() {
        testsupport::writeTestMovie(home.path(), "movie.m3u8", media::AssetWriter::FileType::HLS);
        const auto base = testsupport::serveFolder(harness.backend(), home.path());
        auto player = Player::make(*core::URL::parse(base + "movie.m3u8"));
        EXPECT_TRUE(harness.waitUntil([&] { return player->status() == Player::Status::ReadyToPlay; }, 10));
        return player;
    }

    // Declared before the harness and so destroyed after it: the served files are still there
    // while the harness is taken down.
    testsupport::TempHome home;
    ScreenHarness harness{{320, 240}};
};

TEST_F(PlayerViewTest, LayerShowsThePictureByItsGravityInSnapshots) {
    auto player = readyPlayer();
    auto host = std::make_shared<ui::View>();
    host->setBackgroundColor(ui::Color::fromHex(0x0000FF));
    harness.show(host);
    // 96 × 64 pictures (3:2) in a 200 × 100 layer (2:1).
    struct Case {
        // ResizeAspect takes the smaller scale, 100 / 64 = 1.5625: the picture is 150 wide, with
        // 25 left at each side. ResizeAspectFill takes the larger, 200 / 96 = 2.0833: it is
        // 133.333 high and starts 16.667 above the layer. Resize scales each side by itself.
        VideoGravity gravity;
        core::Rect videoRect;
        bool blueAtSide;
    } cases[] = {
        {VideoGravity::ResizeAspect, {25, 0, 150, 100}, true},
        {VideoGravity::ResizeAspectFill, {0, -16.6667, 200, 133.333}, false},
        {VideoGravity::Resize, {0, 0, 200, 100}, false},
    };
    for (const auto& c : cases) {
        auto layer = PlayerLayer::make(player);
        layer->setVideoGravity(c.gravity);
        layer->setFrame({60, 70, 200, 100});
        host->layer().addSublayer(layer);
        EXPECT_TRUE(layer->isReadyForDisplay());
        const auto rect = layer->videoRect();
        EXPECT_NEAR(rect.origin.x, c.videoRect.origin.x, 0.01);
        EXPECT_NEAR(rect.origin.y, c.videoRect.origin.y, 0.01);
        EXPECT_NEAR(rect.width(), c.videoRect.width(), 0.01);
        EXPECT_NEAR(rect.height(), c.videoRect.height(), 0.01);

        const auto pixels = ui::renderPixels(harness.window(), 1);
        // Ten pixels into the layer lies within the 25 pixel bar that only ResizeAspect leaves, so
        // the host's blue shows there in that case alone.
        const auto side = pixels.pixel(60 + 10, 70 + 50);
        EXPECT_EQ(side.b == 255 && side.r == 0 && side.g == 0, c.blueAtSide) << static_cast<int>(c.gravity);
        // Above and below the layer nothing is drawn, also when the picture overflows it.
        EXPECT_EQ(pixels.pixel(160, 65), (ui::PixelBuffer::Rgba{0, 0, 255, 255}));
        // The filled picture would reach from about y = 53 to y = 187 if it were not clipped, so
        // it would cover both this point and the one at 65.
        EXPECT_EQ(pixels.pixel(160, 175), (ui::PixelBuffer::Rgba{0, 0, 255, 255}));
        if (c.gravity == VideoGravity::Resize) {
            // The picture itself, frame number and all, stretched over the layer.
            ui::PixelBuffer inside(200, 100);
            for (int y = 0; y < 100; ++y)
                for (int x = 0; x < 200; ++x) inside.setPixel(x, y, pixels.pixel(60 + x, 70 + y));
            // Frame 0, as the player was never told to play.
            EXPECT_EQ(TestPattern::frameNumber(inside), 0u);
            ASSERT_TRUE(harness.snapshot("media/player-layer.png", 1));
        }
        // Without this the next case's layer would be drawn over this one, and the blue expected
        // at its side would be hidden.
        layer->removeFromSuperlayer();
    }
}

TEST_F(PlayerViewTest, ControllerPlaysPausesAndSeeksFromItsControls) {
    auto player = readyPlayer();
    auto controller = std::make_shared<PlayerViewController>();
    controller->setPlayer(player);
    harness.setRoot(controller);
    EXPECT_TRUE(controller->isReadyForDisplay());
    EXPECT_TRUE(ScreenHarness::isHidden(controller->closeButton())); // embedded: nothing to close
    EXPECT_EQ(ScreenHarness::symbolName(controller->playPauseButton()), "play.circle.fill");
    EXPECT_EQ(ScreenHarness::text(controller->remainingTimeLabel()), "-0:03");

    ASSERT_TRUE(harness.tap(harness.findById("player.playPause")));
    EXPECT_EQ(player->rate(), 1);
    EXPECT_EQ(ScreenHarness::symbolName(controller->playPauseButton()), "pause.circle.fill");
    // Enough has to be buffered to cover the 1.5 seconds played next, or playback could stall and
    // the times below would fall short.
    ASSERT_TRUE(mediatest::waitBuffered(*player, 1.6));
    harness.advance(1.5);
    // Labels drop the fraction: 1.5 seconds read as 0:01.
    EXPECT_EQ(ScreenHarness::text(controller->elapsedTimeLabel()), "0:01");
    EXPECT_NEAR(controller->scrubber().value(), 1.5, 0.26);

    ASSERT_TRUE(harness.tap(harness.findById("player.playPause")));
    EXPECT_EQ(player->rate(), 0);
    const double pausedAt = player->currentTime();
    harness.advance(1.0);
    EXPECT_DOUBLE_EQ(player->currentTime(), pausedAt);

    // Letting go of the scrubber near the end seeks there.
    controller->scrubber().setValue(2.63);
    // The seek hangs on the event, so it is sent by hand after the value is set, as a user's drag
    // would send it.
    controller->scrubber().sendActions(ui::ControlEvent::ValueChanged);
    // Both are awaited, since the player's time can reach the target before the picture that
    // belongs to it, frame 39, has been decoded.
    ASSERT_TRUE(harness.waitUntil([&] {
        return std::abs(player->currentTime() - 2.63) < 1e-6 && player->currentFrame() &&
               TestPattern::frameNumber(*player->currentFrame()) == 39u;
    }));
    harness.drain();
    EXPECT_EQ(ScreenHarness::text(controller->remainingTimeLabel()), "-0:00");
    EXPECT_TRUE(harness.snapshot("media/player-controller.png", 2));
}

TEST_F(PlayerViewTest, PresentedControllerCloses) {
    auto player = readyPlayer();
    auto base = std::make_shared<ui::ViewController>();
    harness.setRoot(base);
    auto controller = std::make_shared<PlayerViewController>();
    controller->setPlayer(player);
    base->present(controller, false);
    harness.drain();
    ASSERT_FALSE(ScreenHarness::isHidden(controller->closeButton()));
    ASSERT_TRUE(harness.tap(&controller->closeButton()));
    // Gives the dismissal time to finish; only then is the presented controller gone from its
    // base.
    harness.advance(1.0);
    EXPECT_EQ(base->presentedViewController(), nullptr);

    // Without controls there is nothing to tap.
    controller->setShowsPlaybackControls(false);
    // The controller has left the screen by now, so the button's own flag is read.
    EXPECT_TRUE(controller->closeButton().isHidden());
}

// Follows one controller from no player, through a failed one, to a working one. The failure label
// replaces the play button and has to give way again when the player is replaced.
TEST_F(PlayerViewTest, AFailedPlayerSaysSoOverThePicture) {
    auto controller = std::make_shared<PlayerViewController>();
    harness.setRoot(controller);
    harness.drain();
    EXPECT_TRUE(ScreenHarness::isHidden(controller->failureLabel()));
    // Asked to play, as a screen does at once, and the media is not there.
    auto player = Player::make(*core::URL::parse(harness.backend().origin() + "/media/missing.m3u8"));
    controller->setPlayer(player);
    player->play();
    ASSERT_TRUE(harness.waitUntil([&] { return player->status() == Player::Status::Failed; }, 10));
    harness.drain();
    EXPECT_TRUE(ScreenHarness::isVisible(controller->failureLabel()));
    // In the user's words alone, and no control to play or pause what cannot play.
    EXPECT_EQ(controller->failureLabel().text(), "无法播放\n找不到该媒体");
    EXPECT_TRUE(ScreenHarness::isHidden(controller->playPauseButton()));
    auto shown = harness.snapshot("media/player-failed.png");
    EXPECT_TRUE(shown) << shown.error();

    // Setting a new player must clear what the failed one left behind, without a new controller.
    controller->setPlayer(readyPlayer());
    harness.drain();
    EXPECT_TRUE(ScreenHarness::isHidden(controller->failureLabel()));
    EXPECT_TRUE(ScreenHarness::isVisible(controller->playPauseButton()));
}

TEST(PlayerViewControllerFormat, TimesReadAsMinutesAndSeconds) {
    struct Case {
        double seconds;
        const char* text;
    } cases[] = {{0, "0:00"}, {5.9, "0:05"}, {65, "1:05"}, {3723, "1:02:03"}, {-3, "0:00"}, {std::nan(""), "0:00"}};
    // Fractions are cut, not rounded (5.9 gives 0:05). Hours appear once there are any: 3723 = 1 ×
    // 3600 + 2 × 60 + 3 gives 1:02:03. Negative times and NaN read as 0:00.
    for (const auto& c : cases) EXPECT_EQ(PlayerViewController::formatTime(c.seconds), c.text) << c.seconds;
}

} // namespace
