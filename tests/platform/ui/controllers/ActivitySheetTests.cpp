/*
 * Drives the share sheet as a user would and checks what lands on the pasteboard and what the
 * completion handler is told. A sheet is presented from a plain root controller, the harness
 * advances through the transition, then a tap on Copy, on the close button or outside starts the
 * closing. The handler's results are collected in the fixture, together with whether the sheet had
 * already gone when it ran.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Locale.h"
#include "platform/ui/controllers/ActivityViewController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/system/Pasteboard.h"
#include "support/ScreenHarness.h"

namespace {

using testsupport::ScreenHarness;
using ui::ActivityViewController;

class ActivitySheetTests : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests find the button by its English title "Copy", so the locale is fixed here and
        // the override is dropped in TearDown.
        core::Locale::setCurrent(core::Locale("en_US"));
        // The general pasteboard is shared, so it is emptied before and after a test. Old text
        // would break the checks that nothing was copied.
        ui::Pasteboard::general().clear();
        h.setRoot(screen);
    }
    void TearDown() override {
        ui::Pasteboard::general().clear();
        core::Locale::setCurrent(std::nullopt);
    }

    // Presents a sheet and records how it completes.
    std::shared_ptr<ActivityViewController> present(std::vector<ActivityViewController::Item> items) {
        auto sheet = ActivityViewController::make(std::move(items));
        sheet->setCompletionWithItemsHandler([this](const std::optional<std::string>& activity, bool completed) {
            // Looks at the presenter during the call itself, since by the time a test reads the
            // record the sheet has closed in either case.
            completions.push_back({activity, completed, screen->presentedViewController() == nullptr});
        });
        screen->present(sheet, true);
        h.advance(ui::ViewController::transitionDuration);
        return sheet;
    }

    struct Completion {
        std::optional<std::string> activity;
        bool completed;
        bool afterClosing;
    };

    ScreenHarness h;
    std::shared_ptr<ui::ViewController> screen = std::make_shared<ui::ViewController>();
    std::vector<Completion> completions;
};

TEST_F(ActivitySheetTests, KeepsItsItemsAndCopiesTextsAndLinks) {
    // The dereference relies on parse succeeding, which holds for this literal.
    const auto link = *core::URL::parse("https://example.org/cs/live/42");
    auto sheet = present({std::string("来看看 主播的直播间"), link});
    ASSERT_EQ(h.presented<ActivityViewController>(), sheet.get());
    ASSERT_EQ(sheet->activityItems().size(), 2u);
    EXPECT_EQ(std::get<std::string>(sheet->activityItems()[0]), "来看看 主播的直播间");
    EXPECT_EQ(std::get<core::URL>(sheet->activityItems()[1]).absoluteString(), link.absoluteString());
    EXPECT_NE(h.findByText("来看看 主播的直播间"), nullptr) << "the sheet previews what it shares";

    ASSERT_TRUE(h.tap("Copy"));
    EXPECT_TRUE(completions.empty()) << "the handler waits for the sheet to close";
    h.advance(ui::ViewController::transitionDuration);
    // The text and the link are joined in item order with one line break between them.
    EXPECT_EQ(ui::Pasteboard::general().string(), "来看看 主播的直播间\nhttps://example.org/cs/live/42");
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(completions[0].activity, ActivityViewController::copyToPasteboard);
    EXPECT_TRUE(completions[0].completed);
    EXPECT_TRUE(completions[0].afterClosing);
    EXPECT_EQ(h.presented<ActivityViewController>(), nullptr);
}

TEST_F(ActivitySheetTests, CopiesAPictureWhenThereIsNoText) {
    auto picture = ui::Image::fromColor(ui::Color::systemGreen(), {10, 10});
    present({picture});
    h.tap("Copy");
    h.advance(ui::ViewController::transitionDuration);
    // Compares the shared pointers, so the pasteboard must hand back the very image that was
    // shared and not a redrawn one.
    EXPECT_EQ(ui::Pasteboard::general().image(), picture);
    EXPECT_FALSE(ui::Pasteboard::general().hasStrings());
}

TEST_F(ActivitySheetTests, ClosingOrExcludingCopyCompletesWithoutAnActivity) {
    // Excluding Copy does not close the sheet by itself, so the third case still has to use the
    // close button. It differs in that no Copy title may be found.
    struct Case {
        const char* name;
        bool excludeCopy;
        bool viaCloseButton; // else a tap on the dimmed screen above the sheet
    } cases[] = {
        {"close button", false, true},
        {"tap outside", false, false},
        {"copy excluded", true, true},
    };
    for (const auto& c : cases) {
        // The records belong to the fixture and would otherwise carry over, breaking the check for
        // a single completion in the next case.
        completions.clear();
        auto sheet = ActivityViewController::make({std::string("游戏资讯")});
        if (c.excludeCopy) sheet->setExcludedActivityTypes({ActivityViewController::copyToPasteboard});
        sheet->setCompletionWithItemsHandler([this](const std::optional<std::string>& activity, bool completed) {
            completions.push_back({activity, completed, screen->presentedViewController() == nullptr});
        });
        screen->present(sheet, true);
        h.advance(ui::ViewController::transitionDuration);
        // Both sides are booleans: the title must be missing exactly when Copy was excluded.
        EXPECT_EQ(h.findByText("Copy") == nullptr, c.excludeCopy) << c.name;
        if (c.viaCloseButton) h.tap(h.findById("share.close"));
        else h.tapAt({195, 100});
        h.advance(ui::ViewController::transitionDuration);
        ASSERT_EQ(completions.size(), 1u) << c.name;
        // Closing without a choice reports no activity and completed as false, and here too the
        // report comes after the sheet has closed.
        EXPECT_EQ(completions[0].activity, std::nullopt) << c.name;
        EXPECT_FALSE(completions[0].completed) << c.name;
        EXPECT_TRUE(completions[0].afterClosing) << c.name;
        EXPECT_FALSE(ui::Pasteboard::general().hasStrings()) << c.name;
    }
}

} // namespace
