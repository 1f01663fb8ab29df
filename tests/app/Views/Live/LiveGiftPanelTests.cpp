/*
 * Drives a LiveGiftPanel through its own controls and checks the count, the total, the chosen tile
 * and what reaches the host. The fixture places the panel in a plain host view and lays it out
 * before a test starts, and its helpers read the state back from labels and tile borders. Choosing
 * a tile sets the count back to one, so a test chooses first and presses plus afterwards. The
 * fixture holds its own shared pointer to the panel, which lets a test place it again after it has
 * left the host.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Constants/AppColors.h"
#include "LiveScreenTest.h"
#include "Views/Live/GiftCell.h"
#include "Views/Live/LiveGiftPanel.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "support/ScreenHarness.h"
#include "support/TempHome.h"

namespace {

using testsupport::ScreenHarness;

class LiveGiftPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        host = std::make_shared<ui::View>();
        harness.show(host);
        panel = LiveGiftPanel::make({0, 500, 390, 320});
        host->addSubview(panel);
        harness.layout();
    }

    ui::Button* symbolButton(const std::string& symbol) const {
        return harness.find<ui::Button>([&](const ui::Button& b) { return ScreenHarness::symbolName(b) == symbol; });
    }
    // Scrolls the row to the gift's tile, as a finger would, and taps it.
    void choose(const std::string& giftName) { livetest::chooseGift(harness, giftName); }
    // Sends the touch event straight to the button and lays out once at the end, because the cap
    // case presses plus thousands of times.
    void plus(int times) {
        for (int i = 0; i < times; ++i) symbolButton("plus.circle.fill")->sendActions(ui::ControlEvent::TouchUpInside);
        harness.layout();
    }
    // Finds the count by its look, a 16-point label with no character other than digits, so
    // changing that font size in the panel breaks this lookup.
    std::string countShown() const {
        auto* label = harness.find<ui::Label>([](const ui::Label& l) {
            return l.font().pointSize() == 16 && l.text().find_first_not_of("0123456789") == std::string::npos;
        });
        return label ? label->text() : "";
    }
    std::string totalShown() const {
        ui::View* total = harness.findContainingText("合计: ");
        return total ? ScreenHarness::text(*total).value_or("") : "";
    }
    // The gift names of the tiles whose square carries a visible border.
    std::vector<std::string> borderedTiles() const {
        std::vector<std::string> names;
        for (auto* cell : harness.findAll<LiveGift::GiftCell>()) {
            // Relies on the order of the cell's subviews: index 0 is the square that carries the
            // border, index 1 the view with the gift's name.
            const auto& parts = cell->contentView().subviews();
            if (parts.at(0)->layer().borderColor() != ui::Color::clear())
                names.push_back(ScreenHarness::text(*parts.at(1)).value_or(""));
        }
        return names;
    }

    testsupport::TempHome home;
    ScreenHarness harness;
    std::shared_ptr<ui::View> host;
    std::shared_ptr<LiveGiftPanel> panel;
};

TEST_F(LiveGiftPanelTest, ANewPanelShowsTheFirstGiftOnceWithItsPrice) {
    EXPECT_TRUE(harness.findByText("送礼物"));
    EXPECT_EQ(countShown(), "1");
    EXPECT_EQ(totalShown(), "合计: 1 金币");
    EXPECT_EQ(borderedTiles(), std::vector<std::string>{"小心心"});
    EXPECT_TRUE(harness.findByText("1 金币"));
    ASSERT_EQ(panel->gifts().size(), 8u);
    EXPECT_EQ(panel->gifts()[7].price, 5200);
    EXPECT_EQ(panel->gifts()[0].color, AppColors::neonPurple());
}

TEST_F(LiveGiftPanelTest, CountAndTotalFollowTheButtonsAndTheChoice) {
    // Totals are price times count: 火箭 costs 520, so two make 1040, and 嘉年华 costs 5200, so five
    // make 26000. A case without a gift uses 小心心, the one a new panel starts with.
    struct Case {
        const char* what;
        std::optional<std::string> gift;
        int plusTaps;
        int minusTaps;
        std::string count;
        std::string total;
    };
    const Case cases[] = {
        {"minus at one is ignored", std::nullopt, 0, 1, "1", "合计: 1 金币"},
        {"two rockets", "火箭", 1, 0, "2", "合计: 1040 金币"},
        {"five carnivals", "嘉年华", 4, 0, "5", "合计: 26000 金币"},
        {"two carnivals, no grouping", "嘉年华", 1, 0, "2", "合计: 10400 金币"},
        {"minus after plus", "玫瑰花", 3, 2, "2", "合计: 104 金币"},
        {"the count stops at its cap", "嘉年华", LiveGiftPanel::maxGiftCount + 5, 0, "9999", "合计: 51994800 金币"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Choosing a tile, even the chosen one, brings the count back to one.
        choose(c.gift.value_or("小心心"));
        EXPECT_EQ(countShown(), "1");
        // In the cap case the count starts at 1 and gets five taps more than maxGiftCount, yet
        // must stop at 9999; 9999 times 5200 is 51994800.
        plus(c.plusTaps);
        for (int i = 0; i < c.minusTaps; ++i) ASSERT_TRUE(harness.tap(symbolButton("minus.circle.fill")));
        EXPECT_EQ(countShown(), c.count);
        EXPECT_EQ(totalShown(), c.total);
        EXPECT_EQ(borderedTiles(), std::vector<std::string>{c.gift.value_or("小心心")});
    }
}

TEST_F(LiveGiftPanelTest, SendHandsOverTheGiftThenLeavesAndCloseOnlyLeaves) {
    std::vector<std::pair<std::string, int>> sent;
    panel->onSendGift = [&](const std::string& name, int count) {
        EXPECT_TRUE(panel->superview()); // still placed while the host hears of it
        sent.emplace_back(name, count);
    };
    choose("玫瑰花");
    // The choice gives a count of one and the two taps add two, hence the 3 expected in sent.
    plus(2);
    ASSERT_TRUE(harness.tap("赠送"));
    EXPECT_EQ(sent, (std::vector<std::pair<std::string, int>>{{"玫瑰花", 3}}));
    EXPECT_FALSE(panel->superview());

    // Placed again, it shows what it showed before.
    host->addSubview(panel);
    harness.layout();
    EXPECT_EQ(countShown(), "3");
    EXPECT_EQ(borderedTiles(), std::vector<std::string>{"玫瑰花"});

    ASSERT_TRUE(harness.tap(symbolButton("xmark.circle.fill")));
    EXPECT_FALSE(panel->superview());
    // Still the one entry from before, so closing did not report a gift.
    EXPECT_EQ(sent.size(), 1u);

    // With no callback set, sending has nobody to tell but must still take the panel away.
    panel->onSendGift = nullptr;
    host->addSubview(panel);
    harness.layout();
    ASSERT_TRUE(harness.tap("赠送"));
    EXPECT_FALSE(panel->superview());
}

TEST_F(LiveGiftPanelTest, Snapshot) {
    choose("火箭");
    plus(1);
    auto picture = harness.snapshot("live/gift-panel.png");
    ASSERT_TRUE(picture) << picture.error();
}

} // namespace
