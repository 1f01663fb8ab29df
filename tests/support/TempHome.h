#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace testsupport {

// A private ORV_HOME for one test: a fresh folder under the system's temporary directory, set as
// ORV_HOME while the object lives (so FileLocations, UserDefaults::standard() and
// Keychain::shared() use it), removed with its contents afterwards; the previous value returns.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    std::optional<std::string> previous_;
};

} // namespace testsupport
