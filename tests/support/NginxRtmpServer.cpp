/*
 * Runs a real nginx with its RTMP module as a child process on loopback, with its configuration,
 * logs, recordings and HLS files under a temporary prefix. The constructor checks that nginx is
 * there, makes the prefix and tries start() up to three times; what went wrong is left in
 * failure_. start() writes the configuration, spawns the process and succeeds only once both ports
 * accept connections. The URLs, the recording path and fetch() build on the ports and the prefix
 * chosen there. The destructor stops the process before it deletes the prefix, since nginx writes
 * into it.
 */
#include "support/NginxRtmpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/MediaFixtures.h"

extern char** environ;

namespace testsupport {
namespace fs = std::filesystem;

namespace {

const char* const nginxBinary = "/usr/sbin/nginx";
const char* const rtmpModule = "/usr/lib/nginx/modules/ngx_rtmp_module.so";

// Probes by connecting and closing again at once; a socket that could not be made counts as not
// accepting.
bool accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool ok = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) ::close(fd);
    return ok;
}

// A file that cannot be opened gives an empty string, not an error; logs() and
// asScriptsRunGoesLive() rely on that.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

std::optional<std::string> NginxRtmpServer::unavailableReason() {
    if (::access(nginxBinary, X_OK) != 0) return std::string("nginx is not installed (") + nginxBinary + ")";
    if (::access(rtmpModule, R_OK) != 0)
        return std::string("the nginx RTMP module is not installed (") + rtmpModule + ")";
    return std::nullopt;
}

