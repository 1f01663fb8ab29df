#include "support/TestIsolation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "Views/Common/LiquidGlassView.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/system/Appearance.h"
#include "platform/ui/views/Window.h"

extern char** environ;

namespace testsupport {
namespace {

using Environment = std::map<std::string, std::string>;

constexpr std::uint32_t noiseSeed = 20240611;

Environment currentEnvironment() {
    Environment variables;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string text = *entry;
        const auto equals = text.find('=');
        if (equals != std::string::npos) variables.emplace(text.substr(0, equals), text.substr(equals + 1));
    }
    return variables;
}

// After every case: the environment as the process started (ORV_HOME, ORV_BASE_URL and whatever a
// case set and did not take back), an empty main run loop on the steady clock, no stand-in for
// the system opener, and the screen in the system appearance (dark). Fixtures take back what they
// install themselves; this catches what a failed assertion or an early return skipped.
class TestIsolation : public ::testing::EmptyTestEventListener {
public:
    TestIsolation() : startEnvironment_(currentEnvironment()) {}

    // The glass views' grain starts from the same seed in every case, so that a case's pictures
    // come out the same whichever cases ran before it in the process.
    void OnTestStart(const ::testing::TestInfo&) override { LiquidGlassView::seedNoise(noiseSeed); }

    void OnTestEnd(const ::testing::TestInfo&) override {
        core::RunLoop::main().reset();
        core::Clock::install(nullptr);
        ui::Application::shared().setOpener(nullptr);
        ui::Screen::main().userInterfaceStyle = ui::UserInterfaceStyle::Dark;
        restoreEnvironment();
    }

private:
    void restoreEnvironment() const {
        const Environment now = currentEnvironment();
        for (const auto& [name, value] : now) {
            if (!startEnvironment_.contains(name)) ::unsetenv(name.c_str());
        }
        for (const auto& [name, value] : startEnvironment_) {
            const auto found = now.find(name);
            if (found == now.end() || found->second != value) ::setenv(name.c_str(), value.c_str(), 1);
        }
    }

    const Environment startEnvironment_;
};

} // namespace

void installTestIsolation() {
    // The desktop's colour scheme is no business of a test: the system appearance is dark.
    ui::setDesktopColorSchemeReader([] { return std::optional<ui::UserInterfaceStyle>(); });
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestIsolation);
}

} // namespace testsupport
