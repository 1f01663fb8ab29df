/*
 * Drives the process-wide Application object: links handed to the desktop opener, the window list
 * and key window, the badge number and the push registration result. The fixture puts a recording
 * lambda in place of the real opener, so the argument lists pile up in `opened` and `openerAnswer`
 * decides what the opener reports. Results arrive through callbacks on the main queue, so a test
 * must drain that queue before it looks at them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/FileLocations.h"
#include "platform/core/URL.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/views/Window.h"
#include "support/ManualClockTest.h"
#include "support/TempHome.h"

namespace {

using Arguments = std::vector<std::string>;

class ApplicationTests : public testsupport::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        // The lambda captures this fixture while the Application lives on after the test, which is
        // why TearDown has to take the opener out again.
        ui::Application::shared().setOpener([this](const Arguments& arguments) {
            opened.push_back(arguments);
            return openerAnswer;
        });
    }
    void TearDown() override {
        ui::Application::shared().setOpener(nullptr);
        ManualClockTest::TearDown();
    }
    // Opens `text` and returns what the completion said (nullopt when it did not run).
    std::optional<bool> open(const std::string& text) {
        std::optional<bool> result;
        auto url = core::URL::parse(text);
        EXPECT_TRUE(url) << text;
        if (!url) return result;
        // `result` is a local captured by reference, so the queue is drained before this method
        // returns; a completion run any later would write to a dead variable.
        ui::Application::shared().open(*url, [&](bool success) { result = success; });
        EXPECT_FALSE(result) << "the completion runs later, on the main queue";
        drain();
        return result;
    }

    testsupport::TempHome home;
    std::vector<Arguments> opened;
    bool openerAnswer = true;
};

TEST_F(ApplicationTests, LinksGoToTheOpenerAsOneArgument) {
    const std::string links[] = {
        "https://quenvaro.example/recharge?amount=6&note=a%20b;rm%20-rf",
        "http://quenvaro.example/$(reboot)",
        "mailto:support@quenvaro.example",
        "tel:400-800-1234",
        "HTTPS://quenvaro.example/",
    };
    for (const std::string& link : links) {
        SCOPED_TRACE(link);
        // The recorder keeps entries across calls, so it is emptied for each link to let the size
        // of 1 below count this link alone.
        opened.clear();
        EXPECT_EQ(open(link), true);
        ASSERT_EQ(opened.size(), 1u);
        ASSERT_EQ(opened[0].size(), 2u) << "the link stays one argument, whatever it holds";
        EXPECT_EQ(opened[0][0], "xdg-open");
        // The comparison is with the parsed URL's own text, not the raw string, so a spelling that
        // parsing changes would still match.
        EXPECT_EQ(opened[0][1], core::URL::parse(link)->absoluteString());
    }
}

TEST_F(ApplicationTests, OtherSchemesAreRefused) {
    const std::string links[] = {
        "file:///etc/passwd",
        "javascript:alert(1)",
        "quenvaro://login?code=1",
        "ftp://example.com/x",
        "sms:123",
        "https:relative-without-host",
    };
    for (const std::string& link : links) {
        SCOPED_TRACE(link);
        EXPECT_FALSE(ui::Application::shared().canOpenURL(*core::URL::parse(link)));
        EXPECT_EQ(open(link), false);
    }
    // Checked once after the loop: a refused link gives false without the opener having run for
    // it.
    EXPECT_TRUE(opened.empty());
}

TEST_F(ApplicationTests, SettingsLinkOpensTheAppsDataFolder) {
    EXPECT_EQ(open(ui::Application::openSettingsURLString), true);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], (Arguments{"xdg-open", core::FileLocations::appDataDirectory().string()}));
}

TEST_F(ApplicationTests, OpenerFailureReachesTheCompletion) {
    openerAnswer = false;
    EXPECT_EQ(open("https://quenvaro.example/"), false);
}

TEST_F(ApplicationTests, WindowsAndKeyWindow) {
    auto first = std::make_shared<ui::Window>();
    auto second = std::make_shared<ui::Window>();
    ui::Application& app = ui::Application::shared();
    auto windows = app.windows();
    // Windows made elsewhere in the process may already be listed, so the test counts from the
    // back, where the newest window stands.
    ASSERT_GE(windows.size(), 2u);
    EXPECT_EQ(windows[windows.size() - 2], first.get());
    EXPECT_EQ(windows.back(), second.get());
    second->makeKeyAndVisible();
    EXPECT_EQ(app.keyWindow(), second.get());
    // Dropping the last shared_ptr destroys the key window. The key role then falls empty instead
    // of passing to `first`.
    second.reset();
    EXPECT_EQ(app.keyWindow(), nullptr);
    EXPECT_EQ(app.windows().back(), first.get());
}

TEST_F(ApplicationTests, IconBadgeNumber) {
    ui::Application& app = ui::Application::shared();
    app.setApplicationIconBadgeNumber(5);
    EXPECT_EQ(app.applicationIconBadgeNumber(), 5);
    // Negative badge numbers are stored as 0.
    app.setApplicationIconBadgeNumber(-3);
    EXPECT_EQ(app.applicationIconBadgeNumber(), 0);
}

TEST_F(ApplicationTests, RegistrationWithoutPushServiceFails) {
    struct Recorder : ui::ApplicationDelegate {
        void didFailToRegisterForRemoteNotifications(ui::Application&, const std::string& error) override {
            errors.push_back(error);
        }
        std::vector<std::string> errors;
    };
    auto recorder = std::make_shared<Recorder>();
    ui::Application& app = ui::Application::shared();
    app.setDelegate(recorder);
    app.setPushRegistrar(nullptr);
    app.registerForRemoteNotifications();
    drain();
    EXPECT_EQ(recorder->errors.size(), 1u);
    app.setDelegate({});
}

} // namespace
