/*
 * Checks a controller that hands a web page over to the system browser and closes itself once that
 * has worked. Links that are not web pages are refused, either by make() or, when the controller
 * is built directly, by a message on its screen. The harness records the opened URLs, can make
 * opening fail, and moves time on so that transitions and hand-over take place.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Locale.h"
#include "platform/ui/controllers/SafariViewController.h"
#include "support/ScreenHarness.h"

namespace {

using testsupport::ScreenHarness;
using ui::SafariViewController;

class SafariViewControllerTests : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests compare English messages, so the language is fixed and does not depend on the
        // machine.
        core::Locale::setCurrent(core::Locale("en_US"));
        h.setRoot(screen);
    }
    // The locale is global; clearing it keeps this choice from reaching other tests.
    void TearDown() override { core::Locale::setCurrent(std::nullopt); }

    ScreenHarness h;
    std::shared_ptr<ui::ViewController> screen = std::make_shared<ui::ViewController>();
};

TEST_F(SafariViewControllerTests, OpensWebPagesInTheBrowserAndCloses) {
    const auto url = *core::URL::parse("https://pay.example.org/order?id=9&sign=a%20b");
    auto made = SafariViewController::make(url);
    ASSERT_TRUE(made.has_value());
    screen->present(*made, true);
    h.advance(ui::ViewController::transitionDuration);
    // The query and its %20 have to arrive as written; decoding and encoding again could change a
    // signed link.
    EXPECT_EQ(h.openedURLs(), (std::vector<std::string>{"https://pay.example.org/order?id=9&sign=a%20b"}));
    // The first duration covered the presentation, this one covers the controller closing itself.
    h.advance(ui::ViewController::transitionDuration);
    EXPECT_EQ(screen->presentedViewController(), nullptr) << "the page closes once the browser has it";
    EXPECT_EQ((*made)->error(), std::nullopt);
}

TEST_F(SafariViewControllerTests, RefusesEverythingButWebPages) {
    // Besides other schemes, the list has a web scheme without a host and a path without a scheme.
    const char* refused[] = {
        "javascript:alert(1)", "file:///etc/passwd",      "ftp://example.org/a", "weixin://pay?x=1",
        "app-settings:",       "mailto:help@example.org", "https:nohost",        "/relative/path",
    };
    for (const char* text : refused) {
        const auto url = core::URL::parse(text);
        // Each of these parses, so the refusal below comes from canOpen() and make() and not from
        // the parser.
        ASSERT_TRUE(url.has_value()) << text;
        EXPECT_FALSE(SafariViewController::canOpen(*url)) << text;
        const auto made = SafariViewController::make(*url);
        ASSERT_FALSE(made.has_value()) << text;
        EXPECT_EQ(made.error(), "This link cannot be opened") << text;
    }
    // Made directly with such a link, it still opens nothing: it says why and waits for Done.
    auto direct = std::make_shared<SafariViewController>(*core::URL::parse("file:///etc/passwd"));
    screen->present(direct, true);
    h.advance(1);
    EXPECT_TRUE(h.openedURLs().empty());
    EXPECT_EQ(direct->error(), "This link cannot be opened");
    EXPECT_NE(h.findByText("This link cannot be opened"), nullptr);
    ASSERT_TRUE(h.tap("Done"));
    h.advance(ui::ViewController::transitionDuration);
    EXPECT_EQ(screen->presentedViewController(), nullptr);
}

TEST_F(SafariViewControllerTests, SaysSoWhenTheBrowserCannotStart) {
    h.setOpenURLSucceeds(false);
    auto safari = *SafariViewController::make(*core::URL::parse("http://example.org/pay"));
    screen->present(safari, true);
    h.advance(1);
    // Unlike after a success, the controller stays up, so the user can read why nothing opened.
    EXPECT_EQ(screen->presentedViewController(), safari.get());
    EXPECT_EQ(safari->error(), "The browser could not be started");
    EXPECT_NE(h.findByText("The browser could not be started"), nullptr);
}

} // namespace
