/*
 * Takes the going-live screen from its form through creating a room, starting it, asking for
 * camera access and publishing over RTMP, and checks the way back out of each stage. The create
 * reply names room 11 and the start reply room 12, so the id in a later stop request shows which
 * reply the screen went by. Synthetic capture devices stand in for hardware; tests that must
 * really go live publish into a local nginx and are skipped where it isn't installed. The rule
 * running through the tests is that a room once started gets stopped, by one stop request unless
 * that request itself fails.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

extern "C" {
#include <libavformat/avformat.h>
}

#include "LiveScreenTest.h"
#include "Views/Live/LiveStartViewController.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/Clock.h"
#include "platform/media/TestPattern.h"
#include "platform/media/capture/CaptureDevice.h"
#include "platform/media/capture/SyntheticDevices.h"
#include "platform/media/streaming/StreamingError.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controllers/ImagePickerController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/controls/TextField.h"
#include "support/MediaFixtures.h"
#include "support/InstalledDependency.h"
#include "support/NginxRtmpServer.h"
#include "support/SampleBackend.h"

namespace {

using media::CaptureDevice;
using media::MediaType;
using nlohmann::json;
using State = LiveStartViewController::BroadcastState;
using testsupport::MockReply;

constexpr const char* createPath = "/live/rooms";
// The {id} matches whatever room id is sent; the `path` of a recorded request holds the real one,
// such as /live/rooms/11/start.
constexpr const char* startPath = "/live/rooms/{id}/start";
constexpr const char* stopPath = "/live/rooms/{id}/stop";

// Without an address the rtmp_url key is left out altogether rather than sent as null.
json roomJson(int64_t id, std::optional<std::string> rtmpUrl = std::nullopt) {
    json room = {{"id", id},    {"title", "t"},      {"user_id", 10001}, {"username", "我"},
                 {"status", 1}, {"viewer_count", 0}, {"like_count", 0}};
    if (rtmpUrl) room["rtmp_url"] = *rtmpUrl;
    return room;
}

// How many video and audio streams a recording holds; none when it cannot be read.
std::optional<std::pair<int, int>> streamsIn(const std::filesystem::path& file) {
    AVFormatContext* format = nullptr;
    // When opening fails FFmpeg leaves no context behind, so this return has nothing to close.
    // Once it has succeeded, the function must reach avformat_close_input.
    if (avformat_open_input(&format, file.c_str(), nullptr, nullptr) < 0) return std::nullopt;
    std::pair<int, int> counts{0, 0};
    if (avformat_find_stream_info(format, nullptr) >= 0) {
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            const auto type = format->streams[i]->codecpar->codec_type;
            // Each comparison adds 0 or 1, so a recording with one picture and one sound track
            // gives {1, 1}. If the stream info can't be read the result is {0, 0}, not none.
            counts.first += type == AVMEDIA_TYPE_VIDEO;
            counts.second += type == AVMEDIA_TYPE_AUDIO;
        }
    }
    avformat_close_input(&format);
    return counts;
}

class LiveStartTest : public livetest::LiveScreenTest {
protected:
    // Both permissions start out granted, so a test changes only the one it is about.
    void SetUp() override {
        LiveScreenTest::SetUp();
        core::UserDefaults::standard().setBool(CaptureDevice::syntheticDevicesKey, true);
        allow(MediaType::Video, true);
        allow(MediaType::Audio, true);
    }
    // The device overrides are static and would otherwise carry over into the next test, so each
    // is cleared here before the base class tears down.
    void TearDown() override {
        CaptureDevice::installTestVideoSource(nullptr);
        CaptureDevice::setAccessPrompt(nullptr);
        CaptureDevice::setAuthorizationOverride(MediaType::Video, std::nullopt);
        CaptureDevice::setAuthorizationOverride(MediaType::Audio, std::nullopt);
        LiveScreenTest::TearDown();
    }
    static void allow(MediaType type, bool allowed) {
        CaptureDevice::setAuthorizationOverride(type, allowed ? media::AuthorizationStatus::Authorized
                                                              : media::AuthorizationStatus::Denied);
    }

    // Registers the replies before the screen exists, then presents it full screen inside a
    // navigation stack of its own, so that leaving shows up as the presenter having nothing
    // presented. A test that wants another reply for one of these paths must register it after
    // this call, or it is overwritten. Loops call this once per round, and each call builds a new
    // presenter and screen.
    void open(std::optional<std::string> rtmpUrl) {
        backend().on("POST", createPath, MockReply::envelope(roomJson(11)));
        backend().on("POST", startPath, MockReply::envelope(roomJson(12, rtmpUrl)));
        backend().on("POST", stopPath, MockReply::envelope(nullptr));
        presenter = std::make_shared<ui::ViewController>();
        harness->setRoot(presenter);
        screen = std::make_shared<LiveStartViewController>();
        auto stack = std::make_shared<ui::NavigationController>(screen);
        stack->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
        presenter->present(stack, false);
        harness->advance(0.5);
    }
    // The ASSERT leaves only this helper, not the calling test. A title that could not be typed is
    // marked as a failure while the test runs on.
    void typeTitle(const std::string& title) {
        ASSERT_TRUE(harness->typeText(harness->find<ui::TextField>(), title));
        harness->pressReturn();
    }
    // Found by its title, so the result is null while the button isn't shown, as during a
    // broadcast. A test that needs the button then has to keep the pointer from before.
    ui::Button* startButton() const {
        return harness->find<ui::Button>([](const ui::Button& b) {
            return b.title(ui::ControlState::Normal) == std::optional<std::string>("开始直播");
        });
    }
    // Returns false when the time is up, so callers wrap it in an ASSERT.
    bool waitForState(State state, double seconds = 20) {
        return harness->waitUntil([&] { return screen->broadcastState() == state; }, seconds);
    }

    std::shared_ptr<ui::ViewController> presenter;
    std::shared_ptr<LiveStartViewController> screen;
};

// The first path segment is the application and the rest is the stream key: "/live/abc/def/" gives
// "live" and "abc/def". Empty segments, the query and user:password are dropped, and percent
// escapes are decoded. An application without a key still gives a target with an empty key; only
// an address with no application gives none.
TEST(LiveStartAddressTest, SplitsTheAddressIntoServerAndStreamKey) {
    struct Case {
        const char* address;
        std::optional<LiveStart::RtmpTarget> target;
    };
    const Case cases[] = {
        {"rtmp://h:1935/live/abc", LiveStart::RtmpTarget{"rtmp://h:1935/live", "abc"}},
        {"rtmp://h/live/abc/def/", LiveStart::RtmpTarget{"rtmp://h/live", "abc/def"}},
        {"rtmp://h//live//abc", LiveStart::RtmpTarget{"rtmp://h/live", "abc"}},
        {"rtmp://h/live/abc?auth=x", LiveStart::RtmpTarget{"rtmp://h/live", "abc"}},
        {"rtmps://h/app/k", LiveStart::RtmpTarget{"rtmps://h/app", "k"}},
        {"rtmp://u:p@h/live/k", LiveStart::RtmpTarget{"rtmp://h/live", "k"}},
        {"rtmp://h/live", LiveStart::RtmpTarget{"rtmp://h/live", ""}},
        {"live/abc", LiveStart::RtmpTarget{"rtmp:///live", "abc"}},
        {"rtmp://h/live/a%20b", LiveStart::RtmpTarget{"rtmp://h/live", "a b"}},
        {"rtmp://h", std::nullopt},
        {"rtmp://h/", std::nullopt},
        {"not an address", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(LiveStartViewController::parseRtmp(c.address), c.target);
    }
}

TEST_F(LiveStartTest, CreatesWithTheTitleAndCategoryOnlyAndAsksForATitle) {
    open(std::nullopt);
    ASSERT_TRUE(harness->tap(startButton()));
    EXPECT_EQ(harness->toastTexts(), std::vector<std::string>{"请输入直播标题"});
    // The empty title is turned down on the form itself, before any room is created.
    EXPECT_EQ(backend().requestCount(), 0u);

    // A single space counts as a title and is sent untrimmed.
    typeTitle(" ");
    ASSERT_TRUE(harness->scrollTo(harness->findByText("其他")));
    ASSERT_TRUE(harness->tap("其他"));
    ASSERT_TRUE(harness->tap(startButton()));
    waitForRequests("POST", createPath, 1);
    // Comparing the whole body, not single fields, makes any additional field a failure.
    EXPECT_EQ(backend().requests("POST", createPath)[0].json(), (json{{"title", " "}, {"category_id", 6}}));
}

// The form's categories are the sample back end's, as its own list has them: the form offers each
// of them with its symbol, and the chip of a name sends the id the back end files that name under.
TEST_F(LiveStartTest, EachCategorySendsTheIdTheBackEndFilesItsNameUnder) {
    std::ifstream file(testsupport::SampleBackend::sourceDir() / "tools/sample-backend/data/live_categories.json");
    // With exceptions turned off, a missing or malformed file gives a discarded value, which the
    // next line catches because it isn't an array.
    const json kept = json::parse(file, nullptr, false);
    ASSERT_TRUE(kept.is_array() && !kept.empty());
    open(std::nullopt);
    // Each start ends at the create request, and the form takes the next.
    backend().on("POST", createPath, MockReply::envelope(nullptr, 400, "标题不合规"));
    typeTitle("周末开黑");

    // Sets, so the order of the chips doesn't matter, but a name paired with the wrong icon does.
    std::set<std::pair<std::string, std::string>> offered, known;
    for (const LiveStartViewController::Category& category : screen->categoryList())
        offered.emplace(category.name, category.icon);
    for (const json& category : kept) known.emplace(category.at("name"), category.at("icon"));
    EXPECT_EQ(offered, known) << "the form offers the back end's categories, no more and no fewer";

    for (const json& category : kept) {
        const std::string name = category.at("name");
        SCOPED_TRACE(name);
        // Cleared in each round so that index 0 below is this round's request and not an earlier
        // category's.
        backend().clearRequests();
        Toast::hide();
        ASSERT_TRUE(harness->scrollTo(harness->findByText(name)));
        ASSERT_TRUE(harness->tap(name));
        ASSERT_TRUE(harness->tap(startButton()));
        waitForRequests("POST", createPath, 1);
        // The next round can only start once the refusal has brought the screen back to its form.
        ASSERT_TRUE(waitForState(State::form));
        EXPECT_EQ(backend().requests("POST", createPath)[0].json().at("category_id"), category.at("id"));
    }
}

TEST_F(LiveStartTest, APickedCoverStaysOnTheButtonAndIsNeverSent) {
    open(std::nullopt);
    // Looked up once and kept: after a pick the title is empty, and this search would no longer
    // find the button.
    auto* cover = harness->find<ui::Button>([](const ui::Button& b) {
        return b.title(ui::ControlState::Normal) == std::optional<std::string>("选择封面图片");
    });
    ASSERT_TRUE(cover);
    struct Case {
        std::shared_ptr<ui::Image> picked; // none: cancelled
        bool replaces;
    };
    const Case cases[] = {
        {nullptr, false},
        {ui::Image::fromColor(ui::Color::redColor(), {80, 40}), true},
        {ui::Image::fromColor(ui::Color::blueColor(), {40, 80}), true},
    };
    // Holds the image before any pick, then the one left by the previous case. The cancelled case
    // must leave it alone, and the blue picture must replace the red one, not just the default.
    std::shared_ptr<ui::Image> shown = cover->image(ui::ControlState::Normal);
    for (const Case& c : cases) {
        ASSERT_TRUE(harness->tap(cover));
        harness->advance(1);
        auto* picker = harness->presented<ui::ImagePickerController>();
        ASSERT_TRUE(picker);
        EXPECT_TRUE(picker->allowsEditing());
        // A cancelled case calls the delegate directly, as the picker would, and must close the
        // picker just as a pick does.
        if (c.picked) ASSERT_TRUE(harness->pickImage(c.picked));
        else picker->delegate()->imagePickerControllerDidCancel(*picker);
        harness->advance(1);
        EXPECT_FALSE(harness->presented<ui::ImagePickerController>());
        EXPECT_EQ(cover->image(ui::ControlState::Normal) != shown, c.replaces);
        shown = cover->image(ui::ControlState::Normal);
    }
    EXPECT_EQ(cover->title(ui::ControlState::Normal), std::optional<std::string>(""));
    EXPECT_FALSE(shown->isSymbol());
    typeTitle("封面");
    ASSERT_TRUE(harness->tap(startButton()));
    // The stand-in start reply has no address, so the room is stopped again at once.
    ASSERT_TRUE(harness->waitUntil([&] { return !backend().requests("POST", stopPath).empty(); }, 20));
    EXPECT_FALSE(backend().requests("POST", createPath)[0].json().contains("cover_url"));
    EXPECT_EQ(backend().requests().size(), 3u); // create, start, stop: no upload
}

// In each case the room has already been started when the failure comes, so the stop is due even
// though nothing was ever published. The screen must end on a form that can be used again.
TEST_F(LiveStartTest, FailuresAfterTheStartStopTheRoom) {
    struct Case {
        const char* what;
        std::optional<std::string> rtmpUrl;
        bool cameraAllowed;
        std::string toastStart;
    };
    // A port with no server behind it. The key in the address is a marker: the loop below searches
    // each toast for it, so an error text that repeats the address fails the test.
    const std::string closed = "rtmp://127.0.0.1:" + std::to_string(testsupport::closedPort()) + "/live/s3cret-key";
    const Case cases[] = {
        {"no address", std::nullopt, true, "推流地址无效，请稍后重试"},
        {"no application", "rtmp://127.0.0.1", true, "推流地址无效，请稍后重试"},
        {"camera refused", "rtmp://127.0.0.1/live/k", false, "需要相机权限才能直播"},
        {"server unreachable", closed, true, "推流失败: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set in every round, since the refusal of the third case would otherwise still hold in
        // the fourth.
        allow(MediaType::Video, c.cameraAllowed);
        backend().clearRequests();
        open(c.rtmpUrl);
        typeTitle("周末开黑");
        ASSERT_TRUE(harness->tap(startButton()));
        ASSERT_TRUE(harness->waitUntil([&] { return !backend().requests("POST", stopPath).empty(); }, 20));
        ASSERT_TRUE(waitForState(State::form));
        // The id comes from the start reply, 12, not from the create reply, 11.
        EXPECT_EQ(backend().requests("POST", stopPath)[0].path, "/live/rooms/12/stop");
        bool shown = false;
        for (const std::string& toast : harness->toastTexts()) {
            // Only the beginning is compared, because the text after "推流失败: " depends on the
            // error.
            shown = shown || toast.starts_with(c.toastStart);
            EXPECT_EQ(toast.find("s3cret-key"), std::string::npos) << toast;
        }
        EXPECT_TRUE(shown);
        EXPECT_TRUE(startButton()->isEnabled());
        EXPECT_FALSE(harness->findByText("结束直播"));
        // The toast and the screen are cleared away so that the next round sees only its own.
        Toast::hide();
        presenter->dismiss(false);
        screen.reset();
        harness->advance(1);
    }
}

// Runs the whole broadcast twice, with and without microphone access. A refused microphone doesn't
// stop it: the recording then has its video stream and no audio stream.
TEST_F(LiveStartTest, PublishesIntoTheRoomsServerUntilStopped) {
    ORV_SKIP_UNLESS_INSTALLED(testsupport::NginxRtmpServer::unavailableReason());
    struct Case {
        bool microphone;
        int audioStreams;
    };
    const Case cases[] = {{true, 1}, {false, 0}};
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.microphone);
        // Made inside the loop, so each round has a server of its own that goes away at the end of
        // the round.
        testsupport::NginxRtmpServer server;
        ASSERT_TRUE(server.isRunning()) << server.failure();
        const std::string key = "k3y-" + std::to_string(++round);
        allow(MediaType::Audio, c.microphone);
        backend().clearRequests();
        // The query is not part of the stream key; the recording is looked up under the bare key
        // further down, which would fail if "?sign=abc" were published with it.
        open(server.rtmpURL() + "/" + key + "?sign=abc");
        typeTitle("周末开黑");
        // Kept from before the start, because startButton() finds nothing once the broadcast is
        // live.
        ui::Button* start = startButton();
        ASSERT_TRUE(harness->tap(start));
        ASSERT_TRUE(waitForState(State::live)) << server.logs();
        EXPECT_EQ(backend().requests("POST", createPath)[0].json(), (json{{"title", "周末开黑"}, {"category_id", 1}}));
        EXPECT_EQ(backend().requests("POST", startPath)[0].path, "/live/rooms/11/start");
        EXPECT_TRUE(harness->findByText("结束直播"));
        // Live, the page is the picture and the stop: no form that set the room up, no second
        // start, no cancel beside the stop.
        for (const char* gone :
             {"开始直播", "取消", "直播封面", "选择分类", "游戏", "开始直播即表示同意社区规范，请文明直播"})
            EXPECT_FALSE(harness->shows(gone)) << gone;
        EXPECT_FALSE(harness->findByText("周末开黑")) << "the title field";
        EXPECT_FALSE(screen->navigationItem().rightBarButtonItem());

        // One broadcast at a time, whatever reaches the start.
        EXPECT_FALSE(startButton()) << "the start is not shown";
        EXPECT_FALSE(start->isEnabled());
        // Fires the button's action directly, past its disabled state, to show that the screen
        // itself also turns down a second start.
        start->sendActions(ui::ControlEvent::TouchUpInside);
        settle();
        EXPECT_EQ(backend().requests("POST", createPath).size(), 1u);

        for (int step = 0; step < 20; ++step) harness->advance(0.1);
        // The recording file appearing on the server shows that media really arrived there; the
        // live state alone comes from the screen.
        ASSERT_TRUE(harness->waitUntil([&] { return std::filesystem::exists(server.recordingPath(key)); }, 10));
        auto snapshot = harness->snapshot("live/going-live-" + std::to_string(round) + ".png");
        ASSERT_TRUE(snapshot) << snapshot.error();

        ASSERT_TRUE(harness->tap("结束直播"));
        ASSERT_TRUE(harness->waitUntil([&] { return !backend().requests("POST", stopPath).empty(); }, 20));
        EXPECT_EQ(backend().requests("POST", stopPath)[0].path, "/live/rooms/12/stop");
        EXPECT_EQ(harness->toastTexts(), std::vector<std::string>{"直播已结束"});
        harness->advance(1);
        EXPECT_FALSE(presenter->presentedViewController());

        std::optional<std::pair<int, int>> streams;
        // The server may still be finishing the file after the stop, so reading is tried again
        // until it can be opened. The lambda keeps the last result in `streams` for the checks
        // below.
        ASSERT_TRUE(
            harness->waitUntil([&] { return (streams = streamsIn(server.recordingPath(key))).has_value(); }, 10));
        EXPECT_EQ(streams->first, 1);
        EXPECT_EQ(streams->second, c.audioStreams);
        screen.reset();
        harness->advance(1);
    }
}

// The room started and the camera still asked for, cancel ends the broadcast on the back end first
// (live, cancel is gone: the stop button is the way out).
TEST_F(LiveStartTest, CancelOnceTheRoomStartedEndsTheBroadcastFirst) {
    std::function<void(bool)> pendingAnswer;
    // Dropping the override and the stored answer leaves access undecided, which is what makes the
    // prompt come up. With either in place the screen would go straight past the preparing state.
    CaptureDevice::setAuthorizationOverride(MediaType::Video, std::nullopt);
    core::UserDefaults::standard().removeObject("CaptureAccess.video");
    CaptureDevice::setAccessPrompt(
        [&](MediaType, std::function<void(bool)> answer) { pendingAnswer = std::move(answer); });
    open("rtmp://127.0.0.1:" + std::to_string(testsupport::closedPort()) + "/live/k");
    typeTitle("周末开黑");
    ASSERT_TRUE(harness->tap(startButton()));
    ASSERT_TRUE(waitForState(State::preparing));
    // The state can change before the prompt is called, so the test also waits until it holds the
    // answer callback.
    ASSERT_TRUE(harness->waitUntil([&] { return bool(pendingAnswer); }, 5));
    auto cancel = screen->navigationItem().rightBarButtonItem();
    ASSERT_TRUE(cancel);
    // The first pair of parentheses fetches the bar button's handler, the second runs it.
    cancel->action()();
    ASSERT_TRUE(harness->waitUntil([&] { return !backend().requests("POST", stopPath).empty(); }, 20));
    harness->advance(1);
    EXPECT_FALSE(presenter->presentedViewController());
    EXPECT_EQ(backend().requests("POST", stopPath).at(0).path, "/live/rooms/12/stop");
    // The answer comes after the page was dismissed, as when someone replies to the system prompt
    // late.
    pendingAnswer(true);
    // The prompt refers to the local `pendingAnswer`, so it is removed before that goes out of
    // scope.
    CaptureDevice::setAccessPrompt(nullptr);
}

TEST_F(LiveStartTest, AStreamLostWhileLiveIsShownAndStopsTheRoom) {
    ORV_SKIP_UNLESS_INSTALLED(testsupport::NginxRtmpServer::unavailableReason());
    testsupport::NginxRtmpServer server;
    ASSERT_TRUE(server.isRunning()) << server.failure();
    open(server.rtmpURL() + "/k3y-lost");
    typeTitle("周末开黑");
    ASSERT_TRUE(harness->tap(startButton()));
    ASSERT_TRUE(waitForState(State::live)) << server.logs();
    // One second on air, so that the loss hits a running stream and not its setup.
    for (int step = 0; step < 10; ++step) harness->advance(0.1);

    server.stop();
    ASSERT_TRUE(harness->waitUntil([&] { return !backend().requests("POST", stopPath).empty(); }, 20));
    ASSERT_TRUE(waitForState(State::form));
    EXPECT_EQ(backend().requests("POST", stopPath).size(), 1u);
    EXPECT_EQ(backend().requests("POST", stopPath)[0].path, "/live/rooms/12/stop");
    // Built from the same error the screen reports, so the whole toast can be compared, not just
    // its beginning.
    const std::string lost =
        "推流失败: " + media::StreamingError::make(media::StreamingError::Code::ConnectionLost).description;
    bool shown = false;
    for (const std::string& toast : harness->toastTexts()) {
        shown = shown || toast == lost;
        // Neither the key nor the server's address: those are for the log.
        EXPECT_EQ(toast.find("k3y-lost"), std::string::npos) << toast;
        EXPECT_EQ(toast.find("rtmp://"), std::string::npos) << toast;
        EXPECT_EQ(toast.find("127.0.0.1"), std::string::npos) << toast;
    }
    EXPECT_TRUE(shown) << testing::PrintToString(harness->toastTexts());
    harness->advance(0.5);
    auto snapshot = harness->snapshot("live/going-live-lost.png");
    ASSERT_TRUE(snapshot) << snapshot.error();
    // Back to the form, still presented: another start can be tried, or the page left.
    EXPECT_FALSE(harness->findByText("结束直播"));
    EXPECT_TRUE(startButton()->isEnabled());
    EXPECT_TRUE(harness->shows("开始直播"));
    EXPECT_TRUE(harness->findByText("周末开黑")) << "the title typed stays";
    EXPECT_TRUE(screen->navigationItem().rightBarButtonItem());
    EXPECT_TRUE(presenter->presentedViewController());
    // Two more seconds on the form: the lost connection must not lead to another stop.
    harness->advance(2);
    EXPECT_EQ(backend().requests("POST", stopPath).size(), 1u);
}

TEST_F(LiveStartTest, ABroadcastThatKeepsFallingBehindSaysSoAndGoesOn) {
    ORV_SKIP_UNLESS_INSTALLED(testsupport::NginxRtmpServer::unavailableReason());
    testsupport::NginxRtmpServer server;
    ASSERT_TRUE(server.isRunning()) << server.failure();
    auto camera = media::TestFrameSource::make();
    // Installed before the screen opens, so that its capture uses this source and the test decides
    // when a picture arrives and how old it is.
    CaptureDevice::installTestVideoSource(camera);
    open(server.rtmpURL() + "/k3y-behind");
    typeTitle("周末开黑");
    ASSERT_TRUE(harness->tap(startButton()));
    ASSERT_TRUE(waitForState(State::live)) << server.logs();
    Toast::hide();

    // The camera keeps up for a second, stalls for five while the sound goes on, then hands in
    // pictures four and a half seconds old: the sound has gone out ahead of them and each is
    // dropped. Three seconds of that and the broadcaster is told; the broadcast goes on.
    uint32_t number = 0;
    // Pushes 15 pictures per second of clock time, each stamped `lag` seconds in the past.
    // capture(1, 0) gives 15 current pictures and capture(4, 4.5) gives 60 late ones. The number
    // runs on across calls.
    const auto capture = [&](double seconds, double lag) {
        for (int n = 0; n < static_cast<int>(seconds * 15); ++n) {
            harness->advance(1.0 / 15);
            camera->push(media::TestPattern::frame(160, 120, number++, core::Clock::current().now() - lag));
        }
    };
    capture(1, 0);
    // 75 steps make five seconds with no picture at all. The pictures that follow are 4.5 seconds
    // old, so they are still newer than the last one before the stall, yet behind the sound.
    for (int n = 0; n < 5 * 15; ++n) harness->advance(1.0 / 15);
    // Four seconds, to get past the three that it takes before the broadcaster is told.
    capture(4, 4.5);
    ASSERT_TRUE(harness->waitUntil(
        [&] {
            const auto shown = harness->toastTexts();
            return std::find(shown.begin(), shown.end(), LiveStartViewController::fallingBehindMessage) != shown.end();
        },
        20))
        << testing::PrintToString(harness->toastTexts());
    EXPECT_EQ(screen->broadcastState(), State::live);
    EXPECT_TRUE(harness->findByText("结束直播"));
    auto snapshot = harness->snapshot("live/going-live-falling-behind.png");
    ASSERT_TRUE(snapshot) << snapshot.error();
    // Falling behind is only a warning: no stop may go out until the button is tapped below.
    EXPECT_TRUE(backend().requests("POST", stopPath).empty());

    ASSERT_TRUE(harness->tap("结束直播"));
    ASSERT_TRUE(harness->waitUntil([&] { return !backend().requests("POST", stopPath).empty(); }, 20));
    harness->advance(1);
}

// Every way out after a start sends exactly one stop, for the room the start reply named.
class LiveStartExitTest : public LiveStartTest {
protected:
    // "Dismissed" closes the page while the test still holds the screen; "released" drops the last
    // references, so the stop has to be sent although the screen is gone.
    enum class Exit {
        cancelWhileStarting,
        releasedWhileStarting,
        accessRefused,
        publishFailed,
        dismissedWhilePreparing,
        releasedWhilePreparing,
        dismissedWhileLive,
        releasedWhileLive
    };
    struct Case {
        const char* what;
        Exit exit;
    };

    // Starts, leaves the way `c` says, and counts the stops. The ways out while live publish into
    // an nginx of their own.
    void leaveOnce(const Case& c) {
        SCOPED_TRACE(c.what);
        const bool live = c.exit == Exit::dismissedWhileLive || c.exit == Exit::releasedWhileLive;
        // Filled only for the ways out while live, so the other cases run without nginx. It lasts
        // until the function returns, which keeps it up while the screen stops publishing.
        std::optional<testsupport::NginxRtmpServer> server;
        // Nothing answers at this address, which is the failure that the publishFailed case needs.
        std::string address = "rtmp://127.0.0.1:" + std::to_string(testsupport::closedPort()) + "/live/k";
        if (live) {
            server.emplace();
            ASSERT_TRUE(server->isRunning()) << server->failure();
            address = server->rtmpURL() + "/k3y-exit";
        }
        // The camera prompt is answered only when the case says so.
        std::function<void(bool)> pendingAnswer;
        const bool holdsPrompt = c.exit == Exit::dismissedWhilePreparing || c.exit == Exit::releasedWhilePreparing;
        CaptureDevice::setAuthorizationOverride(MediaType::Video, std::nullopt);
        core::UserDefaults::standard().removeObject("CaptureAccess.video"); // the last case's answer
        // The held prompt keeps the screen in its preparing state for as long as the case wants;
        // the other cases decide access up front and never ask.
        if (holdsPrompt)
            CaptureDevice::setAccessPrompt(
                [&](MediaType, std::function<void(bool)> answer) { pendingAnswer = std::move(answer); });
        else allow(MediaType::Video, c.exit != Exit::accessRefused);
        backend().clearRequests();
        open(address);
        // The start reply is held back until the screen has been left.
        const bool slowStart = c.exit == Exit::cancelWhileStarting || c.exit == Exit::releasedWhileStarting;
        auto startGate = std::make_shared<testsupport::MockGate>();
        // Registered after open(), whose own start reply would come back at once.
        if (slowStart) backend().on("POST", startPath, MockReply::envelope(roomJson(12, address)).heldUntil(startGate));
        typeTitle("周末开黑");
        ASSERT_TRUE(harness->tap(startButton()));

        // Lets go of everything that keeps the screen alive: the presentation, the test's pointer,
        // and the presenter, which the harness holds as its root until another one is set.
        // `presenter` is null afterwards, hence the check in the clean-up at the end.
        const auto release = [&] {
            presenter->dismiss(false);
            screen.reset();
            harness->setRoot(std::make_shared<ui::ViewController>());
            presenter.reset();
        };
        switch (c.exit) {
        case Exit::cancelWhileStarting:
        case Exit::releasedWhileStarting:
            waitForRequests("POST", startPath, 1);
            // The create reply is in and the start reply is held, so the screen doesn't yet know
            // the id it will have to stop.
            ASSERT_EQ(screen->broadcastState(), State::starting);
            if (c.exit == Exit::cancelWhileStarting) {
                auto cancel = screen->navigationItem().rightBarButtonItem();
                ASSERT_TRUE(cancel);
                cancel->action()();
                harness->advance(1);
                // The page closes right away, without waiting for the start reply.
                EXPECT_FALSE(presenter->presentedViewController());
            } else {
                release();
            }
            // Only now does the reply bring room 12. The stop must still follow from it, after the
            // screen was cancelled or released.
            startGate->open();
            break;
        case Exit::accessRefused:
        case Exit::publishFailed:
            // Nobody leaves here: the failure itself sends the stop and returns the screen to its
            // form.
            ASSERT_TRUE(harness->waitUntil([&] { return !backend().requests("POST", stopPath).empty(); }, 20));
            ASSERT_TRUE(waitForState(State::form));
            break;
        case Exit::dismissedWhilePreparing:
        case Exit::releasedWhilePreparing:
            ASSERT_TRUE(waitForState(State::preparing));
            ASSERT_TRUE(harness->waitUntil([&] { return bool(pendingAnswer); }, 5));
            if (c.exit == Exit::dismissedWhilePreparing) {
                presenter->dismiss(false);
                harness->advance(1);
            } else {
                release();
            }
            // Granting access after the screen was left must neither start a broadcast nor send a
            // second stop.
            pendingAnswer(true);
            break;
        case Exit::dismissedWhileLive:
        case Exit::releasedWhileLive:
            // Has to come before release(), which resets the `screen` that this wait reads.
            ASSERT_TRUE(waitForState(State::live)) << server->logs();
            if (c.exit == Exit::dismissedWhileLive) {
                presenter->dismiss(false);
                harness->advance(1);
            } else {
                release();
            }
            break;
        }
        // Waits for the first stop only; the steps below give a second one the time to show up.
        ASSERT_TRUE(harness->waitUntil([&] { return !backend().requests("POST", stopPath).empty(); }, 20));
        // Whatever else is still under way has answered, the camera is let go and the retries' time
        // has passed: no second stop follows.
        ASSERT_TRUE(harness->waitUntil(
            [] {
                auto camera = CaptureDevice::defaultDevice(MediaType::Video);
                return !camera || !camera->isRunning();
            },
            20));
        // Four seconds in steps of 0.2. Each step also waits for replies, so that work set off by
        // one reply gets its turn before the next step.
        for (int step = 0; step < 20; ++step) {
            harness->advance(0.2);
            ASSERT_TRUE(harness->waitForRepliesOnTheirWay());
        }
        ASSERT_EQ(backend().requests("POST", stopPath).size(), 1u);
        EXPECT_EQ(backend().requests("POST", stopPath)[0].path, "/live/rooms/12/stop") << "the started room's id";
        // The prompt refers to this call's `pendingAnswer` and must not outlive it.
        CaptureDevice::setAccessPrompt(nullptr);
        Toast::hide();
        if (presenter) presenter->dismiss(false);
        screen.reset();
        harness->advance(1);
    }
};

TEST_F(LiveStartExitTest, EveryWayOutBeforeGoingLiveSendsExactlyOneStop) {
    const Case cases[] = {
        {"cancel while the start request is out", Exit::cancelWhileStarting},
        {"the start reply lands after the screen was released", Exit::releasedWhileStarting},
        {"camera access refused", Exit::accessRefused},
        {"publishing failed", Exit::publishFailed},
        {"dismissed from outside while asking for the camera", Exit::dismissedWhilePreparing},
        {"released (the app closing) while asking for the camera", Exit::releasedWhilePreparing},
    };
    // An ASSERT inside leaveOnce ends only that call. This wrapper ends the loop as well, so a
    // failed case doesn't run on into the next.
    for (const Case& c : cases) ASSERT_NO_FATAL_FAILURE(leaveOnce(c));
}

// Separate from the test above because the skip ends the whole test, and the ways out before going
// live need no server.
TEST_F(LiveStartExitTest, EveryWayOutWhileLiveSendsExactlyOneStop) {
    ORV_SKIP_UNLESS_INSTALLED(testsupport::NginxRtmpServer::unavailableReason());
    const Case cases[] = {
        {"dismissed from outside while live", Exit::dismissedWhileLive},
        {"released (the app closing) while live", Exit::releasedWhileLive},
    };
    for (const Case& c : cases) ASSERT_NO_FATAL_FAILURE(leaveOnce(c));
}

TEST_F(LiveStartTest, AFailedStopIsSentAgainUntilTheBackEndTakesIt) {
    open("rtmp://127.0.0.1/live/k");
    // Refusing the camera is the short way to a stop request: the room is started and then has to
    // be stopped at once.
    allow(MediaType::Video, false);
    // Served in turn: an error reply, a dropped connection, then success. Both kinds of failure
    // must lead to another try.
    backend().on("POST", stopPath,
                 std::vector<MockReply>{MockReply::envelope(nullptr, 500, "忙", 500), MockReply::drop(),
                                        MockReply::envelope(nullptr)});
    typeTitle("周末开黑");
    ASSERT_TRUE(harness->tap(startButton()));
    waitForRequests("POST", stopPath, 1);
    harness->advance(LiveStartViewController::stopRetryDelay + 0.1);
    waitForRequests("POST", stopPath, 2);
    // The wait doubles after the second failure: one delay before the second try, two before the
    // third. The extra 0.1 carries the clock just past the moment it is due.
    harness->advance(LiveStartViewController::stopRetryDelay * 2 + 0.1);
    waitForRequests("POST", stopPath, 3);
    // Eight delays is well beyond the four that another doubling would take, so a fourth try would
    // have shown up by now.
    harness->advance(LiveStartViewController::stopRetryDelay * 8);
    ASSERT_TRUE(harness->waitForRepliesOnTheirWay());
    EXPECT_EQ(backend().requests("POST", stopPath).size(), 3u) << "taken at the third try, then no more";
}

} // namespace
