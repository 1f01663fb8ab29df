#include <gtest/gtest.h>

#include <fstream>
#include <iostream>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <map>
#include <thread>

#include "MediaTestSupport.h"
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/UserDefaults.h"
#include "platform/media/TestPattern.h"
#include "platform/media/capture/CaptureDevice.h"
#include "platform/media/capture/SyntheticDevices.h"
#include "platform/media/playback/Player.h"
#include "platform/media/streaming/AMF0.h"
#include "platform/media/streaming/MediaMixer.h"
#include "platform/media/streaming/PreviewView.h"
#include "platform/media/streaming/RTMPConnection.h"
#include "platform/media/streaming/RTMPStream.h"
#include "platform/render/Snapshot.h"
#include "support/HostileInputs.h"
#include "support/LayoutCheck.h"
#include "support/ManualClockTest.h"
#include "support/MediaFixtures.h"
#include "support/InstalledDependency.h"
#include "support/NginxRtmpServer.h"
#include "support/ScreenHarness.h"
#include "support/TempHome.h"

using media::CaptureDevice;
using media::MediaType;
using media::StreamingError;
using media::StreamingResult;
using mediatest::waitUntil;

namespace {

// What a recording holds, read with FFmpeg directly: the test checks the bytes the server wrote.
struct Recording {
    int videoStreams = 0, audioStreams = 0;
    AVCodecID videoCodec = AV_CODEC_ID_NONE, audioCodec = AV_CODEC_ID_NONE;
    int width = 0, height = 0;
    bool firstVideoPacketIsKey = false;
    int videoPackets = 0;
};

std::optional<Recording> readRecording(const std::filesystem::path& path) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return std::nullopt;
    Recording r;
    if (avformat_find_stream_info(format, nullptr) >= 0) {
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            const AVCodecParameters* p = format->streams[i]->codecpar;
            if (p->codec_type == AVMEDIA_TYPE_VIDEO) {
                ++r.videoStreams;
                r.videoCodec = p->codec_id;
                r.width = p->width;
                r.height = p->height;
            } else if (p->codec_type == AVMEDIA_TYPE_AUDIO) {
                ++r.audioStreams;
                r.audioCodec = p->codec_id;
            }
        }
        av_seek_frame(format, -1, 0, AVSEEK_FLAG_BACKWARD);
        AVPacket* packet = av_packet_alloc();
        while (av_read_frame(format, packet) >= 0) {
            if (format->streams[packet->stream_index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
                if (r.videoPackets++ == 0) r.firstVideoPacketIsKey = (packet->flags & AV_PKT_FLAG_KEY) != 0;
            }
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }
    avformat_close_input(&format);
    return r;
}

// Where each track of a recording ends, in seconds.
std::map<AVMediaType, double> recordedEnds(const std::filesystem::path& path) {
    std::map<AVMediaType, double> ends;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return ends;
    if (avformat_find_stream_info(format, nullptr) >= 0) {
        AVPacket* packet = av_packet_alloc();
        while (av_read_frame(format, packet) >= 0) {
            const AVStream* stream = format->streams[packet->stream_index];
            const double end = static_cast<double>(packet->pts + packet->duration) * av_q2d(stream->time_base);
            double& known = ends[stream->codecpar->codec_type];
            known = std::max(known, end);
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }
    avformat_close_input(&format);
    return ends;
}

// A loopback TLS server with a certificate of its own making, which no client should trust: it
// takes one connection and tries the TLS handshake.
class UntrustedTLSServer {
public:
    UntrustedTLSServer() {
        EVP_PKEY* key = EVP_EC_gen("P-256");
        X509* certificate = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
        X509_gmtime_adj(X509_getm_notBefore(certificate), 0);
        X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
        X509_set_pubkey(certificate, key);
        X509_NAME_add_entry_by_txt(X509_get_subject_name(certificate), "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(certificate, X509_get_subject_name(certificate));
        X509_sign(certificate, key, EVP_sha256());
        context_ = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(context_, certificate);
        SSL_CTX_use_PrivateKey(context_, key);
        X509_free(certificate);
        EVP_PKEY_free(key);

        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 4);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] {
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) return;
            SSL* ssl = SSL_new(context_);
            SSL_set_fd(ssl, client);
            SSL_accept(ssl); // the client gives up on our certificate
            SSL_free(ssl);
            ::close(client);
        });
    }
    ~UntrustedTLSServer() {
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
        SSL_CTX_free(context_);
    }
    int port() const { return port_; }

