#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <string>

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
    // next answer read is the next request's.
    std::expected<nlohmann::json, std::string> ask(const nlohmann::json& request, double seconds = 30);

private:
    explicit AutomationClient(int fd) : fd_(fd) {}
    int fd_ = -1;
    std::string pending_;
};

} // namespace windowwalk
