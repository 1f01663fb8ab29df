// The player on the real clock against loopback servers that go away and come back: a break in the
// network is waited out and played on from, or fails after the attempts, and never counts as the
// end. Each test is bounded in time.

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "MediaTestSupport.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/media/TestPattern.h"
#include "platform/media/codec/FFmpegSupport.h"
#include "platform/media/playback/Player.h"
#include "platform/ui/system/SystemText.h"
#include "support/MediaFixtures.h"
#include "support/MockBackend.h"
#include "support/TempHome.h"

// Plays movies written for each test through a real player, changing what the server does between
// waits and reading back what the player did. The usual order is to serve the files, make the
// player, wait until its status is known, attach a watch, play, and then cut the server off.
// Waiting runs the main loop, so the player's work goes on while a test waits. The last test
// starts a child process as its server, and the variable declared here hands that child the
// environment of the test.
extern char** environ;

// A namespace of its own: these helpers share a unity source with the other media tests.
namespace playerrealclock {

using media::Player;
using media::TestPattern;
using testsupport::MockReply;

namespace fs = std::filesystem;

// Turns seconds of movie into picture numbers, so it has to match the rate the test movies are
// written at: 2 s are 30 pictures.
constexpr double fps = 15;

using mediatest::steadySeconds;

std::string contentType(const fs::path& file) {
    const auto extension = file.extension().string();
    return extension == ".m3u8" ? "application/vnd.apple.mpegurl" : extension == ".ts" ? "video/mp2t" : "video/mp4";
}

// Serves the files of a folder, or cuts every connection while it is down; it notes which files it
// served whole.
class DroppableServer {
public:
    // The bytes are read here, once. Files written to the folder later are not served, and files
    // changed or deleted later are still served as they were. The address returned ends in a
    // slash, ready for a file name.
    std::string serve(const fs::path& folder) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (!entry.is_regular_file()) continue;
            const std::string name = entry.path().filename().string();
            route(name, MockReply::text(testsupport::readBytes(entry.path()), 200, contentType(entry.path())));
        }
        return base();
    }
    // The handler keeps a pointer to this server and a copy of the reply. A request that comes
    // while the server is down returns before the name is noted, so a dropped request never counts
    // as served.
    void route(const std::string& name, MockReply reply) {
        backend.on("GET", "/media/" + name, [this, name, reply](const testsupport::RecordedRequest&) {
            if (down) return MockReply::drop();
            std::lock_guard lock(mutex_);
            served_.insert(name);
            return reply;
        });
    }
    std::string base() const { return backend.baseURL() + "/media/"; }
    // Returns a copy made under the lock, so that a test can go through the names while requests
    // still come in.
    std::set<std::string> served() const {
        std::lock_guard lock(mutex_);
        return served_;
    }

    testsupport::MockBackend backend;
    // Changed by the test while request handlers read it, hence atomic. It is looked at when a
    // request arrives.
    std::atomic<bool> down{false};

private:
    mutable std::mutex mutex_;
    std::set<std::string> served_;
};

class PlayerRealClockTest : public ::testing::Test {
protected:
    // The run loop and the clock are shared by the whole process, so what an earlier test left in
    // them is cleared before a player is made.
    void SetUp() override {
        core::RunLoop::main().bindCurrentThreadAsMain();
        core::RunLoop::main().reset();
        core::Clock::install(nullptr); // the steady clock
    }
    // The players and watches are locals of the test bodies and gone by now. Whatever is still
    // queued for them is dropped here rather than left to the next test.
    void TearDown() override { core::RunLoop::main().reset(); }

    using Watch = mediatest::PlayerWatch;

    // Returns false when the time runs out, so callers assert on it. Sleeping instead would hold
    // up the main loop, and with it what the player reports there.
    static bool waitFor(const std::function<bool()>& done, double seconds) {
        return mediatest::waitUntil(done, seconds);
    }

    testsupport::TempHome home;
};

// Asks for the text in the same way as the product's own messages, so the comparison does not
// depend on the language in use.
std::string connectionLostText() {
    return ui::systemText("与服务器的连接已中断，无法继续播放",
                          "The connection to the server was lost; playback cannot go on");
}