private:
    SSL_CTX* context_ = nullptr;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
};

class StreamingTest : public testsupport::ManualClockTest {
protected:
    void SetUp() override {
        testsupport::ManualClockTest::SetUp();
        core::UserDefaults::standard().setBool(CaptureDevice::syntheticDevicesKey, true);
        CaptureDevice::setAuthorizationOverride(MediaType::Video, media::AuthorizationStatus::Authorized);
        CaptureDevice::setAuthorizationOverride(MediaType::Audio, media::AuthorizationStatus::Authorized);
        camera = media::TestPatternCamera::make();
        camera->setActiveFormat({160, 120, 15});
        CaptureDevice::installTestVideoSource(camera);
    }
    void TearDown() override {
        CaptureDevice::installTestVideoSource(nullptr);
        CaptureDevice::setAuthorizationOverride(MediaType::Video, std::nullopt);
        CaptureDevice::setAuthorizationOverride(MediaType::Audio, std::nullopt);
        testsupport::ManualClockTest::TearDown();
    }

    // Runs an operation and waits (real time, bounded) for its completion.
    static StreamingResult await(const std::function<void(media::StreamingCompletion)>& operation,
                                 double seconds = 15) {
        std::optional<StreamingResult> result;
        operation([&](StreamingResult r) { result = std::move(r); });
        if (!waitUntil([&] { return result.has_value(); }, seconds))
            return std::unexpected(StreamingError::make(StreamingError::Code::TimedOut, "the test waited in vain"));
        return *result;
    }
    static void awaitDone(const std::function<void(std::function<void()>)>& operation) {
        bool done = false;
        operation([&] { done = true; });
        ASSERT_TRUE(waitUntil([&] { return done; }));
    }

