#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Models/UserModels.h"
#include "Services/CacheService.h"
#include "Views/Common/LoadingView.h"
#include "platform/core/Date.h"
#include "platform/core/DateFormatter.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/views/Window.h"
#include "support/PostScreenTest.h"

namespace messagestest {

using nlohmann::json;
using posttest::MockReply;
using testsupport::ScreenHarness;

// The screens of the Messages folder in a navigation stack against the loopback back end, with
// user 100 signed in, on the evening of the day the replies' messages were sent (`now`).
class MessagesScreenTest : public posttest::PostScreenTest {
protected:
    static constexpr int64_t me = 100;
    static constexpr const char* now = "2026-12-13 22:00:00";

    void SetUp() override {
        PostScreenTest::SetUp();
        UserItem user;
        user.id = me;
        user.nickname = "我";
        CacheService::shared().setCurrentUser(user);
        const double fixed = at(now).timeIntervalSince1970;
        core::Date::setWallClock([fixed] { return fixed; });
    }
    void TearDown() override {
        PostScreenTest::TearDown();
        core::Date::setWallClock(nullptr);
    }

    // A time as the replies write it ("2026-12-13 21:07:00"), in the device's zone.
    static core::Date at(const std::string& text) {
        return core::DateFormatter("yyyy-MM-dd HH:mm:ss").parse(text).value_or(core::Date{});
    }

    ui::TableView* table() const { return harness->find<ui::TableView>(); }
    bool overlayShows() const { return harness->find<LoadingView>() != nullptr; }

    // Every text shown inside `cell`, in tree order.
    std::vector<std::string> cellTexts(const ui::View& cell) const {
        std::vector<std::string> texts;
        for (ui::View* view : harness->findAll([&](const ui::View& v) { return v.isDescendant(&cell); }))
            if (auto text = ScreenHarness::text(*view)) texts.push_back(*text);
        return texts;
    }
    // The cell of `row`, scrolled into sight.
    std::shared_ptr<ui::TableViewCell> cellAt(int row) {
        ui::TableView* list = table();
        if (!list) return nullptr;
        list->scrollToRow({0, row}, ui::TableViewScrollPosition::None, false);
        harness->layout();
        return list->cellForRowAt({0, row});
    }
    // Taps segment `index` of the first segmented control where a finger would.
    void tapSegment(int index) {
        auto* control = harness->find<ui::SegmentedControl>();
        ASSERT_TRUE(control);
        const core::Rect rect = control->segmentRect(index);
        harness->tapAt(control->convertPointTo({rect.midX(), rect.midY()}, nullptr));
    }
};

} // namespace messagestest