TEST_F(PlayerRealClockTest, OnDemandMediaWaitsOutABreakAndPlaysOnToTheEnd) {
    // An HLS movie, its segments cut off for a while in the middle; a progressive file whose first
    // transfer breaks off halfway.
    testsupport::TestMovie movie;
    movie.seconds = 6;
    testsupport::writeTestMovie(home.path(), "movie.m3u8", media::AssetWriter::FileType::HLS, movie);
    // Pictures are numbered from 0: 6 s at 15 a second are 90 pictures, the last of them number
    // 89.
    const int lastFrame = static_cast<int>(std::lround(movie.seconds * fps)) - 1;
    {
        SCOPED_TRACE("HLS, server away for a while");
        DroppableServer server;
        const std::string base = server.serve(home.path());
        auto player = Player::make(*core::URL::parse(base + "movie.m3u8"));
        // Waits for any known status rather than for readiness, so that a failed opening ends the
        // wait at once and the next line prints its reason.
        ASSERT_TRUE(waitFor([&] { return player->status() != Player::Status::Unknown; }, 20));
        ASSERT_EQ(player->status(), Player::Status::ReadyToPlay) << player->errorText();
        Watch watch;
        // Attached before playing starts, so that no change, picture or end is missed. It needs
        // the current item, whose notifications it observes.
        watch.follow(*player);
        player->play();
        // The break has to fall in the middle: playback has begun, but the last segment must not
        // have been read yet, or the player would run to the end from what it holds and never
        // wait.
        ASSERT_TRUE(waitFor([&] { return player->currentTime() >= 1.0; }, 20));
        server.down = true;
        ASSERT_TRUE(waitFor(
            [&] { return player->timeControlStatus() == Player::TimeControlStatus::WaitingToPlayAtSpecifiedRate; }, 20))
            << "played on at " << player->currentTime() << " with the server away";
        // The movie lasts about 6 s, so the clock must stand below about 5.
        EXPECT_LT(player->currentTime(), *player->currentItem()->duration() - 1); // not at the end: waiting
        // It asks again, and is refused again, without taking the break for the end.
        const std::size_t requestsWhileDown = server.backend.requestCount();
        // Dropped requests are counted too. Two more of them show that asking goes on after a
        // refusal.
        ASSERT_TRUE(waitFor([&] { return server.backend.requestCount() >= requestsWhileDown + 2; }, 20));
        EXPECT_EQ(watch.ends, 0);
        server.down = false;
        // A failure ends the wait as well, so that it is reported by the checks below and not as a
        // wait that ran out.
        ASSERT_TRUE(waitFor([&] { return watch.ends > 0 || watch.failures > 0; }, 40))
            << "at " << player->currentTime();
        EXPECT_EQ(watch.failures, 0) << player->errorText();
        // Exactly one: neither the break nor the recovery may add an end of its own.
        EXPECT_EQ(watch.ends, 1);
        EXPECT_TRUE(watch.waitedThenPlayed());
        EXPECT_EQ(watch.lastFrame, static_cast<std::uint32_t>(lastFrame));
        // No segment was skipped: each was served whole at least once.
        std::set<std::string> expected;
        // The folder holds just the HLS movie at this point; the MPEG-4 file is written further
        // down. The names are kept as a set, so a segment asked for again after the break counts
        // once.
        for (const auto& entry : fs::directory_iterator(home.path()))
            if (entry.path().extension() == ".ts") expected.insert(entry.path().filename().string());
        auto served = server.served();
        served.erase("movie.m3u8");
        EXPECT_EQ(served, expected);
    }
    {
        SCOPED_TRACE("MPEG-4, first transfer cut halfway");
        testsupport::writeTestMovie(home.path(), "movie.mp4", media::AssetWriter::FileType::MPEG4, movie);
        testsupport::MockBackend backend;
        const std::string bytes = testsupport::readBytes(home.path() / "movie.mp4");
        // The first request gets a body that breaks off, the next one the whole file.
        backend.on("GET", "/media/movie.mp4",
                   std::vector{MockReply::truncated(bytes, 200).withHeader("Content-Type", "video/mp4"),
                               MockReply::text(bytes, 200, "video/mp4")});
        auto player = Player::make(*core::URL::parse(backend.baseURL() + "/media/movie.mp4"));
        ASSERT_TRUE(waitFor([&] { return player->status() != Player::Status::Unknown; }, 20));
        ASSERT_EQ(player->status(), Player::Status::ReadyToPlay) << player->errorText();
        Watch watch;
        watch.follow(*player);
        player->play();
        ASSERT_TRUE(waitFor([&] { return watch.ends > 0 || watch.failures > 0; }, 40))
            << "at " << player->currentTime();
        EXPECT_EQ(watch.failures, 0) << player->errorText();
        // A break taken for the end of the file would also give an end without a failure. The
        // number of the last picture tells the two apart: it must be 89.
        EXPECT_EQ(watch.lastFrame, static_cast<std::uint32_t>(lastFrame));
        // Shows that the transfer was in fact broken off and asked for again, and that the movie
        // did not come from one reply.
        EXPECT_GE(backend.requests("GET", "/media/movie.mp4").size(), 2u);
    }
}