    static std::shared_ptr<media::RTMPStream> smallStream(std::shared_ptr<media::RTMPConnection> connection) {
        auto stream = media::RTMPStream::make(std::move(connection));
        stream->setVideoSettings({160, 120, 15, 300'000, 1});
        stream->setAudioSettings({media::AudioFormat::AAC, 44100, 2, 64'000, 16});
        return stream;
    }

    // What the layer writes to the console while the guard lives; shown when the test failed.
    class ConsoleCapture {
    public:
        ConsoleCapture() {
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
        }
        std::string take() {
            if (!taken_) {
                text_ = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
                taken_ = true;
            }
            return text_;
        }
        ~ConsoleCapture() {
            const std::string text = take();
            if (testing::Test::HasFailure()) std::cout << text;
        }

    private:
        bool taken_ = false;
        std::string text_;
    };

    testsupport::TempHome home;
    std::shared_ptr<media::TestPatternCamera> camera;
};

#define REQUIRE_NGINX(server)                                                                                          \
    ORV_SKIP_UNLESS_INSTALLED(testsupport::NginxRtmpServer::unavailableReason());                                      \
    ASSERT_TRUE((server).isRunning()) << (server).failure()

TEST_F(StreamingTest, PublishesCameraAndMicrophoneIntoTheServer) {
    testsupport::NginxRtmpServer server;
    REQUIRE_NGINX(server);
    const std::string key = "k3y-5ecret";
    ConsoleCapture console;

    auto mixer = media::MediaMixer::make();
    auto connection = media::RTMPConnection::make();
    auto stream = smallStream(connection);
    auto preview = std::make_shared<media::PreviewView>(core::Rect{0, 0, 160, 120});
    mixer->addOutput(stream);
    mixer->addOutput(preview);
    ASSERT_TRUE(await([&](auto done) { mixer->attachVideo(CaptureDevice::defaultDevice(MediaType::Video), done); }));
    ASSERT_TRUE(await([&](auto done) { mixer->attachAudio(CaptureDevice::defaultDevice(MediaType::Audio), done); }));
    awaitDone([&](auto done) { mixer->startRunning(done); });

    // The address's query goes to the server only; the name's query is not part of the stream.
    auto connected = await([&](auto done) { connection->connect(server.rtmpURL() + "?token=qu3ry", done); });
    ASSERT_TRUE(connected) << connected.error().description << server.logs();
    EXPECT_TRUE(connection->isConnected());
    auto published = await([&](auto done) { stream->publish(key + "?auth=s1gn", done); });
    ASSERT_TRUE(published) << published.error().description;
    EXPECT_EQ(stream->readyState(), media::RTMPStream::ReadyState::Publishing);

    // Three seconds of the clock: 45 pictures at 15 a second, each handed over before the next is
    // due, sent but for the newest few, which wait for the sound of their time (the encoder holds
    // back a frame of it).
    const std::uint64_t captured = camera->framesDelivered();
    for (std::uint64_t n = 1; n <= 45; ++n) {
        advance(1.0 / 15 + 1e-9); // past any rounding of the pictures' times
        ASSERT_TRUE(waitUntil([&] { return camera->framesDelivered() >= captured + n; })) << "picture " << n;
    }
    ASSERT_TRUE(waitUntil([&] { return stream->statistics().videoFramesSent >= 43; }))
        << stream->statistics().videoFramesSent << " audio " << stream->statistics().audioFramesSent;

    // While live: listed by the server, and its HLS plays here.
    const auto stat = server.fetch("/stat");
    ASSERT_TRUE(stat);
    EXPECT_NE(stat->find("<name>" + key + "</name>"), std::string::npos);
    EXPECT_NE(stat->find("<publishing/>"), std::string::npos);
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(server.prefix() / "hls" / (key + ".m3u8")); }));
    auto player = media::Player::make(*core::URL::parse(server.hlsURL(key)));
    ASSERT_TRUE(waitUntil([&] { return player->status() != media::Player::Status::Unknown; })) << "HLS never ready";
    ASSERT_EQ(player->status(), media::Player::Status::ReadyToPlay) << player->errorText();
    EXPECT_TRUE(player->currentItem()->isLive());
    ASSERT_TRUE(player->currentFrame());
    EXPECT_TRUE(media::TestPattern::frameNumber(*player->currentFrame())) << "the picture is the test pattern";
    EXPECT_EQ(player->currentItem()->presentationSize(), (core::Size{160, 120}));
    player.reset();

    // The preview shows the pattern too.
    drain();
    ASSERT_TRUE(preview->currentFrame());
    const auto shown = testsupport::ScreenHarness::snapshotOf(*preview, "media/preview.png", 1);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(media::TestPattern::frameNumber(*shown));

    // Unpublish, close the stream, close the connection: each waited for, as the broadcast does.
    ASSERT_TRUE(await([&](auto done) { stream->publish(std::nullopt, done); }));
    EXPECT_EQ(stream->readyState(), media::RTMPStream::ReadyState::Initialized);
    ASSERT_TRUE(waitUntil([&] {
        const auto after = server.fetch("/stat");
        return after && after->find("<name>" + key + "</name>") == std::string::npos;
    }));
    ASSERT_TRUE(await([&](auto done) { stream->close(done); }));
    EXPECT_EQ(stream->readyState(), media::RTMPStream::ReadyState::Closed);
    EXPECT_FALSE(await([&](auto done) { stream->publish(key, done); })); // a closed stream takes nothing more
    ASSERT_TRUE(await([&](auto done) { connection->close(done); }));
    EXPECT_FALSE(connection->isConnected());
    awaitDone([&](auto done) { mixer->stopRunning(done); });
    awaitDone([&](auto done) { mixer->removeOutput(preview, done); });

    // The recording: one H.264 and one AAC stream of the configured size, starting on a key frame.
    const auto file = server.recordingPath(key);
    std::optional<Recording> recording;
    ASSERT_TRUE(waitUntil([&] { return (recording = readRecording(file)) && recording->videoPackets >= 40; }));
    EXPECT_EQ(recording->videoStreams, 1);
    EXPECT_EQ(recording->audioStreams, 1);
    EXPECT_EQ(recording->videoCodec, AV_CODEC_ID_H264);
    EXPECT_EQ(recording->audioCodec, AV_CODEC_ID_AAC);
    EXPECT_EQ(recording->width, 160);
    EXPECT_EQ(recording->height, 120);
    EXPECT_TRUE(recording->firstVideoPacketIsKey);
    EXPECT_GE(recording->videoPackets, 44);
    EXPECT_LE(recording->videoPackets, 47);

    const std::string logs = console.take();
    EXPECT_EQ(logs.find(key), std::string::npos) << logs;
    EXPECT_EQ(logs.find("qu3ry"), std::string::npos) << logs;
    EXPECT_EQ(logs.find("s1gn"), std::string::npos) << logs;
    EXPECT_NE(logs.find("[RTMP] publishing on rtmp://127.0.0.1"), std::string::npos) << logs;
}

TEST_F(StreamingTest, ConnectingFailsWithinTheBound) {
    testsupport::NginxRtmpServer server;
    REQUIRE_NGINX(server);
    // A server that takes the connection and never answers.
    const int silent = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(silent, 4), 0);
    ::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length);
    const std::string port = std::to_string(server.rtmpPort());
    UntrustedTLSServer untrusted;

    struct Case {
        std::string url;
        StreamingError::Code code;
        double timeout = 10;
    } cases[] = {
        {"rtmp://127.0.0.1:" + std::to_string(testsupport::closedPort()) + "/live",
         StreamingError::Code::ConnectionFailed},
        {"rtmp://127.0.0.1:" + port + "/nosuchapp", StreamingError::Code::Rejected},
        {"http://127.0.0.1:" + port + "/live", StreamingError::Code::UnsupportedScheme},
        {"rtmp:///live", StreamingError::Code::InvalidAddress},
        {"rtmp://127.0.0.1:" + port, StreamingError::Code::InvalidAddress},
        {"rtmps://127.0.0.1:" + std::to_string(untrusted.port()) + "/live",
         StreamingError::Code::SecureConnectionFailed},
        {"rtmps://127.0.0.1:" + port + "/live", StreamingError::Code::TimedOut,
         1.5}, // a plain server never answers TLS
        {"rtmp://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/live", StreamingError::Code::TimedOut, 1.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto connection = media::RTMPConnection::make();
        connection->setTimeout(c.timeout);
        auto result = await([&](auto done) { connection->connect(c.url, done); }, c.timeout + 10);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().code, c.code) << result.error().description;
        EXPECT_FALSE(connection->isConnected());
    }
    ::close(silent);
}

