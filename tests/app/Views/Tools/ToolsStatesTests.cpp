/*
 * Brings the Tools tab into its empty, offline and overlong-text states, checks what is visible
 * and takes a snapshot of each. The mock replies or the lost connection are set up before the tab
 * opens, because opening it starts the load.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/LoadingView.h"
#include "Views/Tools/ToolsViewController.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "support/StateScreenTest.h"
#include "support/StateSnapshots.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;
using testsupport::snapshotState;

// The Tools tab in the states users meet.
class ToolsStatesTest : public testsupport::StateScreenTest {
protected:
    void open() { showInTab(std::make_shared<ToolsViewController>()); }
    // True asks for the failure page, false for the empty page. A view that is in the tree but
    // hidden does not count.
    bool visible(bool error) const {
        if (error) return harness->find<ErrorView>([](const ErrorView& v) { return ScreenHarness::isVisible(v); });
        return harness->find<EmptyStateView>([](const EmptyStateView& v) { return ScreenHarness::isVisible(v); });
    }
    // The index is set before the event is sent, so whoever handles the event reads the new
    // segment.
    void switchTo(int segment) {
        auto* control = harness->find<ui::SegmentedControl>();
        control->setSelectedSegmentIndex(segment);
        control->sendActions(ui::ControlEvent::ValueChanged);
        harness->drain();
        harness->layout();
    }
};

TEST_F(ToolsStatesTest, NoPacksAndTheSegmentsWithNothingInThem) {
    backend().on("GET", "/tool/gifts", MockReply::envelope(json::array()));
    open();
    waitForRequests("GET", "/tool/gifts", 1);
    EXPECT_TRUE(visible(false));
    EXPECT_TRUE(snapshotState(*harness, "tools/empty", true));
    switchTo(1);
    EXPECT_TRUE(harness->shows("暂无战绩"));
    EXPECT_TRUE(snapshotState(*harness, "tools/records-empty"));
    switchTo(2);
    EXPECT_TRUE(harness->shows("暂无百科内容"));
    EXPECT_TRUE(snapshotState(*harness, "tools/encyclopedia-empty"));
}

TEST_F(ToolsStatesTest, TheTabOffline) {
    goOffline();
    open();
    // A failed read is repeated before the page gives up, so the retry text is awaited through
    // those repeats.
    EXPECT_TRUE(letRepeatsRunOutUntilShown("重试"));
    EXPECT_TRUE(visible(true)) << "the page says the load failed";
    EXPECT_TRUE(harness->toastTexts().empty()) << "the failure page says it, once";
    EXPECT_FALSE(harness->find<LoadingView>([](const LoadingView& v) { return ScreenHarness::isVisible(v); }));
    harness->advance(0.3);
    EXPECT_TRUE(snapshotState(*harness, "tools/offline", true));
}

// The first pack has overlong texts and total, the second ordinary ones, so one snapshot shows
// both kinds of row under each other.
TEST_F(ToolsStatesTest, ALongNameAndTenDigitCounts) {
    backend().on(
        "GET", "/tool/gifts",
        MockReply::envelope(json::array(
            {{{"id", 1}, {"name", longName}, {"description", longName}, {"codes_count", longFigure}, {"used_count", 1}},
             {{"id", 2},
              {"name", "新手礼包"},
              {"description", "金币 ×1000"},
              {"codes_count", 100},
              {"used_count", 30}}})));
    open();
    waitForRequests("GET", "/tool/gifts", 1);
    EXPECT_TRUE(snapshotState(*harness, "tools/long", true));
}

} // namespace