// Takes the HLS timings from the text of scripts/run, so that a test uses the same values as the
// script. It gives nothing if the script or either directive cannot be read.
std::optional<NginxRtmpServer::Options> NginxRtmpServer::asScriptsRunGoesLive() {
    const char* source = std::getenv("ORV_SOURCE_DIR");
    const std::string script = readFile(fs::path(source ? source : ".") / "scripts/run");
    // "hls_fragment 2s;" and "hls_playlist_length 10s;" in the config the script writes.
    const auto seconds = [&](const std::string& directive) -> std::optional<double> {
        // The space after the name keeps a longer directive that begins the same way from
        // matching. The first occurrence counts.
        const auto at = script.find(directive + " ");
        if (at == std::string::npos) return std::nullopt;
        try {
            // stod stops at the unit, so "2s;" gives 2. Text that does not start with a number
            // throws, and the result is then empty.
            return std::stod(script.substr(at + directive.size() + 1));
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    const auto fragment = seconds("hls_fragment"), playlist = seconds("hls_playlist_length");
    if (!fragment || !playlist) return std::nullopt;
    Options options;
    options.record = false;
    options.hlsFragmentSeconds = *fragment;
    options.hlsPlaylistSeconds = *playlist;
    return options;
}

std::string NginxRtmpServer::config(const Options& options, const fs::path& prefix, int rtmpPort, int httpPort) {
    const std::string p = prefix.string();
    std::ostringstream c;
    // With daemon and master process off, nginx stays the single process that was spawned, so the
    // pid held here is the one to signal and wait for.
    c << "load_module " << rtmpModule << ";\n"
      << "daemon off;\nmaster_process off;\n"
      << "error_log " << p << "/logs/error.log info;\n"
      << "pid " << p << "/nginx.pid;\n"
      << "events { worker_connections 64; }\n"
      << "rtmp {\n  server {\n    listen 127.0.0.1:" << rtmpPort << ";\n    chunk_size 4096;\n"
      << "    application " << options.application << " {\n      live on;\n";
    if (options.record) c << "      record all;\n      record_path " << p << "/record;\n      record_unique off;\n";
    // A playlist length of zero or less means ten fragments: with fragments of 2 seconds, the
    // playlist is 20 seconds long.
    if (options.hls)
        c << "      hls on;\n      hls_path " << p << "/hls;\n      hls_fragment " << options.hlsFragmentSeconds
          << "s;\n      hls_playlist_length "
          << (options.hlsPlaylistSeconds > 0 ? options.hlsPlaylistSeconds : options.hlsFragmentSeconds * 10) << "s;\n";
    // The temporary paths point into the prefix, because nginx's defaults may lie where an
    // ordinary user cannot write.
    c << "    }\n  }\n}\n"
      << "http {\n  access_log off;\n"
      << "  client_body_temp_path " << p << "/tmp;\n  proxy_temp_path " << p << "/tmp;\n"
      << "  fastcgi_temp_path " << p << "/tmp;\n  uwsgi_temp_path " << p << "/tmp;\n  scgi_temp_path " << p << "/tmp;\n"
      << "  server {\n    listen 127.0.0.1:" << httpPort << ";\n"
      << "    location /stat { rtmp_stat all; }\n"
      << "    location /hls/ {\n      alias " << p << "/hls/;\n"
      << "      types { application/vnd.apple.mpegurl m3u8; video/mp2t ts; }\n"
      << "      add_header Cache-Control no-cache;\n    }\n  }\n}\n";
    return c.str();
}

NginxRtmpServer::NginxRtmpServer(Options options) : options_(std::move(options)) {
    if (auto reason = unavailableReason()) {
        failure_ = *reason;
        return;
    }
    // mkdtemp replaces the X's in place, so the string must be writable, and afterwards it holds
    // the real path.
    std::string pattern = (fs::temp_directory_path() / "orv-nginx-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        failure_ = "cannot make a temporary prefix";
        return;
    }
    prefix_ = pattern;
    // These must exist before start(), which opens a log file in one of them for the child's
    // output.
    for (const char* folder : {"logs", "record", "hls", "tmp"}) fs::create_directories(prefix_ / folder);
    // Ports are picked free and then handed to nginx; another process may take one meanwhile, so
    // a failed start is tried again on new ports.
    for (int attempt = 0; attempt < 3 && pid_ <= 0; ++attempt) start();
}

NginxRtmpServer::~NginxRtmpServer() {
    stop();
    if (!prefix_.empty()) {
        std::error_code ec;
        // The error_code overload does not throw on a failed removal, which matters inside a
        // destructor.
        fs::remove_all(prefix_, ec);
    }
}

// Makes one attempt. pid_ is set only on success, which is what the constructor's loop looks at.
bool NginxRtmpServer::start() {
    rtmpPort_ = closedPort();
    httpPort_ = closedPort();
    while (httpPort_ == rtmpPort_) httpPort_ = closedPort();
    const fs::path configFile = prefix_ / "nginx.conf";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // nginx reads it.
    std::ofstream(configFile) << config(options_, prefix_, rtmpPort_, httpPort_);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string output = (prefix_ / "logs" / "stderr.log").string();
    // Opened for appending, so that a second attempt keeps the first one's output. Standard error
    // is then pointed at the same file, which needs standard output redirected first.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const std::string prefixArgument = prefix_.string() + "/";
    const std::string configArgument = configFile.string();
    std::vector<char*> argv{const_cast<char*>(nginxBinary),
                            const_cast<char*>("-p"),
                            const_cast<char*>(prefixArgument.c_str()),
                            const_cast<char*>("-c"),
                            const_cast<char*>(configArgument.c_str()),
                            nullptr};
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, nginxBinary, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself rather than -1.
    if (spawned != 0) {
        failure_ = "cannot start nginx";
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // A child that has already exited, for instance because its port was taken, is reaped
        // here, and the attempt ends without waiting out the 10 seconds.
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            failure_ = "nginx stopped at once: " + logs();
            return false;
        }
        // Both servers must answer, since tests may use either as soon as the constructor returns.
        if (accepts(rtmpPort_) && accepts(httpPort_)) {
            pid_ = pid;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    failure_ = "nginx did not start listening: " + logs();
    return false;
}

// Asks nginx to end, and kills it if it is still running after 5 seconds. Either way the child is
// reaped, so no zombie remains.
void NginxRtmpServer::stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int status = 0;
    // Zero means still running; the pid, or an error, ends the loop.
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Makes a second stop() do nothing, rather than signal a pid that may by then belong to
    // another process.
    pid_ = -1;
}

std::string NginxRtmpServer::rtmpURL() const {
    return "rtmp://127.0.0.1:" + std::to_string(rtmpPort_) + "/" + options_.application;
}

std::string NginxRtmpServer::statURL() const { return "http://127.0.0.1:" + std::to_string(httpPort_) + "/stat"; }

std::string NginxRtmpServer::hlsURL(const std::string& streamName) const {
    return "http://127.0.0.1:" + std::to_string(httpPort_) + "/hls/" + streamName + ".m3u8";
}

fs::path NginxRtmpServer::recordingPath(const std::string& streamName) const {
    // The name is predictable because the configuration turns record_unique off, which would
    // otherwise add a timestamp.
    return prefix_ / "record" / (streamName + ".flv");
}

// Gives the body of a 200 answer, and nothing for any other status or a failed connection.
std::optional<std::string> NginxRtmpServer::fetch(const std::string& path) const {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    // Applies to each send and receive separately, not to the whole exchange.
    timeval timeout{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(httpPort_));
    std::string response;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // With HTTP/1.0 and no keep-alive asked for, nginx closes the connection after the answer
        // and does not chunk it, so reading to the end yields the whole body.
        const std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        // MSG_NOSIGNAL turns a connection closed by the peer into an error instead of a signal
        // that would end the test process.
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
            char buffer[4096];
            ssize_t n;
            while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) response.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    const auto body = response.find("\r\n\r\n");
    // nginx puts HTTP/1.1 in its status line even when the request was 1.0.
    if (!response.starts_with("HTTP/1.1 200") || body == std::string::npos) return std::nullopt;
    return response.substr(body + 4);
}

// Either file may be missing, for example when nginx fails before opening its error log; it then
// adds nothing.
std::string NginxRtmpServer::logs() const {
    return readFile(prefix_ / "logs" / "error.log") + readFile(prefix_ / "logs" / "stderr.log");
}

} // namespace testsupport
