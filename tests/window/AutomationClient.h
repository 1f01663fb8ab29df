#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include <nlohmann/json_fwd.hpp>

namespace windowwalk {

// The test's end of the program's automation hook (platform/host/AutomationHook.h): one JSON
// request a line, one answer a line, each within a bound.
class AutomationClient {
public:
    // Connects to the socket at `path`, waiting up to `seconds` for the program to open it.
    static std::expected<std::unique_ptr<AutomationClient>, std::string> connect(const std::filesystem::path& path,
                                                                                 double seconds);
    ~AutomationClient();
    AutomationClient(const AutomationClient&) = delete;
    AutomationClient& operator=(const AutomationClient&) = delete;

    // The hook's error when the program's main thread was too busy to answer within the hook's
    // own bound (10 s): worth asking again.
    static constexpr const char* busyAnswer = "did not answer in time";

    // Waits longer than the hook's own bound, so that every request gets its answer and the
    // next answer read is the next request's. The hook closes a connection that asked nothing
    // for a few seconds: a request that finds it closed is asked again on a new one.
    std::expected<nlohmann::json, std::string> ask(const nlohmann::json& request, double seconds = 30);

private:
    AutomationClient(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
    // The answer; `closed` says the connection was found closed before any of it came.
    std::expected<nlohmann::json, std::string> askOnce(const nlohmann::json& request, double seconds, bool& closed);

    int fd_ = -1;
    std::filesystem::path path_;
    std::string pending_;
};

} // namespace windowwalk
