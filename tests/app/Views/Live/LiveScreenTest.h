#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Services/LiveWebSocketService.h"
#include "platform/ui/lists/CollectionView.h"
#include "Views/Common/Toast.h"
#include "support/PostScreenTest.h"

namespace livetest {

using testsupport::MockReply;

// Scrolls the gift panel's row to the gift's tile, as a finger would, and taps it.
inline void chooseGift(testsupport::ScreenHarness& harness, const std::string& giftName) {
    auto* row = harness.find<ui::CollectionView>();
    ASSERT_TRUE(row);
    harness.scrollTo(*row, {0, 0});
    while (!harness.findByText(giftName) && row->contentOffset().x + row->bounds().width() < row->contentSize().width)
        harness.scrollTo(*row, {row->contentOffset().x + 80, 0});
    ASSERT_TRUE(harness.tap(harness.findByText(giftName))) << giftName;
}

// The live screens on the manual clock against the loopback back end; the room socket is closed
// after each test so that no test sees another's connection.
class LiveScreenTest : public posttest::PostScreenTest {
protected:
    void TearDown() override {
        LiveWebSocketService::disconnect();
        PostScreenTest::TearDown();
    }

    std::vector<std::string> toasts() const { return harness->toastTexts(); }
    std::string lastToast() const {
        auto shown = harness->toastTexts();
        return shown.empty() ? std::string() : shown.back();
    }
};

} // namespace livetest