TEST_F(PlayerRealClockTest, ABreakThatLastsFailsAfterTheRetriesWithoutCountingAsTheEnd) {
    testsupport::TestMovie movie;
    movie.seconds = 6;
    testsupport::writeTestMovie(home.path(), "movie.m3u8", media::AssetWriter::FileType::HLS, movie);
    DroppableServer server;
    auto player = Player::make(*core::URL::parse(server.serve(home.path()) + "movie.m3u8"));
    ASSERT_TRUE(waitFor([&] { return player->status() != Player::Status::Unknown; }, 20));
    ASSERT_EQ(player->status(), Player::Status::ReadyToPlay) << player->errorText();
    Watch watch;
    watch.follow(*player);
    std::vector<Player::Status> statuses;
    // Added once the player is ready, so the list holds just what follows. The comparison below
    // then demands a single change, straight to failed.
    player->addStatusObserver([&](Player::Status status) { statuses.push_back(status); });
    player->play();
    ASSERT_TRUE(waitFor([&] { return player->currentTime() >= 0.5; }, 20));
    server.down = true;
    const double downAt = steadySeconds();
    // Counted after the cut, so that requests made while the server was still up stay out of the
    // limit below.
    const std::size_t requestsBefore = server.backend.requestCount();
    // Allows more than the 50 s checked below, so that a slow failure is still measured and
    // reported with its time.
    ASSERT_TRUE(waitFor([&] { return player->status() == Player::Status::Failed; }, 60));
    // Counts from the cut, so it includes the time spent playing what had already been read.
    const double took = steadySeconds() - downAt;
    EXPECT_EQ(player->errorText(), connectionLostText());
    EXPECT_EQ(statuses, std::vector{Player::Status::Failed});
    EXPECT_EQ(watch.ends, 0);
    EXPECT_EQ(watch.failures, 1);
    // The player must have gone through waiting before it gave up.
    EXPECT_NE(
        std::find(watch.changes.begin(), watch.changes.end(), Player::TimeControlStatus::WaitingToPlayAtSpecifiedRate),
        watch.changes.end());
    EXPECT_EQ(player->timeControlStatus(), Player::TimeControlStatus::Paused);
    // Retried with pauses between, a handful of times: not a flood, not for ever.
    EXPECT_GE(took, 5.0);
    EXPECT_LE(took, 50.0);
    EXPECT_LE(server.backend.requestCount() - requestsBefore, 20u);
}