// The largest a socket's kernel buffer may grow to, read from the system's own setting: bytes the
// server got into the sockets without the client having read them.
std::size_t largestSocketBuffer(const char* setting) {
    std::ifstream file(setting);
    std::size_t least = 0, initial = 0, largest = 0;
    file >> least >> initial >> largest;
    return file ? largest : std::size_t{64} << 20;
}

TEST_F(StreamingTest, AServerThatHoldsTheClientWithUnfinishedMessagesIsCutOff) {
    // What the server can get sent beyond what the client read: the client's receive buffer and its
    // own send buffer, as large as the system lets them grow.
    const std::size_t inKernel =
        largestSocketBuffer("/proc/sys/net/ipv4/tcp_rmem") + largestSocketBuffer("/proc/sys/net/ipv4/tcp_wmem");
    struct Case {
        const char* name;
        testsupport::UnfinishedChunks plan;
        std::size_t readAtMost; // the client stops reading: the rest stays with the server
    } cases[] = {
        // 200 messages of 4 MiB, each a quarter sent: 200 MiB offered, over the 16 MiB bound.
        {"many large messages begun", {200, 1u << 20, 4u << 20, 1u << 20}, 20u << 20},
        // A hundred chunk streams, each with a message begun.
        {"many chunk streams", {100, 128, 1000, 10}, 1u << 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::FakeRtmpServer server(testsupport::unfinishedChunksScript(c.plan));
        auto connection = media::RTMPConnection::make();
        connection->setTimeout(8);
        auto result = await([&](auto done) { connection->connect(server.url(), done); });
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().code, StreamingError::Code::Rejected)
            << "not left waiting: " << result.error().description;
        EXPECT_LE(server.bytesSent(), c.readAtMost + inKernel);
    }
}

