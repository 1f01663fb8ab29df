#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace testsupport {

// Debian's nginx with its RTMP module, running on loopback from a private temporary prefix: its
// own config, ports, logs and files, one process that the destructor stops by its id. Publishing
// to rtmpURL() records every stream (recordingPath) and cuts it into HLS (hlsURL) served over
// http, with the module's statistics at statURL().
class NginxRtmpServer {
public:
    struct Options {
        std::string application = "live";
        bool record = true;
        bool hls = true;
        double hlsFragmentSeconds = 1;
        double hlsPlaylistSeconds = 0; // 0: ten fragments
    };

    // Why a server cannot run here (nginx or its RTMP module missing); none when it can.
    static std::optional<std::string> unavailableReason();
    // The HLS that scripts/run has nginx cut for going live (its fragments and its playlist's
    // length, read from the script), without recording; none when the script says neither.
    static std::optional<Options> asScriptsRunGoesLive();
    // The whole config for a server under `prefix` on those loopback ports.
    static std::string config(const Options& options, const std::filesystem::path& prefix, int rtmpPort, int httpPort);

    explicit NginxRtmpServer(Options options);
    NginxRtmpServer() : NginxRtmpServer(Options{}) {}
    ~NginxRtmpServer();
    NginxRtmpServer(const NginxRtmpServer&) = delete;
    NginxRtmpServer& operator=(const NginxRtmpServer&) = delete;

    // Started and listening; otherwise failure() says why.
    bool isRunning() const { return pid_ > 0; }
    const std::string& failure() const { return failure_; }

    int rtmpPort() const { return rtmpPort_; }
    int httpPort() const { return httpPort_; }
    // "rtmp://127.0.0.1:PORT/<application>"
    std::string rtmpURL() const;
    std::string statURL() const;
    std::string hlsURL(const std::string& streamName) const;
    std::filesystem::path recordingPath(const std::string& streamName) const;
    const std::filesystem::path& prefix() const { return prefix_; }
    // The body of a GET on the server's http port ("/stat"); none when it cannot be had in 5 s.
    std::optional<std::string> fetch(const std::string& path) const;
    // Everything nginx wrote to its logs so far.
    std::string logs() const;
    // Stops the server now, mid-stream if a stream runs (its connections end); isRunning() is false
    // afterwards. The destructor does it too.
    void stop();

private:
    bool start();

    Options options_;
    std::filesystem::path prefix_;
    int rtmpPort_ = 0;
    int httpPort_ = 0;
    pid_t pid_ = -1;
    std::string failure_;
};

} // namespace testsupport
