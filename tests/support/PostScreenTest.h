#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Services/NetworkService.h"
#include "Views/Common/Toast.h"
#include "platform/ui/controllers/NavigationController.h"
#include "support/MockBackend.h"
#include "support/ScreenHarness.h"
#include "support/TempHome.h"

namespace posttest {

using testsupport::MockReply;

// A private home, a phone-sized window on the manual clock and a loopback back end that the API
// client talks to; screens are shown inside a navigation stack, as the tabs push them.
class PostScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::ScreenHarness::setBaseURLInjector(
            [](const std::optional<std::string>& baseURL) { NetworkService::setBaseURLOverride(baseURL); });
        harness = std::make_unique<testsupport::ScreenHarness>();
        harness->backend();
    }
    void TearDown() override {
        Toast::hide();
        harness->advance(1);
        navigation.reset();
        harness.reset();
        testsupport::ScreenHarness::setBaseURLInjector(nullptr);
        NetworkService::setBaseURLOverride(std::nullopt);
    }

    testsupport::MockBackend& backend() { return harness->backend(); }

    // Makes `screen` the root of a navigation stack in the window and lets it appear.
    void show(std::shared_ptr<ui::ViewController> screen) {
        navigation = std::make_shared<ui::NavigationController>(screen);
        harness->setRoot(navigation);
        harness->advance(0.1);
    }

    // Runs the main loop, laying the window out as it goes, until `done` holds (replies come over
    // loopback): a row or a text that a reply brings is only made when the list is laid out, which
    // a reply handled while the loop runs would otherwise wait for however long it ran.
    void waitFor(const std::function<bool()>& done, const char* what) {
        EXPECT_TRUE(harness->waitUntilShown(done)) << "waiting for " << what;
    }
    // Waits until `count` requests of `method` and `path` have reached the back end, and then
    // until what they started has come back and been handled (settle).
    void waitForRequests(const char* method, const char* path, std::size_t count) {
        waitFor([&] { return backend().requests(method, path).size() >= count; }, path);
        settle();
    }
    // Waits until nothing started can still come back: every reply not held behind a closed gate
    // has arrived and been handled, and the work that started is done (ScreenHarness::waitUntilQuiet),
    // however long that takes on a loaded machine, and no longer.
    void settle() { EXPECT_TRUE(harness->waitUntilQuiet()); }

    bool toastShows(const std::string& text) const {
        for (const std::string& shown : harness->toastTexts())
            if (shown.find(text) != std::string::npos) return true;
        return false;
    }

    testsupport::TempHome home;
    std::unique_ptr<testsupport::ScreenHarness> harness;
    std::shared_ptr<ui::NavigationController> navigation;
};

} // namespace posttest
