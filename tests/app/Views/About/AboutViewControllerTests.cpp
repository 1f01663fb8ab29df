/*
 * Checks the About page in two ways: the static helpers that build its info rows and footer text
 * are called directly, and the page itself is laid out in a window, scrolled and tapped. The
 * helpers take the bundle and the year as arguments, so the tests feed them their own values.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <fstream>

#include "Views/About/AboutViewController.h"
#include "platform/core/Bundle.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/ScrollView.h"
#include "support/AppScreenTest.h"

namespace {

using testsupport::AppScreenTest;

// Keeps the row order, so a whole table can be compared with one expected list.
std::vector<std::string> values(const std::vector<AboutViewController::InfoRow>& rows) {
    std::vector<std::string> found;
    for (const auto& row : rows) found.push_back(row.value);
    return found;
}

} // namespace

// Version and build fall back to 1.0.0 and 1 when the key is absent, and also when it holds a
// number instead of a string, as 2 and 45 do in the last case. The name and size rows stay the
// same throughout.
TEST_F(AppScreenTest, AboutInfoRowsFallBackWhenTheBundleHasNoText) {
    struct Case {
        const char* info;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {R"({"CFBundleShortVersionString":"2.3.1","CFBundleVersion":"45"})", {"Quenvaro", "2.3.1", "45", "125.6 MB"}},
        {R"({})", {"Quenvaro", "1.0.0", "1", "125.6 MB"}},
        {R"({"CFBundleShortVersionString":2,"CFBundleVersion":45})", {"Quenvaro", "1.0.0", "1", "125.6 MB"}},
    };
    const std::filesystem::path folder = home.path() / "bundle";
    std::filesystem::create_directories(folder);
    for (const Case& c : cases) {
        // The unnamed stream is destroyed at the end of this statement, which writes the file out
        // before the bundle reads it. Opening it again in the next case empties the old text.
        std::ofstream(folder / "Info.json") << c.info;
        const auto rows = AboutViewController::appInfoRows(core::Bundle(folder));
        EXPECT_EQ(values(rows), c.expected) << c.info;
        // Stops the test before rows[3] could be read past the end.
        ASSERT_EQ(rows.size(), 4u);
        EXPECT_EQ(rows[0].title, "应用名称");
        EXPECT_EQ(rows[3].title, "应用大小");
    }

    const std::string footer = AboutViewController::footerText(2027);
    EXPECT_NE(footer.find("2027"), std::string::npos);
    EXPECT_NE(footer.find("Quenvaro"), std::string::npos);
    // One line break makes two lines.
    EXPECT_EQ(std::count(footer.begin(), footer.end(), '\n'), 1) << "two lines";
}

TEST_F(AppScreenTest, AboutPageShowsItsSectionsAndDoesNothingWhenTapped) {
    auto about = std::make_shared<AboutViewController>();
    auto navigation = std::make_shared<ui::NavigationController>(about);
    window().setRootViewController(navigation);
    harness->drain();
    harness->layout();

    EXPECT_EQ(about->title(), "关于我们");
    for (const char* text : {"应用信息", "版本号", "125.6 MB", "主要功能", "电竞资讯", "积分兑换丰富的游戏道具"})
        EXPECT_TRUE(harness->findByText(text)) << text;

    auto* firstSection = dynamic_cast<ui::Label*>(harness->findByText("应用信息"));
    ASSERT_TRUE(firstSection);
    auto* content = firstSection->superview();
    // Measured from the top of the content view, not of the window: 200 + 20 = 220.
    EXPECT_DOUBLE_EQ(firstSection->frame().minY(), 220) << "20 below the 200-point header";
    EXPECT_TRUE(harness->snapshot("shell/about-top.png"));

    // Relies on the section labels being direct children of the content view, and that view a
    // direct child of the scroll view; another layer between them makes the cast give null.
    auto* scroll = dynamic_cast<ui::ScrollView*>(content->superview());
    ASSERT_TRUE(scroll);
    scroll->setContentOffset({0, scroll->maximumContentOffset().y});
    harness->layout();
    for (const char* text : {"相关链接", "用户协议", "许可证"}) ASSERT_TRUE(harness->findByText(text)) << text;
    EXPECT_TRUE(harness->snapshot("shell/about-bottom.png"));
    // The line break in the search text picks the footer and passes over the row that holds the
    // app name alone.
    ui::View* footer = harness->findContainingText("Quenvaro\n");
    ASSERT_TRUE(footer);
    EXPECT_DOUBLE_EQ(footer->frame().maxY(), content->bounds().height() - 40);

    harness->tap("隐私政策");
    harness->tap("直播功能");
    // Gives a push or a presentation time to happen before the checks that the stack still holds
    // one screen and nothing is presented.
    advance(1);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_FALSE(navigation->presentedViewController());
}