TEST_F(PlayerRealClockTest, ALiveStreamIsAskedForAgainAfterABreakAndPlaysOn) {
    // A live playlist over a long movie: three segments up to the one "now", the window moving on
    // each second of real time.
    testsupport::TestMovie movie;
    // The playlist made below names segments 0 to 39 and states one second for each, which a movie
    // of 40 s has to fill.
    movie.seconds = 40;
    testsupport::writeTestMovie(home.path(), "movie.m3u8", media::AssetWriter::FileType::HLS, movie);
    // Removed before the folder is served, so that the finished playlist is not on offer beside
    // the live one.
    fs::remove(home.path() / "movie.m3u8");
    DroppableServer server;
    const std::string base = server.serve(home.path());
    const double started = steadySeconds();
    // Set on the backend itself because the text is made anew for each request, so it has to look
    // at the down flag on its own. It refers to locals of this test, which must outlive the
    // requests.
    server.backend.on("GET", "/media/live.m3u8", [&](const testsupport::RecordedRequest&) {
        if (server.down) return MockReply::drop();
        // The newest segment out: 2 at the start, so segments 0 to 2 are listed; after 5.7 s it is
        // 7, and 5 to 7 are listed. It stops at 39, the last segment there is.
        const int now = std::min(39, 2 + static_cast<int>(steadySeconds() - started));
        std::ostringstream text;
        // The sequence number is that of the first segment listed, which lets a reader match one
        // version of the playlist to the next. No end tag is written, and that is what makes the
        // stream live.
        text << "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:" << now - 2 << "\n";
        for (int n = now - 2; n <= now; ++n) {
            char name[32];
            // Has to give the names the movie's writer gave its files: 7 becomes movie007.ts.
            std::snprintf(name, sizeof name, "movie%03d.ts", n);
            text << "#EXTINF:1.000000,\n" << name << "\n";
        }
        return MockReply::text(text.str(), 200, "application/vnd.apple.mpegurl");
    });
    auto player = Player::make(*core::URL::parse(base + "live.m3u8"));
    ASSERT_TRUE(waitFor([&] { return player->status() != Player::Status::Unknown; }, 20));
    ASSERT_EQ(player->status(), Player::Status::ReadyToPlay) << player->errorText();
    ASSERT_TRUE(player->currentItem()->isLive());
    Watch watch;
    watch.follow(*player);
    player->play();
    ASSERT_TRUE(waitFor([&] { return player->currentTime() >= 1.5; }, 20));
    server.down = true;
    ASSERT_TRUE(waitFor(
        [&] { return player->timeControlStatus() == Player::TimeControlStatus::WaitingToPlayAtSpecifiedRate; }, 20))
        << "played on at " << player->currentTime() << " with the server away";
    ASSERT_TRUE(watch.lastFrame);
    // Taken once the player waits, so that pictures it still had in hand after the cut are not
    // counted as progress.
    const std::uint32_t beforeBreak = *watch.lastFrame;
    // Asked for again while the server is away, twice, and still neither ended nor failed.
    const std::size_t requestsWhileDown = server.backend.requestCount();
    ASSERT_TRUE(waitFor([&] { return server.backend.requestCount() >= requestsWhileDown + 2; }, 20));
    EXPECT_EQ(watch.ends, 0);
    EXPECT_EQ(player->status(), Player::Status::ReadyToPlay);
    server.down = false;
    // Back: the newer part of the stream plays, seconds further on than before the break.
    ASSERT_TRUE(waitFor([&] { return watch.lastFrame && *watch.lastFrame >= beforeBreak + 2 * fps; }, 30))
        << "last picture " << watch.lastFrame.value_or(0) << ", before the break " << beforeBreak << ", "
        << player->errorText();
    EXPECT_EQ(player->status(), Player::Status::ReadyToPlay);
    EXPECT_EQ(player->timeControlStatus(), Player::TimeControlStatus::Playing);
    EXPECT_TRUE(watch.waitedThenPlayed());
    EXPECT_EQ(watch.failures, 0);
    EXPECT_EQ(watch.ends, 0);
}

