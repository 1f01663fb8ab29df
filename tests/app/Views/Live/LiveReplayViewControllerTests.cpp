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
    void open(MockReply reply, int64_t id = 4) {
        backend().on("GET", "/live/replays/{id}", std::move(reply));
        screen = std::make_shared<LiveReplayViewController>();
        screen->replayId = id;
        show(screen);
        waitForRequests("GET", "/live/replays/{id}", 1);
    }
    media::PlayerViewController* player() const { return findInChildren(); }
    media::PlayerViewController* findInChildren() const {
        for (const auto& child : screen->children())
            if (auto* found = dynamic_cast<media::PlayerViewController*>(child.get())) return found;
        return nullptr;
    }
    void tapShare() {
        harness->tap(harness->find<ui::Button>(
            [](const ui::Button& b) { return ScreenHarness::symbolName(b) == "square.and.arrow.up"; }));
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
    EXPECT_TRUE(harness->findByText("8 次观看 · 3725秒"));
    ASSERT_TRUE(player());
    ASSERT_TRUE(player()->player());
    EXPECT_GT(player()->player()->rate(), 0) << "playback starts without a tap";
    EXPECT_TRUE(harness->snapshot("live/replay.png"));

    tapShare();
    auto* sheet = harness->presented<ui::ActivityViewController>();
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->activityItems().size(), 1u);
    EXPECT_EQ(std::get<std::string>(sheet->activityItems()[0]), "来看看 星辰 的直播回放 - 昨夜巅峰赛");
}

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

TEST_F(LiveReplayTest, AFailedLoadShowsNothingAndShareDoesNothing) {
    json missing = replay("https://127.0.0.1/x.m3u8");
    missing.erase("video_url");
    open(MockReply::envelope(missing), 0);
    EXPECT_EQ(backend().requests("GET", "/live/replays/{id}").at(0).path, "/live/replays/0");
    EXPECT_FALSE(harness->findByText("主播: 星辰"));
    tapShare();
    EXPECT_TRUE(harness->presentedControllers().empty());
    EXPECT_TRUE(harness->toastTexts().empty());
}

} // namespace
