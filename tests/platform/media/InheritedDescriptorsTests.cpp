// What a program started from this one inherits. With descriptors of every kind the app holds open
// (the URL session's kept-alive connection and its wake-up pair, a live room's socket, a player
// reading HLS, a broadcast publishing over RTMP), a program started without closing anything, as a
// library may start one, holds nothing of ours but standard input, output and error.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "MediaTestSupport.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/RunLoop.h"
#include "platform/core/URLSession.h"
#include "platform/core/WebSocketTask.h"
#include "platform/media/capture/CaptureDevice.h"
#include "platform/media/capture/SyntheticDevices.h"
#include "platform/media/playback/Player.h"
#include "platform/media/streaming/MediaMixer.h"
#include "platform/media/streaming/RTMPConnection.h"
#include "platform/media/streaming/RTMPStream.h"
#include "support/MediaFixtures.h"
#include "support/MockBackend.h"
#include "support/NginxRtmpServer.h"
#include "support/TempHome.h"

extern char** environ;

// A namespace of its own: these helpers share a unity source with the other media tests.
namespace inheriteddescriptors {

using media::CaptureDevice;
using media::MediaType;
using testsupport::MockReply;

struct Inherited {
    int fd;
    // The port an IP socket is bound to, as the program that inherited it reads it (0 for any
    // other descriptor): this process may have closed its own copy by the time it looks.
    int port;
    std::string what; // where /proc says it leads
};

// The descriptors a program started now holds above 2, as it lists them itself.
std::vector<Inherited> inheritedByAProgramStartedNow() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return {{-1, 0, "no pipe"}};
    // The listing's own descriptor is closed before the names are read, so it lists as nothing.
    const char* script = "import os, socket\n"
                         "for name in sorted(os.listdir('/proc/self/fd'), key=int):\n"
                         "    if int(name) > 2:\n"
                         "        try: what = os.readlink('/proc/self/fd/' + name)\n"
                         "        except OSError: continue\n"
                         "        port = 0\n"
                         "        try:\n"
                         "            held = socket.socket(fileno=int(name))\n"
                         "            address = held.getsockname()\n"
                         "            held.detach()\n"
                         "            if isinstance(address, tuple): port = address[1]\n"
                         "        except OSError: pass\n"
                         "        print(name, port, what)\n";
    std::vector<const char*> argv{"python3", "-I", "-S", "-c", script, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    pid_t pid = 0;
    const int spawned =
        ::posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(n));
    ::close(ends[0]);
    if (spawned != 0) return {{-1, 0, "python3 could not be started"}};
    ::waitpid(pid, nullptr, 0);
    std::vector<Inherited> inherited;
    std::istringstream lines(output);
    for (Inherited entry; lines >> entry.fd >> entry.port >> entry.what;) inherited.push_back(entry);
    return inherited;
}

// The descriptors of this process now.
std::set<int> openDescriptors() {
    std::set<int> descriptors;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        descriptors.insert(std::stoi(entry.path().filename().string()));
    return descriptors;
}

class InheritedDescriptorsTest : public ::testing::Test {
protected:
    void SetUp() override { mediatest::beginRealClockCapture(); }
    void TearDown() override { mediatest::endRealClockCapture(); }

    template <typename Operation>
    static bool await(Operation operation) {
        std::optional<media::StreamingResult> result;
        operation([&](media::StreamingResult r) { result = std::move(r); });
        return mediatest::waitUntil([&] { return result.has_value(); }, 20) && *result;
    }

    testsupport::TempHome home;
    testsupport::MockBackend backend;
};

TEST_F(InheritedDescriptorsTest, AProgramStartedWithEverythingOpenHoldsOnlyTheStandardThree) {
    // What this process was given when it started is no concern of the app's.
    const std::set<int> before = openDescriptors();
    // The URL session: a reply, its connection kept for the next request.
    backend.on("GET", "/ping", MockReply::text("pong"));
    core::URLSession::Configuration configuration;
    configuration.callbackQueue = core::URLSession::processQueue(core::DispatchQueue::main());
    auto session = core::URLSession::make(configuration);
    bool answered = false;
    auto task = session->dataTask(core::URLRequest(*core::URL::parse(backend.baseURL() + "/ping"), 10),
                                  [&](auto, auto, auto) { answered = true; });
    task->resume();
    ASSERT_TRUE(mediatest::waitUntil([&] { return answered; }));

    // A live room's socket, connected and receiving.
    backend.onWebSocket("/ws/live/1", testsupport::MockSocketEndpoint::accept({testsupport::MockFrame::text("hi")}));
    auto socket = core::WebSocketTask::make(
        core::URLRequest(*core::URL::parse("ws://127.0.0.1:" + std::to_string(backend.port()) + "/ws/live/1"), 10),
        core::URLSession::processQueue(core::DispatchQueue::main()));
    bool received = false;
    socket->resume();
    socket->receive([&](auto) { received = true; });
    ASSERT_TRUE(mediatest::waitUntil([&] { return received; }));

    // A player reading HLS.
    testsupport::TestMovie movie;
    movie.seconds = 6;
    testsupport::writeTestMovie(home.path(), "movie.m3u8", media::AssetWriter::FileType::HLS, movie);
    auto player = media::Player::make(*core::URL::parse(testsupport::serveFolder(backend, home.path()) + "movie.m3u8"));
    player->play();
    ASSERT_TRUE(mediatest::waitUntil(
        [&] { return player->timeControlStatus() == media::Player::TimeControlStatus::Playing; }, 30))
        << player->errorText();

    // A broadcast publishing camera and microphone over RTMP.
    testsupport::NginxRtmpServer server({"live", false, false, 1});
    if (auto reason = testsupport::NginxRtmpServer::unavailableReason()) GTEST_SKIP() << *reason;
    ASSERT_TRUE(server.isRunning()) << server.failure();
    auto camera = media::TestPatternCamera::make();
    camera->setActiveFormat({160, 120, 15});
    CaptureDevice::installTestVideoSource(camera);
    auto mixer = media::MediaMixer::make();
    auto connection = media::RTMPConnection::make();
    auto stream = media::RTMPStream::make(connection);
    mixer->addOutput(stream);
    ASSERT_TRUE(await([&](auto done) { mixer->attachVideo(CaptureDevice::defaultDevice(MediaType::Video), done); }));
    ASSERT_TRUE(await([&](auto done) { mixer->attachAudio(CaptureDevice::defaultDevice(MediaType::Audio), done); }));
    bool running = false;
    mixer->startRunning([&] { running = true; });
    ASSERT_TRUE(mediatest::waitUntil([&] { return running; }));
    ASSERT_TRUE(await([&](auto done) { connection->connect(server.rtmpURL(), done); })) << server.logs();
    ASSERT_TRUE(await([&](auto done) { stream->publish("open", done); })) << server.logs();

    // Nor is the test's own loopback server (its listening socket and its ends of the
    // connections).
    std::vector<std::string> ours;
    for (const auto& [fd, port, what] : inheritedByAProgramStartedNow())
        if (!before.contains(fd) && port != backend.port()) ours.push_back(std::to_string(fd) + " " + what);
    EXPECT_TRUE(ours.empty()) << "inherited: " << testing::PrintToString(ours);

    EXPECT_TRUE(await([&](auto done) { stream->close(done); }));
    EXPECT_TRUE(await([&](auto done) { connection->close(done); }));
    bool stopped = false;
    mixer->stopRunning([&] { stopped = true; });
    EXPECT_TRUE(mediatest::waitUntil([&] { return stopped; }));
    CaptureDevice::installTestVideoSource(nullptr);
}

} // namespace inheriteddescriptors
