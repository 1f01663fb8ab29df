/*
 * Swaps the process-wide ORV_HOME on construction and undoes that on destruction, so nested
 * objects must end in reverse order.
 */
#include "support/TempHome.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace testsupport {
namespace fs = std::filesystem;

TempHome::TempHome() {
    std::string pattern = (fs::temp_directory_path() / "orv-home-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so `pattern` holds the real path afterwards.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary home");
    path_ = pattern;
    if (const char* old = std::getenv("ORV_HOME")) previous_ = old;
    ::setenv("ORV_HOME", path_.c_str(), 1);
}

TempHome::~TempHome() {
    if (previous_) {
        ::setenv("ORV_HOME", previous_->c_str(), 1);
    } else {
        ::unsetenv("ORV_HOME");
    }
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

} // namespace testsupport