// What the fake server answers to connect, createStream and publish, sent before the client asks
// (the client keeps answers until it asks for them).
std::string serverAnswers(const std::string& connectCode, const std::string& publishCode) {
    using media::rtmp::AMFValue;
    auto status = [](const std::string& code) {
        return AMFValue::makeObject({{"level", AMFValue::makeString("status")}, {"code", AMFValue::makeString(code)}});
    };
    const bool connected = connectCode == "NetConnection.Connect.Success";
    std::string bytes = testsupport::rtmpChunks(
        3, 20, 0,
        media::rtmp::encodeAll({AMFValue::makeString(connected ? "_result" : "_error"), AMFValue::makeNumber(1),
                                AMFValue::makeNull(), status(connectCode)}));
    bytes += testsupport::rtmpChunks(3, 20, 0,
                                     media::rtmp::encodeAll({AMFValue::makeString("_result"), AMFValue::makeNumber(2),
                                                             AMFValue::makeNull(), AMFValue::makeNumber(1)}));
    bytes += testsupport::rtmpChunks(5, 20, 1,
                                     media::rtmp::encodeAll({AMFValue::makeString("onStatus"), AMFValue::makeNumber(0),
                                                             AMFValue::makeNull(), status(publishCode)}));
    return bytes;
}

// The user reads what a refusal means in their own words; the server's status code is logged only
// when it reads as one, and never with the key.
TEST_F(StreamingTest, ServerStatusesAreToldInTheUsersWordsAndLoggedNeverWithTheKey) {
    const std::string key = "QuenvaroStreamKeySecret";
    const std::string unexpected = "unexpected status";
    struct Case {
        const char* name;
        std::string connectCode;
        std::string publishCode;
        std::string reason; // after the error's words; empty: the words alone
        std::string logged;
    } cases[] = {
        {"a refused connection", "NetConnection.Connect.Rejected", "", "", "NetConnection.Connect.Rejected"},
        {"an application the server lacks", "NetConnection.Connect.InvalidApp", "", "推流应用不存在",
         "NetConnection.Connect.InvalidApp"},
        {"a line break in the connection's status", "NetConnection.Connect.Rejected\n[RTMP] connected to forged", "",
         "", unexpected},
        {"a refused name", "NetConnection.Connect.Success", "NetStream.Publish.BadName", "直播流名称无效或已被占用",
         "NetStream.Publish.BadName"},
        {"the key echoed as the status", "NetConnection.Connect.Success", key, "", unexpected},
        {"the key inside the status", "NetConnection.Connect.Success", "NetStream.Publish." + key, "", unexpected},
        {"a status far too long", "NetConnection.Connect.Success", std::string(65, 'a'), "", unexpected},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleCapture console;
        const std::string answers = serverAnswers(c.connectCode, c.publishCode);
        testsupport::FakeRtmpServer server([&](const testsupport::FakeRtmpServer::Send& send) { send(answers); });
        auto connection = media::RTMPConnection::make();
        connection->setTimeout(5);
        auto result = await([&](auto done) { connection->connect(server.url(), done); });
        if (result) {
            auto stream = smallStream(connection);
            result = await([&](auto done) { stream->publish(key, done); });
        }
        ASSERT_FALSE(result);
        // Never the address, a status code or the log's stand-in for a text that is no status code.
        const auto& error = result.error();
        const std::string words = StreamingError::make(error.code).description;
        EXPECT_EQ(error.description, c.reason.empty() ? words : words + "：" + c.reason);
        EXPECT_EQ(testsupport::untranslatedWord(error.description), std::nullopt) << error.description;
        EXPECT_EQ(error.description.find("127.0.0.1"), std::string::npos) << error.description;
        const std::string logged = console.take();
        EXPECT_EQ(logged.find(key), std::string::npos) << logged;
        EXPECT_EQ(logged.find("forged"), std::string::npos) << logged;
        EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
        await([&](auto done) { connection->close(done); });
    }
}

