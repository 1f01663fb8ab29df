/*
 * Makes short movies for media tests and puts them within a player's reach. A movie comes either
 * from the platform's own AssetWriter or from an ffmpeg child process, both drawing on the same
 * test pattern; serveFolder then loads a folder's files into the mock back end and returns the URL
 * they sit under. Movies that cannot be made throw std::runtime_error, so a test stops at the
 * cause.
 */
#include "support/MediaFixtures.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "platform/media/TestPattern.h"
#include "support/MockBackend.h"

// POSIX leaves this declaration to the program; passing it on gives ffmpeg the test's own
// environment.
extern char** environ;

namespace testsupport {

std::filesystem::path writeTestMovie(const std::filesystem::path& folder, const std::string& name,
                                     media::AssetWriter::FileType type, const TestMovie& movie) {
    media::VideoSettings video;
    video.width = movie.width;
    video.height = movie.height;
    video.frameRate = movie.frameRate;
    video.bitRate = 400'000;
    // A key frame once per segment length lets each segment begin with a picture that decodes by
    // itself.
    video.keyFrameInterval = movie.segmentDuration;
    std::optional<media::AudioSettings> audio;
    if (movie.audio) audio = media::AudioSettings{media::AudioFormat::AAC, 48000, 2, 64'000, 16};

    const auto path = folder / name;
    auto writer = media::AssetWriter::make(path, type, video, audio, movie.segmentDuration);
    if (!writer) throw std::runtime_error("cannot write the test movie: " + writer.error());
    // Rounds to the nearest whole frame: 0.5 s at 25 frames per second is 12.5, so 13 frames are
    // written.
    const int frames = static_cast<int>(std::lround(movie.seconds * movie.frameRate));
    const media::ToneGenerator tone;
    std::uint64_t samplesWritten = 0;
    for (int n = 0; n < frames; ++n) {
        const double time = n / movie.frameRate;
        auto frame = media::TestPattern::frame(movie.width, movie.height, static_cast<std::uint32_t>(n), time);
        if (auto r = (*writer)->appendVideo(*frame); !r) throw std::runtime_error(r.error());
        if (audio) {
            // The end of each frame's sound is computed from the start of the movie, not added up
            // frame by frame, so rounding never accumulates. At 29.97 frames per second the first
            // frame ends at sample 1602 and the second at 3203, giving chunks of 1602 and 1601.
            const auto until = static_cast<std::uint64_t>(std::llround((n + 1) / movie.frameRate * audio->sampleRate));
            // Counts are per channel, the buffer holds all channels: 1600 samples in stereo need
            // 3200 floats.
            std::vector<float> samples((until - samplesWritten) * audio->channels);
            tone.fill(samples.data(), until - samplesWritten, audio->channels, audio->sampleRate, samplesWritten);
            samplesWritten = until;
            if (auto r = (*writer)->appendAudio(samples); !r) throw std::runtime_error(r.error());
        }
    }
    if (auto r = (*writer)->finishWriting(); !r) throw std::runtime_error(r.error());
    return path;
}

std::filesystem::path writeFFmpegMovie(const std::filesystem::path& folder, const std::string& name,
                                       const std::vector<std::string>& output, const TestMovie& movie,
                                       std::uint32_t firstFrame) {
    // The pictures go to ffmpeg as raw BGRA, from a file beside the movie that is removed after.
    const auto raw = folder / (name + ".bgra");
    const auto log = folder / (name + ".log");
    const int frames = static_cast<int>(std::lround(movie.seconds * movie.frameRate));
    if (movie.video) {
        std::ofstream out(raw, std::ios::binary);
        // The pattern number starts at firstFrame, so a movie made with 50 shows patterns 50, 51
        // and on, and can continue an earlier one.
        for (int n = 0; n < frames; ++n) {
            const auto frame =
                media::TestPattern::frame(movie.width, movie.height, firstFrame + static_cast<std::uint32_t>(n));
            out.write(reinterpret_cast<const char*>(frame->data()), static_cast<std::streamsize>(frame->byteCount()));
        }
    }
    // ffmpeg applies options to the file named next, so the order matters: each input's format
    // goes before its -i, and the output options go last, just before the path.
    std::vector<std::string> arguments{"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
    if (movie.video) {
        const std::string size = std::to_string(movie.width) + "x" + std::to_string(movie.height);
        arguments.insert(arguments.end(), {"-f", "rawvideo", "-pixel_format", "bgra", "-video_size", size, "-framerate",
                                           std::to_string(movie.frameRate), "-i", raw.string()});
    }
    if (movie.audio) {
        arguments.insert(arguments.end(), {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000"});
        // With both inputs the pictures are input 0 and the tone is input 1. A movie of sound
        // alone has the tone as input 0 and needs no mapping.
        if (movie.video) arguments.insert(arguments.end(), {"-map", "0:v", "-map", "1:a"});
    }
    // The sine source has no end of its own; without this limit a movie with sound would never
    // finish.
    arguments.emplace_back("-t");
    arguments.push_back(std::to_string(movie.seconds));
    arguments.insert(arguments.end(), output.begin(), output.end());
    const auto path = folder / name;
    arguments.push_back(path.string());

    std::vector<char*> argv;
    // These pointers reach into the strings of `arguments`, which must not change until the child
    // has been spawned. No shell is involved, so spaces in paths need no quoting.
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // Errors go to a file rather than a pipe, so ffmpeg cannot stall on a full pipe while this
    // process waits for it to exit.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // Waits only for a child that was really started; one ended by a signal counts as failed, just
    // like a nonzero exit code.
    const bool made =
        spawned == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // The log is read before it is removed, and both helper files go before the throw below, so a
    // failed run leaves neither behind. Removing a raw file that was never written does no harm.
    const std::string said = readBytes(log);
    std::filesystem::remove(raw);
    std::filesystem::remove(log);
    if (!made)
        throw std::runtime_error("ffmpeg could not make " + name +
                                 (spawned != 0 ? " (is it installed?)" : ": " + said));
    return path;
}

// A file that cannot be opened gives an empty string, not an exception.
std::string readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Contents are read during this call, so files written later need another one. Subfolders are
// skipped. The returned URL ends in a slash, ready for a file name, and its base matches where the
// routes were registered.
std::string serveFolder(MockBackend& backend, const std::filesystem::path& folder, bool belowAPI) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        const auto extension = entry.path().extension().string();
        // The comparison is case-sensitive: "a.MP4" is served as plain bytes.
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
    // The zeroed address asks for port 0, which lets the system pick a free one; getsockname then
    // reads back which it was.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("cannot find a free port");
    }
    ::close(fd); // bound but never listening, then released: connections to it are refused
    // The port is held in network byte order and has to be converted before use in a URL.
    return ntohs(address.sin_port);
}

} // namespace testsupport
