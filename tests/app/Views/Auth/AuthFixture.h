#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

#include "Services/NetworkService.h"
#include "Views/Common/Toast.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"
#include "support/MockBackend.h"
#include "support/ScreenHarness.h"
#include "support/TempHome.h"

namespace authtest {

// A private home (keychain, user defaults), a 390 x 844 window on the manual clock and a loopback
// back end the API client talks to. Toasts are app-wide, so each test ends with none left over.
class AuthTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::ScreenHarness::setBaseURLInjector(
            [](const std::optional<std::string>& baseURL) { NetworkService::setBaseURLOverride(baseURL); });
        harness = std::make_unique<testsupport::ScreenHarness>();
        backend().on("GET", "/app/versions/latest", testsupport::MockReply::json({{"version", "1.0.0"}}));
    }
    void TearDown() override {
        Toast::hide();
        harness->advance(1);
        harness.reset();
    }

    testsupport::MockBackend& backend() { return harness->backend(); }
    ui::Window& window() { return harness->window(); }
    void advance(double seconds) { harness->advance(seconds); }

    // `screen` as the root of a navigation stack that is the window's root.
    template <class Screen>
    std::shared_ptr<Screen> showAsRoot(std::shared_ptr<Screen> screen) {
        harness->setRoot(std::make_shared<ui::NavigationController>(screen));
        harness->layout();
        return screen;
    }
    // `screen` in a navigation stack of its own, presented over a plain screen.
    template <class Screen>
    std::shared_ptr<Screen> showPresented(std::shared_ptr<Screen> screen) {
        presenter = std::make_shared<ui::ViewController>();
        harness->setRoot(presenter);
        presenter->present(std::make_shared<ui::NavigationController>(screen), false);
        harness->drain();
        harness->layout();
        return screen;
    }

    // The texts of the toasts showing now.
    std::vector<std::string> toasts() const { return harness->toastTexts(); }
    std::string toastKind() const {
        const auto shown = harness->toasts();
        return shown.empty() ? std::string() : shown.front()->accessibilityIdentifier();
    }

    // Waits (real time, bounded) for the replies of loopback requests to reach the screen.
    bool waitFor(const std::function<bool()>& done) { return harness->waitUntil(done); }

    testsupport::TempHome home;
    std::unique_ptr<testsupport::ScreenHarness> harness;
    std::shared_ptr<ui::ViewController> presenter;
};

} // namespace authtest
