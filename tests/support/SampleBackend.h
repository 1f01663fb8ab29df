#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// The sample back end (tools/sample-backend/server.py) as a child process on an ephemeral loopback
// port, with its own seeded state, for tests that run the client against it end to end. Its log
// (one line per request: "METHOD /path STATUS") is kept in a file the test can read. The
// destructor stops the process. Pictures are drawn into the build folder, shared between tests.
class SampleBackend {
public:
    // The sample account (tools/sample-backend/README.md).
    static constexpr const char* samplePhone = "13800138000";
    static constexpr const char* samplePassword = "quenvaro2026";

    explicit SampleBackend(std::vector<std::string> extraArguments = {});
    ~SampleBackend();
    SampleBackend(const SampleBackend&) = delete;
    SampleBackend& operator=(const SampleBackend&) = delete;

    bool running() const { return !origin_.empty(); }
    // "http://127.0.0.1:PORT"
    const std::string& origin() const { return origin_; }
    // "http://127.0.0.1:PORT/api/v1"
    std::string baseURL() const { return origin_ + "/api/v1"; }
    // Why the back end did not start (empty when it runs).
    const std::string& failure() const { return failure_; }

    // Request lines logged so far, "METHOD /api/v1/path STATUS", in order.
    std::vector<std::string> requestLines() const;
    // Whether a logged request line starts with `prefix` ("GET /api/v1/content/posts 200" or just
    // "POST /api/v1/auth/login"); waits (bounded, real time) for it to appear.
    bool sawRequest(const std::string& prefix, double timeoutSeconds = 5.0) const;
    std::string log() const;
    // Makes every access token the back end gave out expired (its next use answers 401), and
    // waits (bounded) until the back end says so.
    bool expireTokens();

    // Waits until a live room's video, at the room's `playlistURL`, can be played: a back end
    // makes its test-pattern video in the background on a first start in a fresh build folder,
    // and answers the playlist 404 until it is made. False when it is not there within the bound.
    static bool waitForVideo(const std::string& playlistURL, double timeoutSeconds = 120.0);

    // The interpreter the back end runs on: Debian's own (it has python3-websockets), else python3.
    static std::string python();
    static std::filesystem::path sourceDir();
    static std::filesystem::path mediaDir();

private:
    pid_t pid_ = -1;
    std::filesystem::path folder_;
    std::string origin_;
    std::string failure_;
};

} // namespace testsupport
