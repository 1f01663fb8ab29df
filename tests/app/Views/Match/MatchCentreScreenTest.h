#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Models/Coding/Coding.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/lists/TableView.h"
#include "support/FeedScreenTest.h"

// The match centre's screens pushed above a plain first screen inside the tab bar, against the
// mock back end, as an opener would push them.
class MatchCentreScreenTest : public testsupport::FeedScreenTest {
protected:
    // Pushes `screen` above a plain root and waits for `count` requests of `path`.
    void open(std::shared_ptr<ui::ViewController> screen, const char* path, std::size_t count = 1) {
        if (!navigation) showInTab(std::make_shared<ui::ViewController>());
        navigation->pushViewController(std::move(screen), false);
        harness->advance(0.1);
        waitForRequests("GET", path, count);
    }
    // The path of the last request of `path` ("/match/0/rank" for "/match/{id}/rank").
    std::string lastPath(const char* path) {
        const auto sent = backend().requests("GET", path);
        return sent.empty() ? "" : sent.back().path;
    }
    ui::TableView& table() const { return *harness->find<ui::TableView>(); }
    // The texts of every row of `list`, row by row.
    std::vector<std::vector<std::string>> rows(ui::TableView& list) {
        std::vector<std::vector<std::string>> shown;
        for (int row = 0; row < list.numberOfRows(0); ++row) shown.push_back(rowTexts(list, row));
        return shown;
    }
    void tapSegment(int index) {
        auto* control = harness->find<ui::SegmentedControl>();
        ASSERT_TRUE(control);
        const core::Rect segment = control->segmentRect(index);
        const core::Rect frame = testsupport::ScreenHarness::frameInWindow(*control);
        ASSERT_TRUE(harness->tapAt({frame.minX() + segment.midX(), frame.minY() + segment.midY()}));
        harness->advance(0.1);
    }
    ui::Label* labelShowing(const std::string& text) const {
        return harness->find<ui::Label>([&](const ui::Label& label) {
            return label.text() == text && testsupport::ScreenHarness::isVisible(label);
        });
    }
};

// Reads `value` with `read` as the API client reads replies.
template <class T>
Decoded<T> readReply(const nlohmann::json& value, RecordReader<T> read) {
    return decodeJson<T>(value.dump(), read, DecodeOptions::api());
}