TEST_F(StreamingTest, PublishingNeedsAConnectionAndAFreeName) {
    testsupport::NginxRtmpServer server;
    REQUIRE_NGINX(server);
    auto unconnected = smallStream(media::RTMPConnection::make());
    auto refused = await([&](auto done) { unconnected->publish("name", done); });
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, StreamingError::Code::NotConnected);

    auto first = media::RTMPConnection::make();
    auto second = media::RTMPConnection::make();
    ASSERT_TRUE(await([&](auto done) { first->connect(server.rtmpURL(), done); }));
    ASSERT_TRUE(await([&](auto done) { second->connect(server.rtmpURL(), done); }));
    auto a = smallStream(first);
    auto b = smallStream(second);
    ASSERT_TRUE(await([&](auto done) { a->publish("same", done); }));
    auto again = await([&](auto done) { a->publish("same", done); });
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().code, StreamingError::Code::InvalidState);
    auto taken = await([&](auto done) { b->publish("same", done); });
    ASSERT_FALSE(taken);
    EXPECT_EQ(taken.error().code, StreamingError::Code::PublishFailed) << taken.error().description;

    // Once the first lets go, the name is free.
    ASSERT_TRUE(await([&](auto done) { a->publish(std::nullopt, done); }));
    ASSERT_TRUE(waitUntil([&] {
        const auto stat = server.fetch("/stat");
        return stat && stat->find("<publishing/>") == std::string::npos;
    }));
    EXPECT_TRUE(await([&](auto done) { b->publish("same", done); }));
    // Closing the connection under a published stream ends the publication without a hang, and the
    // stream's owner hears of it (the server going away: StreamingRealClockTest).
    std::vector<StreamingError::Code> stopped;
    b->setPublishingStoppedHandler([&](const StreamingError& error) { stopped.push_back(error.code); });
    ASSERT_TRUE(await([&](auto done) { second->close(done); }));
    ASSERT_TRUE(waitUntil([&] { return !stopped.empty(); }));
    EXPECT_EQ(stopped, std::vector{StreamingError::Code::ConnectionLost});
    EXPECT_EQ(b->readyState(), media::RTMPStream::ReadyState::Initialized);
    auto other = await([&](auto done) { b->publish("other", done); });
    ASSERT_FALSE(other);
    EXPECT_EQ(other.error().code, StreamingError::Code::NotConnected);
}

// Publishing into nginx from a frame source the test pushes, on the manual clock, with the
// microphone following the clock; encoding and sending on a queue the test can hold.
class FallingBehindTest : public StreamingTest {
protected:
    void SetUp() override {
        StreamingTest::SetUp();
        source = media::TestFrameSource::make();
        CaptureDevice::installTestVideoSource(source);
    }

