/*
 * Fetches pictures and a live stream from the sample back end through the app's own image fetcher
 * and player, to show that the served bytes are usable and not merely present. Addresses come
 * partly from API replies and partly from known names under the back end's origin. Both paths are
 * asynchronous, so the tests wait on a condition before they look at a result.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Services/Endpoints/AccountEndpoints.h"
#include "Services/Endpoints/LiveStreamEndpoints.h"
#include "platform/core/URL.h"
#include "platform/core/URLSession.h"
#include "platform/media/playback/Player.h"
#include "platform/media/playback/PlayerItem.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/images/ImageFetcher.h"
#include "support/SampleBackendTest.h"

namespace {

// What the sample back end serves besides the API: its pictures decode in the app's own decoders,
// and its live rooms play in the app's own player.
class SampleBackendMediaTest : public testsupport::SampleBackendTest {
protected:
    // Blocks until the fetcher has called back. A null result means that no picture came of the
    // address, which the refusal checks rely on.
    std::shared_ptr<ui::Image> fetchPicture(const std::string& url) {
        bool done = false;
        std::shared_ptr<ui::Image> picture;
        ui::ImageFetcher::shared().fetch(url, [&](std::shared_ptr<ui::Image> image) {
            picture = std::move(image);
            done = true;
        });
        waitUntil([&done] { return done; });
        return picture;
    }
};

TEST_F(SampleBackendMediaTest, PicturesInRepliesDecodeAtTheirSizes) {
    signInAsSample();
    std::optional<UserItem> me = value<UserItem>([](auto done) { NetworkService::getUserProfile(done); });
    std::optional<LiveRoomItem> room =
        value<LiveRoomItem>([](auto done) { NetworkService::getLiveRoomDetail(1, done); });
    ASSERT_TRUE(me && me->avatar && room && room->coverUrl);

    struct Case {
        std::string url;
        core::Size size;
    };
    // The first two addresses are taken from replies and the others are built from names; the
    // wallpaper's name also carries its size, 270x480.
    const Case cases[] = {
        {*me->avatar, {200, 200}},
        {*room->coverUrl, {640, 360}},
        {backend().origin() + "/media/pictures/product-1.png", {400, 400}},
        {backend().origin() + "/media/pictures/banner-1.png", {750, 300}},
        {backend().origin() + "/media/pictures/wallpaper-1-270x480.png", {270, 480}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(c.url.rfind(backend().origin(), 0), 0u) << "served by the back end itself";
        std::shared_ptr<ui::Image> picture = fetchPicture(c.url);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->size(), c.size);
    }
    // Neither a path that climbs out of the pictures folder nor a well-formed name that nothing
    // uses may yield a picture.
    EXPECT_FALSE(fetchPicture(backend().origin() + "/media/pictures/../users.png"));
    EXPECT_FALSE(fetchPicture(backend().origin() + "/media/pictures/cover-made-up-256x256.png"))
        << "only names the data uses";
}

TEST_F(SampleBackendMediaTest, ASampleRoomPlaysLiveVideoWithSound) {
    std::optional<LiveRoomItem> room =
        value<LiveRoomItem>([](auto done) { NetworkService::getLiveRoomDetail(1, done); });
    ASSERT_TRUE(room && room->hlsUrl);
    // The first start of a back end in a fresh build folder makes the video in the background.
    ASSERT_TRUE(testsupport::SampleBackend::waitForVideo(*room->hlsUrl)) << "the room's video was never made";
    auto player = media::Player::make(*core::URL::parse(*room->hlsUrl));
    // Loading may end in success or failure, and both leave Unknown. The next assertion tells them
    // apart and prints the player's error, and the item's properties are read only after it.
    ASSERT_TRUE(waitUntil([&] { return player->status() != media::Player::Status::Unknown; }, 30.0));
    ASSERT_EQ(player->status(), media::Player::Status::ReadyToPlay) << player->errorText();
    const media::PlayerItem& item = *player->currentItem();
    EXPECT_TRUE(item.isLive());
    EXPECT_TRUE(item.hasAudio());
    EXPECT_EQ(item.presentationSize(), (core::Size{640, 360}));
    player->play();
    // Playback need not have begun when play() returns, so the state is waited for.
    EXPECT_TRUE(waitUntil([&] { return player->timeControlStatus() == media::Player::TimeControlStatus::Playing; }));
}

} // namespace
