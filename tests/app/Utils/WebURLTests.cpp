/*
 * Checks which texts count as web links, first by parsing them and then by trying to open them.
 * The second test puts a recording opener into the shared application, so that nothing is really
 * launched and the links passed on can be compared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Utils/WebURL.h"
#include "platform/ui/system/Application.h"

namespace {

TEST(WebURLTest, OnlyWebAddressesWithAHostAreOpened) {
    struct Case {
        const char* text;
        bool opened;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080/hls/a/live.m3u8", true},
        {"HTTPS://Example.org/x", true},
        {"", false},
        {"not a url", false},
        {"file:///etc/passwd", false},
        {"rtmp://127.0.0.1/live/key", false},
        {"http://", false},
        {"javascript:alert(1)", false},
        {"/hls/a/live.m3u8", false},
        {"//example.org/x", false},
        {"mailto:x@evil.example?attach=/etc/passwd", false},
        {"tel:10086", false},
        {"tel://10086", false},
        {"data:text/html,<b>x</b>", false},
        {"ftp://example.org/x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto url = webURL(c.text);
        EXPECT_EQ(url.has_value(), c.opened);
    }
    // The host comes without its port.
    EXPECT_EQ(webURL("http://127.0.0.1:8080/a?b=c")->host(), "127.0.0.1");
}

TEST(WebURLTest, OnlyWebAddressesAreHandedToTheSystem) {
    std::vector<std::string> opened;
    // The opener holds a reference to the local list, and the application outlives this test, so
    // the opener has to be taken out again before the test ends.
    ui::Application::shared().setOpener([&](const std::vector<std::string>& arguments) {
        opened.push_back(arguments.back());
        return true;
    });
    EXPECT_TRUE(openWebLink("https://example.org/help"));
    EXPECT_FALSE(openWebLink("file:///etc/passwd"));
    EXPECT_FALSE(openWebLink("tel:10086"));
    EXPECT_FALSE(openWebLink(""));
    ui::Application::shared().setOpener(nullptr);
    // The refused links never reached the opener, which a false result alone would not show.
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/help"});
}

} // namespace