    void goLive(const testsupport::NginxRtmpServer& server) {
        mixer = media::MediaMixer::make();
        connection = media::RTMPConnection::make();
        stream = media::RTMPStream::make(connection, encoding);
        stream->setVideoSettings({160, 120, 15, 300'000, 1});
        stream->setAudioSettings({media::AudioFormat::AAC, 44100, 2, 64'000, 16});
        stream->setFallingBehindHandler([this](bool behind) { told.push_back(behind); });
        mixer->addOutput(stream);
        ASSERT_TRUE(await([&](auto done) { mixer->attachVideo(source, done); }));
        ASSERT_TRUE(
            await([&](auto done) { mixer->attachAudio(CaptureDevice::defaultDevice(MediaType::Audio), done); }));
        awaitDone([&](auto done) { mixer->startRunning(done); });
        ASSERT_TRUE(await([&](auto done) { connection->connect(server.rtmpURL(), done); }));
        ASSERT_TRUE(await([&](auto done) { stream->publish("behind", done); }));
    }
    void endLive() {
        EXPECT_TRUE(await([&](auto done) { stream->close(done); }));
        EXPECT_TRUE(await([&](auto done) { connection->close(done); }));
        awaitDone([&](auto done) { mixer->stopRunning(done); });
    }
    // Moves the clock on by `seconds`, a picture at a time at 15 a second, each captured `lag`
    // seconds before it is handed in (the microphone's sound comes at its time).
    void capture(double seconds, double lag = 0) {
        for (int n = 0; n < static_cast<int>(std::lround(seconds * 15)); ++n) {
            advance(1.0 / 15);
            source->push(media::TestPattern::frame(160, 120, pictures++, core::Clock::current().now() - lag));
        }
    }
    // Waits until the encoder has taken everything handed in so far.
    void waitForEncoder() {
        std::atomic<bool> reached{false};
        encoding->async([&reached] { reached = true; });
        ASSERT_TRUE(waitUntil([&] { return reached.load(); }, 20));
    }

    std::shared_ptr<media::TestFrameSource> source;
    std::shared_ptr<core::DispatchQueue> encoding = core::DispatchQueue::makeSerial("test.encoding");
    std::shared_ptr<media::MediaMixer> mixer;
    std::shared_ptr<media::RTMPConnection> connection;
    std::shared_ptr<media::RTMPStream> stream;
    std::vector<bool> told;
    std::uint32_t pictures = 0;
};

TEST_F(FallingBehindTest, AnEncoderThatFallsBehindHasItsDropsCountedAndIsToldUntilItCatchesUp) {
    testsupport::NginxRtmpServer server;
    REQUIRE_NGINX(server);
    ASSERT_NO_FATAL_FAILURE(goLive(server));

    // The encoder stalls for twenty seconds: sixty pictures wait for it and the rest are dropped,
    // and so is the sound beyond what may wait. Three seconds into the drops the owner hears that
    // the publication is falling behind; it goes on all the same.
    std::promise<void> stall;
    encoding->async([stalled = stall.get_future().share()] { stalled.wait(); });
    capture(20);
    stall.set_value();
    drain();
    EXPECT_EQ(told, std::vector<bool>{true});
    EXPECT_TRUE(stream->isFallingBehind());
    EXPECT_EQ(stream->readyState(), media::RTMPStream::ReadyState::Publishing);
    EXPECT_EQ(stream->statistics().videoFramesDropped, 20u * 15u - 60u);
    EXPECT_GT(stream->statistics().audioFramesDropped, 0u);

    // Caught up: everything is taken for three seconds, and the owner hears it.
    ASSERT_NO_FATAL_FAILURE(waitForEncoder());
    for (int second = 0; second < 4; ++second) {
        capture(1);
        ASSERT_NO_FATAL_FAILURE(waitForEncoder());
    }
    drain();
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    EXPECT_FALSE(stream->isFallingBehind());
    EXPECT_EQ(stream->statistics().videoFramesDropped, 20u * 15u - 60u);
    endLive();

    // The sound after the gap kept its place beside the pictures: the recording's two tracks end
    // together.
    std::map<AVMediaType, double> ends;
    ASSERT_TRUE(waitUntil([&] {
        ends = recordedEnds(server.recordingPath("behind"));
        return ends[AVMEDIA_TYPE_VIDEO] > 23;
    }));
    EXPECT_NEAR(ends[AVMEDIA_TYPE_AUDIO], ends[AVMEDIA_TYPE_VIDEO], 0.3);
}

TEST_F(FallingBehindTest, PicturesThatComeTooLateForTheSoundAreCountedAsDropped) {
    testsupport::NginxRtmpServer server;
    REQUIRE_NGINX(server);
    ASSERT_NO_FATAL_FAILURE(goLive(server));
    // A camera that falls silent while the sound goes on, then delivers pictures four and a half
    // seconds old: the sound has gone out ahead of them, so each is dropped, counted, and after
    // three seconds of it the owner hears that the publication is falling behind.
    capture(1);
    ASSERT_NO_FATAL_FAILURE(waitForEncoder());
    for (int step = 0; step < 5 * 15; ++step) advance(1.0 / 15);
    ASSERT_NO_FATAL_FAILURE(waitForEncoder());
    const auto sentBefore = stream->statistics().videoFramesSent;
    capture(4, 4.5);
    ASSERT_NO_FATAL_FAILURE(waitForEncoder());
    drain();
    EXPECT_EQ(told, std::vector<bool>{true});
    EXPECT_GE(stream->statistics().videoFramesDropped, 4u * 15u - 1u);
    EXPECT_EQ(stream->statistics().videoFramesSent, sentBefore);
    EXPECT_EQ(stream->readyState(), media::RTMPStream::ReadyState::Publishing);
    endLive();
}

TEST_F(StreamingTest, AttachingWithoutAccessIsRefused) {
    auto mixer = media::MediaMixer::make();
    CaptureDevice::setAuthorizationOverride(MediaType::Video, media::AuthorizationStatus::Denied);
    auto denied = await([&](auto done) { mixer->attachVideo(CaptureDevice::defaultDevice(MediaType::Video), done); });
    ASSERT_FALSE(denied);
    EXPECT_EQ(denied.error().code, StreamingError::Code::NotAuthorized);
    EXPECT_EQ(mixer->videoDevice(), nullptr);
    EXPECT_FALSE(camera->isRunning());

    CaptureDevice::setAuthorizationOverride(MediaType::Audio, media::AuthorizationStatus::Restricted);
    auto restricted =
        await([&](auto done) { mixer->attachAudio(CaptureDevice::defaultDevice(MediaType::Audio), done); });
    ASSERT_FALSE(restricted);
    EXPECT_EQ(restricted.error().code, StreamingError::Code::NotAuthorized);

    // A camera given as a microphone, and a camera that another user holds.
    CaptureDevice::setAuthorizationOverride(MediaType::Audio, media::AuthorizationStatus::Authorized);
    CaptureDevice::setAuthorizationOverride(MediaType::Video, media::AuthorizationStatus::Authorized);
    EXPECT_FALSE(await([&](auto done) { mixer->attachAudio(camera, done); }));
    ASSERT_TRUE(camera->startVideo([](const media::VideoFramePtr&) {}));
    auto busy = await([&](auto done) { mixer->attachVideo(camera, done); });
    ASSERT_FALSE(busy);
    EXPECT_EQ(busy.error().code, StreamingError::Code::DeviceUnavailable);
    camera->stop();
    EXPECT_TRUE(await([&](auto done) { mixer->attachVideo(camera, done); }));
    EXPECT_TRUE(camera->isRunning());
    mixer.reset();
    EXPECT_TRUE(waitUntil([&] { return !camera->isRunning(); })); // a released mixer lets its devices go
}

} // namespace
