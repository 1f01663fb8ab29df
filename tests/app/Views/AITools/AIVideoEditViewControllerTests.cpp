/*
 * Drives the video edit screen against a mock backend and checks what each action sends and what
 * the user then sees: a toast, a dialog, a share sheet or a loaded player. The fixture opens the
 * screen without a video and registers a successful reply for each of the three endpoints; a test
 * that needs another outcome registers its own reply before tapping. Tests give the screen a video
 * first unless they are about the empty state. Trimming goes through a confirmation dialog, so its
 * request leaves only after a second tap, while the other actions act at once.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "AIToolScreenTest.h"
#include "Views/AITools/AIVideoEditViewController.h"
#include "platform/media/playback/Player.h"
#include "platform/media/playback/PlayerViewController.h"
#include "platform/ui/controllers/ActivityViewController.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controls/Label.h"
#include "support/StateSnapshots.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;

class AIVideoEditTest : public AIToolScreenTest {
protected:
    // The base class goes first because the replies below need its backend. The enhanced result
    // gets an address on the backend's own origin, which keeps it distinct from the source video.
    void SetUp() override {
        AIToolScreenTest::SetUp();
        screen = open<AIVideoEditViewController>();
        // Nothing on the loopback plays: the player only gets an item.
        result = *core::URL::parse(backend().origin() + "/media/enhanced.mp4");
        backend().on("POST", "/ai/video/enhance", MockReply::envelope({{"output_url", result.absoluteString()}}));
        backend().on("POST", "/ai/video/subtitle", MockReply::envelope({{"subtitle_url", "http://127.0.0.1:1/a.vtt"}}));
        backend().on("POST", "/ai/video/trim", MockReply::envelope({{"output_url", "http://127.0.0.1:1/trim.mp4"}}));
    }
    // The export test leaves its share sheet open, so it is dismissed here before the base class
    // tears down.
    void TearDown() override {
        if (auto* sheet = harness->presented<ui::ActivityViewController>()) sheet->dismiss(false);
        AIToolScreenTest::TearDown();
    }
    // Finds the player embedded as a child of the screen. The pointer is borrowed from the screen
    // and must not be kept past it. If the screen is gone or has no such child, a failure is
    // recorded and null is returned, which callers dereference without a check.
    media::PlayerViewController* player() const {
        auto tool = screen.lock();
        for (const auto& child : tool ? tool->children() : std::vector<std::shared_ptr<ui::ViewController>>{})
            if (auto* embedded = dynamic_cast<media::PlayerViewController*>(child.get())) return embedded;
        ADD_FAILURE() << "no player in the screen";
        return nullptr;
    }
    // Taps the trim button, gives the dialog half a second to come up, checks its wording and
    // confirms it. The request starts with the last tap, so callers wait for it afterwards.
    void startTrim() {
        ASSERT_TRUE(tapButton("智能裁剪"));
        harness->advance(0.5);
        ASSERT_TRUE(harness->alert());
        EXPECT_EQ(harness->alert()->title(), "智能裁剪");
        EXPECT_EQ(harness->alert()->message(), "AI 将自动裁剪精彩片段");
        ASSERT_TRUE(harness->chooseAlertAction("开始"));
    }
    // Sums the three endpoints, so a zero proves that nothing was sent to any of them, and a rise
    // shows a request without naming its path.
    std::size_t videoRequests() {
        return backend().requests("POST", "/ai/video/enhance").size() +
               backend().requests("POST", "/ai/video/subtitle").size() +
               backend().requests("POST", "/ai/video/trim").size();
    }

    // Held weakly so the fixture does not prolong the screen's life; tests lock it for each use.
    std::weak_ptr<AIVideoEditViewController> screen;
    core::URL video = *core::URL::parse("https://video.example.test/clips/final.mp4");
    core::URL result;
};

// Without a video nothing is sent, and no dialog offers to start a trim that cannot happen.
TEST_F(AIVideoEditTest, WithoutAVideoNothingIsSentAndTheTrimSaysWhy) {
    // These three stay silent without a video: no dialog, no sheet and no toast. Only the trim
    // explains itself, below.
    for (const char* action : {"AI 画质增强", "自动生成字幕", "导出视频"}) {
        SCOPED_TRACE(action);
        ASSERT_TRUE(tapButton(action));
        harness->advance(0.5);
        EXPECT_TRUE(harness->presentedControllers().empty());
        EXPECT_TRUE(harness->toasts().empty());
    }
    ASSERT_TRUE(tapButton("智能裁剪"));
    harness->advance(0.5);
    EXPECT_FALSE(harness->alert()) << "no dialog offers to start it";
    EXPECT_TRUE(waitForToast("暂无视频，无法裁剪"));
    // The toast in full, past its spring.
    harness->advance(0.3);
    EXPECT_TRUE(testsupport::snapshotState(*harness, "aitools/video-edit-no-video", true));
    // Lets pending work finish first, so a request sent late would still be counted.
    settle();
    EXPECT_EQ(videoRequests(), 0u);
}

TEST_F(AIVideoEditTest, TheActionsSendTheVideoAndSayWhatCameBack) {
    screen.lock()->setVideoURL(video);
    ASSERT_TRUE(tapButton("智能裁剪"));
    harness->advance(0.5);
    ASSERT_TRUE(harness->chooseAlertAction("取消"));
    settle();
    EXPECT_EQ(videoRequests(), 0u) << "取消 only closes the dialog";
    const std::string address = video.absoluteString();
    struct Case {
        const char* action;
        const char* path;
        json body;
        const char* toast;
    };
    // The enhancement has no toast because its result shows in the player. It runs first, so the
    // player checks after the loop also cover what the subtitle and trim answers do to it.
    const Case cases[] = {
        {"AI 画质增强", "/ai/video/enhance", {{"video_url", address}, {"enhance", true}}, nullptr},
        {"自动生成字幕", "/ai/video/subtitle", {{"video_url", address}}, "字幕已生成"},
        {"智能裁剪", "/ai/video/trim", {{"video_url", address}}, "裁剪完成"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        // Clears the toast of the previous case, which could otherwise satisfy the wait for this
        // one.
        Toast::hide();
        if (std::string(c.action) == "智能裁剪") {
            startTrim();
        } else {
            ASSERT_TRUE(tapButton(c.action));
        }
        waitForRequests("POST", c.path, 1);
        // Compares the whole body, so an extra field fails as much as a missing one.
        EXPECT_EQ(backend().requests("POST", c.path).back().json(), c.body);
        if (c.toast) {
            EXPECT_TRUE(waitForToast(c.toast));
        }
    }
    // The enhanced video is loaded for the user to start; subtitles and trims leave it.
    ASSERT_TRUE(player()->player());
    ASSERT_TRUE(player()->player()->currentItem());
    EXPECT_EQ(player()->player()->currentItem()->url(), result);
    // A rate of zero means the item is loaded but not playing.
    EXPECT_EQ(player()->player()->rate(), 0);
}

TEST_F(AIVideoEditTest, FailuresShowTheirMessageAndAnUnplayableResultLeavesThePlayer) {
    screen.lock()->setVideoURL(video);
    struct Case {
        const char* action;
        const char* path;
        MockReply reply;
        const char* toast;
    };
    // A refusal shows the server's message, and an answer without the expected field shows a
    // parsing message. A file address or a text that is no address is dropped without a toast,
    // which the null entries stand for.
    const Case cases[] = {
        {"AI 画质增强", "/ai/video/enhance", MockReply::envelope(nullptr, 500, "视频过长", 400), "视频过长"},
        {"AI 画质增强", "/ai/video/enhance", MockReply::envelope({{"other", 1}}), "数据解析失败"},
        {"自动生成字幕", "/ai/video/subtitle", MockReply::envelope(nullptr, 500, "字幕服务繁忙", 400), "字幕服务繁忙"},
        {"智能裁剪", "/ai/video/trim", MockReply::envelope(nullptr, 500, "裁剪失败，请重试", 400), "裁剪失败，请重试"},
        {"AI 画质增强", "/ai/video/enhance", MockReply::envelope({{"output_url", "file:///etc/passwd"}}), nullptr},
        {"AI 画质增强", "/ai/video/enhance", MockReply::envelope({{"output_url", "不是地址"}}), nullptr},
    };
    // The enhancement path comes up four times, so progress is counted over all endpoints: before
    // the fourth case sent is 3, and the wait ends at 4.
    std::size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + (c.toast ? c.toast : "silent"));
        Toast::hide();
        backend().on("POST", c.path, c.reply);
        if (std::string(c.action) == "智能裁剪") {
            startTrim();
        } else {
            ASSERT_TRUE(tapButton(c.action));
        }
        waitFor([&] { return videoRequests() > sent; }, "the request");
        ++sent;
        // The request being recorded does not mean its answer was handled; without this the checks
        // for no toast and no player could pass too early.
        settle();
        if (c.toast) {
            EXPECT_TRUE(waitForToast(c.toast));
        } else {
            EXPECT_TRUE(harness->toasts().empty());
        }
        EXPECT_FALSE(player()->player()) << "nothing loaded";
    }
}

TEST_F(AIVideoEditTest, ExportSharesTheScreensOwnVideo) {
    screen.lock()->setVideoURL(video);
    ASSERT_TRUE(tapButton("AI 画质增强"));
    // Waits until the player holds the enhanced result, so that there are two videos the export
    // could pick from.
    waitFor([&] { return player()->player() != nullptr; }, "the enhanced video");
    ASSERT_TRUE(tapButton("导出视频"));
    harness->advance(0.5);
    auto* sheet = harness->presented<ui::ActivityViewController>();
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->activityItems().size(), 1u);
    // get_if gives null when the item holds another type, such as plain text, and the assertion
    // below catches that.
    const auto* shared = std::get_if<core::URL>(&sheet->activityItems()[0]);
    ASSERT_TRUE(shared);
    EXPECT_EQ(*shared, video) << "not the enhanced result";
}

TEST_F(AIVideoEditTest, EachActionSendsOneRequestAtATimeWithItsButtonSayingSo) {
    screen.lock()->setVideoURL(video);
    struct Case {
        const char* action;
        const char* busy;
        const char* path;
        MockReply reply;
        const char* toast;
    };
    // Subtitles appear twice, once answered and once refused, because the button must come free
    // after either outcome.
    const Case cases[] = {
        {"AI 画质增强", "画质增强中...", "/ai/video/enhance",
         MockReply::envelope({{"output_url", result.absoluteString()}}), nullptr},
        {"自动生成字幕", "字幕生成中...", "/ai/video/subtitle",
         MockReply::envelope({{"subtitle_url", "http://127.0.0.1:1/a.vtt"}}), "字幕已生成"},
        {"智能裁剪", "裁剪中...", "/ai/video/trim",
         MockReply::envelope({{"output_url", "http://127.0.0.1:1/trim.mp4"}}), "裁剪完成"},
        {"自动生成字幕", "字幕生成中...", "/ai/video/subtitle", MockReply::envelope(nullptr, 500, "字幕服务繁忙", 400),
         "字幕服务繁忙"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + (c.toast ? c.toast : ""));
        Toast::hide();
        auto answer = std::make_shared<testsupport::MockGate>();
        // The gate keeps the request open until letThrough, which leaves time to inspect the busy
        // button. The reply is copied, so the table entry stays as it was.
        backend().on("POST", c.path, MockReply(c.reply).heldUntil(answer));
        const std::size_t before = backend().requests("POST", c.path).size();
        if (std::string(c.action) == "智能裁剪") {
            startTrim();
        } else {
            ASSERT_TRUE(tapButton(c.action));
        }
        waitForRequests("POST", c.path, before + 1);
        ui::Button* busy = buttonTitled(c.busy);
        ASSERT_TRUE(busy) << "the button says its request is on its way";
        EXPECT_FALSE(ScreenHarness::isEnabled(*busy));
        // The idle title is gone while the request is out, so the busy title replaces it and does
        // not stand beside it.
        EXPECT_FALSE(buttonTitled(c.action));
        // The taps' results are not asserted, as the button is disabled; what counts is that no
        // dialog and no second request follow.
        harness->tap(busy);
        harness->tap(busy);
        harness->advance(0.5);
        EXPECT_FALSE(harness->alert()) << "no second dialog either";
        ASSERT_TRUE(letThrough(*answer)) << "the held answer came and was handled";
        // Counted after the answer was handled, so a request queued behind the first one would
        // show too.
        EXPECT_EQ(backend().requests("POST", c.path).size(), before + 1) << "taps while one is out send nothing";
        ui::Button* idle = buttonTitled(c.action);
        ASSERT_TRUE(idle);
        EXPECT_TRUE(ScreenHarness::isEnabled(*idle));
        if (c.toast) {
            EXPECT_TRUE(waitForToast(c.toast));
        }
    }
}

TEST_F(AIVideoEditTest, TheEmptyVideoBoxShowsItsEdgeAndSaysSoAndItsTimesReadZero) {
    harness->layout();
    // The same pointer is used again after a video has loaded, so the screen has to hide this view
    // and keep it alive.
    ui::View* empty = harness->findByText("暂无视频");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(ScreenHarness::isVisible(*empty));
    // The box is the direct parent of the player's view; the border is expected on it and not on
    // the player.
    ui::View* box = player()->view()->superview();
    ASSERT_TRUE(box);
    EXPECT_TRUE(empty->isDescendant(box)) << "inside the video box";
    EXPECT_GE(box->layer().borderWidth(), 1) << "an edge, so that the black box shows on the black page";
    EXPECT_NE(box->layer().borderColor(), ui::Color::black());
    EXPECT_NE(box->layer().borderColor(), ui::Color::systemBackground());
    EXPECT_EQ(ScreenHarness::text(player()->elapsedTimeLabel()), "0:00");
    EXPECT_EQ(ScreenHarness::text(player()->remainingTimeLabel()), "0:00") << "nothing to count down";
    EXPECT_TRUE(harness->snapshot("aitools/video-edit.png"));

    // A loaded result takes the box's place.
    screen.lock()->setVideoURL(video);
    ASSERT_TRUE(tapButton("AI 画质增强"));
    waitFor([&] { return player()->player() != nullptr; }, "the enhanced video");
    harness->layout();
    // The placeholder gives way only once a player exists; setting the video address alone is not
    // what is tested here.
    EXPECT_FALSE(ScreenHarness::isVisible(*empty));
}

} // namespace
