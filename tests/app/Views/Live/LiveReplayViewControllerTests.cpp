/*
 * Checks the replay player screen: the labels it makes from one replay, when it hands the video to
 * a player, what it shares and what takes the player's place when the load fails. The fixture's
 * open sets the reply, gives a new screen its replayId, shows it and waits for the request, so it
 * comes before any use of the other helpers. The tests keep two things apart: the player view
 * controller, which is a child of the screen, and the player inside it, which can be null while
 * the child is there.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "LiveDiscoveryScreenTest.h"
#include "Views/Live/LiveReplayViewController.h"
#include "platform/media/playback/Player.h"
#include "platform/media/playback/PlayerViewController.h"
#include "platform/ui/controllers/ActivityViewController.h"
#include "platform/ui/controls/Button.h"

namespace {

using nlohmann::json;
using posttest::MockReply;
using testsupport::ScreenHarness;

// The id is the one open asks for by default, and 3725 seconds read as 62 minutes. Only the video
// address varies between tests; a test that needs another field changed edits the returned object.
json replay(const std::string& videoUrl) {
    return {{"id", 4},
            {"title", "昨夜巅峰赛"},
            {"streamer_name", "星辰"},
            {"view_count", 8},
            {"video_url", videoUrl},
            {"duration", 3725},
            {"created_at", "2026-12-12 23:00:00"}};
}

class LiveReplayTest : public LiveDiscoveryScreenTest {
protected:
    // The reply and the replayId are both set before show, because showing the screen sends the
    // request. A test may call open repeatedly; each call replaces the reply and the screen.
    void open(MockReply reply, int64_t id = 4) {
        backend().on("GET", "/live/replays/{id}", std::move(reply));
        screen = std::make_shared<LiveReplayViewController>();
        screen->replayId = id;
        show(screen);
        waitForRequests("GET", "/live/replays/{id}", 1);
    }
    media::PlayerViewController* player() const { return findInChildren(); }
    // Looks at the screen's direct children only and returns the first player view controller, or
    // null when there is none. The screen keeps ownership, so the pointer must not outlive it.
    media::PlayerViewController* findInChildren() const {
        for (const auto& child : screen->children())
            if (auto* found = dynamic_cast<media::PlayerViewController*>(child.get())) return found;
        return nullptr;
    }
    // The button is told by its symbol; the result is null when the screen offers no sharing.
    ui::Button* shareButton() const {
        return harness->find<ui::Button>(
            [](const ui::Button& b) { return ScreenHarness::symbolName(b) == "square.and.arrow.up"; });
    }
    void tapShare() {
        harness->tap(shareButton());
        harness->advance(0.5);
    }

    std::shared_ptr<LiveReplayViewController> screen;
};

TEST_F(LiveReplayTest, LabelsPlaybackAndTheSharedLine) {
    const std::string video = backend().origin() + "/hls/replay.m3u8";
    open(MockReply::envelope(replay(video)));
    EXPECT_EQ(backend().requests("GET", "/live/replays/{id}").at(0).path, "/live/replays/4");
    EXPECT_TRUE(harness->findByText("昨夜巅峰赛"));
    EXPECT_TRUE(harness->findByText("主播: 星辰"));
    // The length as the replay list writes it, not a count of seconds of its own.
    EXPECT_TRUE(harness->findByText("8 次观看 · 62分钟"));
    ASSERT_TRUE(player());
    ASSERT_TRUE(player()->player());
    EXPECT_GT(player()->player()->rate(), 0) << "playback starts without a tap";
    EXPECT_TRUE(harness->snapshot("live/replay.png"));

    tapShare();
    auto* sheet = harness->presented<ui::ActivityViewController>();
    ASSERT_TRUE(sheet);
    // One item only: the sentence with the streamer and the title, without a link.
    ASSERT_EQ(sheet->activityItems().size(), 1u);
    EXPECT_EQ(std::get<std::string>(sheet->activityItems()[0]), "来看看 星辰 的直播回放 - 昨夜巅峰赛");
}

// Shown again, the replay is read again quietly: its figures follow, and the video plays on.
TEST_F(LiveReplayTest, ShownAgainItReadsTheReplayAgainAndPlaysOn) {
    const std::string video = backend().origin() + "/hls/replay.m3u8";
    open(MockReply::envelope(replay(video)));
    ASSERT_TRUE(player() && player()->player());
    // Kept for its address alone, to compare with the player after the second read; it is not used
    // to reach the player.
    const media::Player* playing = player()->player().get();
    json watched = replay(video);
    // Only the view count differs from the first reply, so a label that turns from 8 to 9 proves
    // the second reply was applied.
    watched["view_count"] = 9;
    backend().on("GET", "/live/replays/{id}", MockReply::envelope(watched));
    // An empty controller covers the screen and is taken off again, both without animation; coming
    // back into view is what starts the second read.
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    harness->advance(0.5);
    navigation->popViewController(false);
    harness->advance(0.5);
    waitForRequests("GET", "/live/replays/{id}", 2);
    EXPECT_TRUE(harness->findByText("9 次观看 · 62分钟"));
    EXPECT_EQ(player()->player().get(), playing) << "the same video is not started again";
}

// An empty address, the file and ftp schemes and a text with no scheme leave the player view
// controller in place with no player in it. The replay itself still counts as loaded, so its
// labels show and this is not the failure page.
TEST_F(LiveReplayTest, OnlyWebAddressesArePlayed) {
    struct Case {
        const char* url;
    } cases[] = {{""}, {"file:///etc/passwd"}, {"ftp://127.0.0.1/a.mp4"}, {"not a url"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        open(MockReply::envelope(replay(c.url)));
        EXPECT_TRUE(harness->findByText("主播: 星辰")) << "the labels still show";
        ASSERT_TRUE(player());
        EXPECT_FALSE(player()->player());
    }
}

// A replay that could not be had is no empty player: the failure's words and a retry take the
// player's place, sharing offers nothing, and the retry brings the replay.
TEST_F(LiveReplayTest, AFailedLoadSaysWhyWithARetryAndShareDoesNothing) {
    struct Case {
        const char* name;
        MockReply reply;
        const char* words;
    };
    // A missing video_url makes the whole reply unreadable, unlike the empty one above, which is
    // accepted and merely not played.
    json missing = replay("https://127.0.0.1/x.m3u8");
    missing.erase("video_url");
    const Case cases[] = {
        {"refused", MockReply::envelope(nullptr, 404, "回放不存在"), "回放不存在"},
        {"without its video", MockReply::envelope(missing), "数据解析失败"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An id of 0 is sent as it stands, so the request goes to /live/replays/0.
        open(c.reply, 0);
        EXPECT_EQ(backend().requests("GET", "/live/replays/{id}").back().path, "/live/replays/0");
        ASSERT_TRUE(harness->waitUntilQuiet());
        EXPECT_FALSE(harness->findByText("主播: 星辰"));
        // The words are looked for inside a longer text, because a reply that cannot be read adds
        // its details after them.
        EXPECT_TRUE(harness->find([&](const ui::View& v) {
            const auto text = ScreenHarness::text(v);
            return text && text->find(c.words) != std::string::npos;
        })) << "the failure's words";
        EXPECT_TRUE(harness->findByText("重试"));
        EXPECT_TRUE(harness->findAllByText("0:00").empty()) << "no player of nothing";
        // Offered or not, it shares nothing.
        if (shareButton()) tapShare();
        EXPECT_TRUE(harness->presentedControllers().empty());
        // The next wait for one request must count its own, so the record is emptied after each
        // case, also for the retry below.
        backend().clearRequests();
    }
    EXPECT_TRUE(harness->snapshot("live/replay-failed.png"));

    // The good reply replaces the failing one before the tap, and the same screen then recovers
    // without being opened anew.
    backend().on("GET", "/live/replays/{id}", MockReply::envelope(replay(backend().origin() + "/hls/replay.m3u8")));
    ASSERT_TRUE(harness->tap("重试"));
    waitForRequests("GET", "/live/replays/{id}", 1);
    // A request that has been seen is not yet a replay on screen, so the label is waited for
    // before the retry button is expected gone.
    waitFor([&] { return harness->findByText("主播: 星辰") != nullptr; }, "the replay");
    EXPECT_FALSE(harness->findByText("重试"));
    ASSERT_TRUE(player());
    EXPECT_TRUE(player()->player());
}

} // namespace
