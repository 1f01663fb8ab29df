#include "support/MediaFixtures.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "platform/media/TestPattern.h"
#include "support/MockBackend.h"

namespace testsupport {

std::filesystem::path writeTestMovie(const std::filesystem::path& folder, const std::string& name,
                                     media::AssetWriter::FileType type, const TestMovie& movie) {
    media::VideoSettings video;
    video.width = movie.width;
    video.height = movie.height;
    video.frameRate = movie.frameRate;
    video.bitRate = 400'000;
    video.keyFrameInterval = movie.segmentDuration;
    std::optional<media::AudioSettings> audio;
    if (movie.audio) audio = media::AudioSettings{media::AudioFormat::AAC, 48000, 2, 64'000, 16};

    const auto path = folder / name;
    auto writer = media::AssetWriter::make(path, type, video, audio, movie.segmentDuration);
    if (!writer) throw std::runtime_error("cannot write the test movie: " + writer.error());
    const int frames = static_cast<int>(std::lround(movie.seconds * movie.frameRate));
    const media::ToneGenerator tone;
    std::uint64_t samplesWritten = 0;
    for (int n = 0; n < frames; ++n) {
        const double time = n / movie.frameRate;
        auto frame = media::TestPattern::frame(movie.width, movie.height, static_cast<std::uint32_t>(n), time);
        if (auto r = (*writer)->appendVideo(*frame); !r) throw std::runtime_error(r.error());
        if (audio) {
            const auto until = static_cast<std::uint64_t>(std::llround((n + 1) / movie.frameRate * audio->sampleRate));
            std::vector<float> samples((until - samplesWritten) * audio->channels);
            tone.fill(samples.data(), until - samplesWritten, audio->channels, audio->sampleRate, samplesWritten);
            samplesWritten = until;
            if (auto r = (*writer)->appendAudio(samples); !r) throw std::runtime_error(r.error());
        }
    }
    if (auto r = (*writer)->finishWriting(); !r) throw std::runtime_error(r.error());
    return path;
}

std::string readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string serveFolder(MockBackend& backend, const std::filesystem::path& folder, bool belowAPI) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        const auto extension = entry.path().extension().string();
        const std::string type = extension == ".m3u8"  ? "application/vnd.apple.mpegurl"
                                 : extension == ".ts"  ? "video/mp2t"
                                 : extension == ".mp4" ? "video/mp4"
                                                       : "application/octet-stream";
        auto reply = MockReply::text(readBytes(entry.path()), 200, type);
        const std::string path = "/media/" + entry.path().filename().string();
        if (belowAPI) backend.on("GET", path, reply);
        else backend.onRoot("GET", path, reply);
    }
    return (belowAPI ? backend.baseURL() : backend.origin()) + "/media/";
}

int closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("cannot find a free port");
    }
    ::close(fd); // bound but never listening, then released: connections to it are refused
    return ntohs(address.sin_port);
}

} // namespace testsupport
