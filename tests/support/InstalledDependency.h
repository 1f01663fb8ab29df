#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace testsupport {

// Whether a test that needs something scripts/install-deps installs (nginx and its RTMP module,
// ffmpeg, Xvfb...) fails where it is missing, instead of being skipped. scripts/test installs the
// whole list before it runs the tests and says so (ORV_REQUIRE_INSTALLED=1): there, a missing one
// is a broken machine or a list gone wrong, never a reason to pass over what the test proves.
bool installedDependenciesRequired();

} // namespace testsupport

// Goes on when `missing` (why the test cannot run here, or none) holds nothing. Otherwise the test
// is skipped with that reason, or fails with it where installedDependenciesRequired().
#define ORV_SKIP_UNLESS_INSTALLED(missing)                                                                             \
    if (const std::optional<std::string> orvMissing = (missing)) {                                                     \
        if (::testsupport::installedDependenciesRequired())                                                            \
            FAIL() << *orvMissing << ", which scripts/install-deps installs";                                          \
        GTEST_SKIP() << *orvMissing;                                                                                   \
    }
