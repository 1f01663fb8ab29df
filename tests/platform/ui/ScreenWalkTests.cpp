/*
 * Drives a navigation stack through the harness and keeps a picture of each stage, both as a file
 * and in memory. After a push or presentation the test moves the clock on, checks the controllers
 * and only then captures. The loop at the end compares neighbouring pictures, so the order of
 * captures is part of the test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/ViewController.h"
#include "support/ScreenHarness.h"
#include "support/WalkScreen.h"

namespace {

using testsupport::ScreenHarness;
using testsupport::WalkScreen;

// A short walk through the app's kinds of screens, written out as pictures of each step: push,
// push again, an alert over the stack, then a page sheet. Each step must change what is drawn.
TEST(ScreenWalkTests, PushesPresentsAndSnapshotsEachStep) {
    ScreenHarness h;
    auto home = std::make_shared<WalkScreen>("首页", "推荐内容", ui::Color::systemBackground());
    auto navigation = std::make_shared<ui::NavigationController>(home);
    h.setRoot(navigation);

    struct Shot {
        std::string file;
        ui::PixelBuffer pixels;
    };
    std::vector<Shot> shots;
    auto shoot = [&](const std::string& name) {
        // The number comes from the pictures kept so far, so the first file is "walk/1-home.png"
        // and the second "walk/2-pushed.png".
        const std::string file = "walk/" + std::to_string(shots.size() + 1) + "-" + name + ".png";
        const auto pixels = h.snapshot(file);
        // A fatal assertion here leaves only the lambda, not the test; the count check before the
        // final loop stops the test if a picture is missing.
        ASSERT_TRUE(pixels.has_value()) << name << ": " << pixels.error();
        shots.push_back({file, *pixels});
    };

    shoot("home");

    navigation->pushViewController(std::make_shared<WalkScreen>("战队", "热门战队", ui::Color::systemGray6()), true);
    // The push is animated, so time has to pass before the picture is taken.
    h.advance(1);
    EXPECT_EQ(h.navigationStack().size(), 2u);
    shoot("pushed");

    navigation->pushViewController(std::make_shared<WalkScreen>("战队详情", "雷霆战队", ui::Color::systemGray5()),
                                   true);
    h.advance(1);
    EXPECT_EQ(h.navigationStack().size(), 3u);
    EXPECT_NE(h.findByText("雷霆战队"), nullptr);
    shoot("pushed-again");

    auto alert = ui::AlertController::make("申请加入", "确定要申请加入这个战队吗？");
    alert->addAction(ui::AlertAction::make("取消", ui::AlertActionStyle::Cancel));
    alert->addAction(ui::AlertAction::make("申请", ui::AlertActionStyle::Default));
    navigation->topViewController()->present(alert, true);
    h.advance(1);
    ASSERT_EQ(h.alert(), alert.get());
    shoot("alert");

    ASSERT_TRUE(h.chooseAlertAction("申请"));
    auto sheet = std::make_shared<WalkScreen>("成员", "战队成员", ui::Color::systemTeal());
    sheet->setModalPresentationStyle(ui::ModalPresentationStyle::PageSheet);
    // Presenting leaves the navigation stack as it was, so the presenter is still the page pushed
    // last.
    navigation->topViewController()->present(sheet, true);
    h.advance(1);
    EXPECT_EQ(h.presentedControllers(), (std::vector<ui::ViewController*>{sheet.get()}));
    shoot("sheet");

    ASSERT_EQ(shots.size(), 5u);
    for (std::size_t i = 0; i < shots.size(); ++i) {
        EXPECT_TRUE(std::filesystem::exists(ScreenHarness::snapshotPath(shots[i].file))) << shots[i].file;
        // The width is in pixels: 390 points at scale 3 give 1170.
        EXPECT_EQ(shots[i].pixels.width(), 390 * 3);
        // The first picture has no predecessor, and with an unsigned index i - 1 would wrap around
        // at zero.
        if (i > 0) {
            EXPECT_NE(shots[i].pixels.bytes(), shots[i - 1].pixels.bytes())
                << shots[i].file << " looks like the step before";
        }
    }
}

} // namespace
