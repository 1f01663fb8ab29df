#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "Services/CacheService.h"
#include "Services/NetworkService.h"
#include "Views/Common/Toast.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/views/Window.h"
#include "support/MockBackend.h"
#include "support/ScreenHarness.h"
#include "support/TempHome.h"

namespace testsupport {

// A private home (keychain, user defaults, caches), a window on the manual clock and a loopback
// back end the API client talks to.
class AppScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::ScreenHarness::setBaseURLInjector(
            [](const std::optional<std::string>& baseURL) { NetworkService::setBaseURLOverride(baseURL); });
        harness = std::make_unique<testsupport::ScreenHarness>();
    }
    void TearDown() override {
        // A toast still up leaves with its exit animation while the clock still runs, so that the
        // next case's first toast does not send away one whose window is gone.
        if (harness) {
            Toast::hide();
            harness->advance(1);
        }
        harness.reset();
    }

    void signIn(std::optional<std::string> token, std::optional<bool> flag) {
        CacheService::shared().setToken(token);
        if (flag) core::UserDefaults::standard().setBool(CacheService::signedInFlagKey, *flag);
        else core::UserDefaults::standard().removeObject(CacheService::signedInFlagKey);
    }

    ui::Window& window() { return harness->window(); }
    void advance(double seconds) { harness->advance(seconds); }

    testsupport::TempHome home;
    std::unique_ptr<testsupport::ScreenHarness> harness;
};

} // namespace testsupport