TEST_F(PlayerRealClockTest, PlaylistsThatNameThemselvesFailWithinTheBoundAndReleaseAtOnce) {
    testsupport::MockBackend backend;
    const auto playlist = [](std::string text) {
        return MockReply::text(std::move(text), 200, "application/vnd.apple.mpegurl");
    };
    // A master playlist whose one variant is itself.
    backend.on("GET", "/media/master.m3u8", playlist("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=100000\nmaster.m3u8\n"));
    // A finished media playlist whose one segment is the playlist itself.
    backend.on("GET", "/media/segment.m3u8",
               playlist("#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\nsegment.m3u8\n#EXT-X-ENDLIST\n"));
    // The same without the end tag, so it counts as live and may be loaded again and again.
    backend.on("GET", "/media/live.m3u8", playlist("#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\nlive.m3u8\n"));
    // Two master playlists that name each other. Comparing a playlist with its own address would
    // not find this loop.
    backend.on("GET", "/media/pair-a.m3u8", playlist("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\npair-b.m3u8\n"));
    backend.on("GET", "/media/pair-b.m3u8", playlist("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\npair-a.m3u8\n"));
    for (const char* name : {"master.m3u8", "segment.m3u8", "live.m3u8", "pair-a.m3u8"}) {
        SCOPED_TRACE(name);
        // The limit on requests below holds for each playlist by itself.
        backend.clearRequests();
        const double started = steadySeconds();
        auto player = Player::make(*core::URL::parse(backend.baseURL() + "/media/" + name));
        // Waits longer than the 50 s allowed below, so that an opening that is merely too slow is
        // reported with its number of requests.
        ASSERT_TRUE(waitFor([&] { return player->status() != Player::Status::Unknown; }, 60))
            << backend.requestCount() << " requests";
        EXPECT_EQ(player->status(), Player::Status::Failed);
        EXPECT_FALSE(player->errorText().empty());
        EXPECT_LE(steadySeconds() - started, 50.0);
        EXPECT_LE(backend.requestCount(), 250u);
    }

    // Released while it still asks (the answer held back): the main thread does not wait for it.
    const std::size_t threads = mediatest::threadCount();
    // Shared between the held reply and this test, which opens it further down.
    auto gate = std::make_shared<testsupport::MockGate>();
    backend.on("GET", "/media/slow.m3u8",
               playlist("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=100000\nslow.m3u8\n").heldUntil(gate));
    auto player = Player::make(*core::URL::parse(backend.baseURL() + "/media/slow.m3u8"));
    // The player must be let go in the middle of a request. Released before the request arrived,
    // it would have nothing to wait for and the check would prove nothing.
    ASSERT_TRUE(backend.waitForHeldReplies(1));
    EXPECT_TRUE(mediatest::returnsWithoutTheReply([&] { player.reset(); }, *gate));
    // Opened after the release has been judged. The held reply can now go, and the threads can
    // end.
    gate->open();
    // Compared with the count taken before this player was made. Fewer is accepted, as threads
    // left from the players above may end in the meantime.
    EXPECT_TRUE(waitFor([&] { return mediatest::threadCount() <= threads; }, 10)) << "the worker lingers";
}

// An https server (OpenSSL's own test server) whose certificate is its own, made for another host.
class UntrustedHttpsServer {
public:
    // A constructor has no result to return, so every failure leaves the process id unset, and
    // callers must ask whether the server is running. The folder receives the key and certificate
    // and is also the one served.
    explicit UntrustedHttpsServer(const fs::path& folder) {
        const fs::path key = folder / "key.pem", certificate = folder / "certificate.pem";
        // The key is written without a passphrase, so that the server can start without anyone to
        // type one.
        if (run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", certificate,
                 "-days", "2", "-subj", "/CN=media.elsewhere.invalid"},
                folder, true) != 0)
            return;
        // The port is chosen here but taken later by the child, and another process may get it in
        // between. Each attempt therefore picks a new one.
        for (int attempt = 0; attempt < 5 && pid_ <= 0; ++attempt) {
            port_ = testsupport::closedPort();
            // With -WWW the server answers with files relative to its working directory, which is
            // why it is started in the folder.
            const pid_t pid = start({"openssl", "s_server", "-quiet", "-WWW", "-accept",
                                     "127.0.0.1:" + std::to_string(port_), "-cert", certificate, "-key", key},
                                    folder);
            if (pid <= 0) continue;
            // Up to 100 pauses of 50 ms, about 5 s, for the child to begin listening.
            for (int wait = 0; wait < 100 && !accepts(); ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (accepts()) {
                // Kept only once the port answers. A child that never gets there is ended and
                // reaped below, before the next attempt.
                pid_ = pid;
                break;
            }
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
    // Waiting after the signal reaps the child, so that no process is left over when the test
    // ends.
    ~UntrustedHttpsServer() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    bool isRunning() const { return pid_ > 0; }
    // Addresses the server by number, which is not the name in its certificate.
    std::string url(const std::string& file) const { return "https://127.0.0.1:" + std::to_string(port_) + "/" + file; }

private:
    // Returns the child's process id without waiting for it, or -1 when it could not be started.
    // The caller has to end it and reap it.
    static pid_t start(const std::vector<std::string>& arguments, const fs::path& folder, bool quiet = true) {
        std::vector<char*> argv;
        // The spawn call wants pointers to non-const characters. They point into the caller's
        // strings, which stay alive through the call, and the list must end in a null pointer.
        for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Changes the directory in the child alone; the test process stays where it is.
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        // The child gets an empty input, so it cannot take or wait for what is typed at the test.
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        if (quiet) {
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        }
        pid_t pid = 0;
        // Looks the program up in the PATH and reports an error as its return value, not through
        // errno.
        const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        return spawned == 0 ? pid : -1;
    }
    // Blocks until the program ends. Gives its exit code, or -1 when it did not start or was ended
    // by a signal.
    static int run(const std::vector<std::string>& arguments, const fs::path& folder, bool quiet) {
        const pid_t pid = start(arguments, folder, quiet);
        if (pid <= 0) return -1;
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Tries a plain TCP connection and closes it again. That shows something is listening, without
    // a TLS handshake, so the certificate plays no part.
    bool accepts() const {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port_));
        const bool ok = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0) ::close(fd);
        return ok;
    }

    // Stays at -1 until a server has answered, which is what the running check and the destructor
    // go by.
    pid_t pid_ = -1;
    int port_ = 0;
};

