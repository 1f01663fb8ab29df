/*
 * Reads the environment at each call; only the exact value 1 counts as required.
 */
#include "support/InstalledDependency.h"

#include <cstdlib>
#include <string_view>

namespace testsupport {

bool installedDependenciesRequired() {
    const char* required = std::getenv("ORV_REQUIRE_INSTALLED");
    return required && std::string_view(required) == "1";
}

} // namespace testsupport