// The bytes FFmpeg reads from `url` with certificate checks turned off; none when it cannot.
std::optional<std::string> readUnchecked(const std::string& url) {
    media::ffmpeg::ensureInitialized();
    AVDictionary* options = nullptr;
    // Handed down to the TLS layer, so that this one reading accepts the certificate the player
    // must refuse.
    av_dict_set(&options, "tls_verify", "0", 0);
    AVIOContext* input = nullptr;
    const int opened = avio_open2(&input, url.c_str(), AVIO_FLAG_READ, nullptr, &options);
    // Opening takes out the options it used and leaves the rest in the dictionary, which has to be
    // freed whether or not the opening succeeded.
    av_dict_free(&options);
    if (opened < 0) return std::nullopt;
    std::string bytes;
    unsigned char buffer[4096];
    // Both the end of the file and an error stop the loop. A broken transfer therefore gives fewer
    // bytes, which the caller notices by comparing sizes.
    for (int n; (n = avio_read(input, buffer, sizeof buffer)) > 0;)
        bytes.append(reinterpret_cast<char*>(buffer), static_cast<std::size_t>(n));
    avio_closep(&input);
    return bytes;
}

TEST_F(PlayerRealClockTest, HttpsMediaFromAServerWithAnUntrustedCertificateIsRefused) {
    if (::access("/usr/bin/openssl", X_OK) != 0) GTEST_SKIP() << "openssl is not installed";
    testsupport::writeTestMovie(home.path(), "movie.mp4", media::AssetWriter::FileType::MPEG4);
    UntrustedHttpsServer server(home.path());
    ASSERT_TRUE(server.isRunning());
    // The server does serve the movie: only its certificate is wrong.
    const auto unchecked = readUnchecked(server.url("movie.mp4"));
    ASSERT_TRUE(unchecked);
    // The whole file came through, so the failure below cannot be put down to a server that does
    // not deliver.
    EXPECT_EQ(unchecked->size(), fs::file_size(home.path() / "movie.mp4"));

    auto player = Player::make(*core::URL::parse(server.url("movie.mp4")));
    ASSERT_TRUE(waitFor([&] { return player->status() != Player::Status::Unknown; }, 30));
    EXPECT_EQ(player->status(), Player::Status::Failed);
    // No picture may have come from the refused server.
    EXPECT_EQ(player->currentFrame(), nullptr);
    // Said as what it is, not as a failure to read.
    EXPECT_EQ(player->errorText(),
              ui::systemText("服务器的安全证书未通过验证，已拒绝连接", "The server's certificate was refused"));
}

} // namespace playerrealclock
