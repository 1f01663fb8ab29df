#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/views/Responder.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"
#include "support/FeedScreenTest.h"

// The AI assistant screens at the root of a tab's navigation stack, against the mock back end.
class AIScreenTest : public testsupport::FeedScreenTest {
protected:
    void open(std::shared_ptr<ui::ViewController> screen) {
        // The keyboard of a screen shown before goes down first.
        ui::endEditing(harness->window(), true);
        harness->advance(0.5);
        showInTab(std::move(screen));
        harness->layout();
    }

    // The visible button titled exactly `title`.
    ui::Button* buttonTitled(const std::string& title) const {
        return harness->find<ui::Button>([&](const ui::Button& button) { return button.currentTitle() == title; });
    }
    // The option rows, top to bottom.
    std::vector<ui::SegmentedControl*> optionRows() const { return harness->findAll<ui::SegmentedControl>(); }
    // Taps the segment titled `title` in whichever row has it.
    void choose(const std::string& title) {
        for (ui::SegmentedControl* row : optionRows())
            for (int index = 0; index < row->numberOfSegments(); ++index)
                if (row->titleForSegment(index) == title) {
                    ASSERT_TRUE(harness->scrollTo(row));
                    const core::Rect frame = testsupport::ScreenHarness::frameInWindow(*row);
                    const core::Rect segment = row->segmentRect(index);
                    ASSERT_TRUE(harness->tapAt({frame.origin.x + segment.midX(), frame.origin.y + segment.midY()}));
                    ASSERT_EQ(row->selectedSegmentIndex(), index) << title;
                    return;
                }
        FAIL() << "no segment " << title;
    }
    // The first editable text view, and the first text field.
    ui::TextView* inputTextView() const {
        return harness->find<ui::TextView>([](const ui::TextView& view) { return view.isEditable(); });
    }
    ui::TextField* inputField() const { return harness->find<ui::TextField>(); }
    // Focuses `input` (a text view or field) and types `text` into it.
    void typeInto(ui::View* input, const std::string& text) {
        ASSERT_TRUE(input);
        ASSERT_TRUE(harness->scrollTo(input));
        ASSERT_TRUE(harness->typeText(input, text));
        // The keyboard's arrival moves the bars above it; a finger waits for that.
        harness->advance(0.5);
    }
    void tapButton(const std::string& title) {
        ui::Button* button = buttonTitled(title);
        ASSERT_TRUE(button) << title;
        ASSERT_TRUE(harness->scrollTo(button));
        ASSERT_TRUE(harness->tap(button));
    }
    // The JSON bodies sent to `path`, in order.
    std::vector<nlohmann::json> bodies(const std::string& path) const {
        std::vector<nlohmann::json> sent;
        for (const auto& request : harness->backend().requests("POST", path)) sent.push_back(request.json());
        return sent;
    }
    // Opens `gate` and waits until the answer it held has come and been handled.
    bool letThrough(testsupport::MockGate& gate) {
        gate.open();
        return harness->waitUntil([&] { return harness->backend().heldReplyCount() == 0; }) &&
               harness->waitForRepliesOnTheirWay();
    }
    bool waitForToast(const std::string& text) {
        const bool shown = harness->waitUntil([&] { return toastShows(text); });
        harness->layout();
        return shown;
    }
    // A conversation row as shown: its text, the colour and alignment of its text, and its detail.
    struct Row {
        std::string text;
        ui::Color color;
        ui::TextAlignment alignment;
        std::string detail;
        std::optional<ui::Color> detailColor;
    };
    // The rows of the screen's conversation table, top to bottom.
    std::vector<Row> conversation() {
        std::vector<Row> rows;
        auto* table = harness->find<ui::TableView>();
        if (!table) return rows;
        for (int index = 0; index < table->numberOfRows(0); ++index) {
            table->scrollToRow({0, index}, ui::TableViewScrollPosition::None, false);
            harness->layout();
            auto cell = table->cellForRowAt({0, index});
            if (!cell || !cell->textLabel()) continue;
            Row row{cell->textLabel()->text(), cell->textLabel()->textColor(), cell->textLabel()->textAlignment(), "",
                    std::nullopt};
            if (cell->detailTextLabel()) {
                row.detail = cell->detailTextLabel()->text();
                row.detailColor = cell->detailTextLabel()->textColor();
            }
            rows.push_back(row);
        }
        return rows;
    }
    std::vector<std::string> conversationTexts() {
        std::vector<std::string> texts;
        for (const Row& row : conversation()) texts.push_back(row.text);
        return texts;
    }

    // Ends editing, so that the keyboard goes down.
    void dismissKeyboard() {
        ui::endEditing(harness->window(), true);
        harness->advance(0.5);
        harness->layout();
    }

    // The text `view` shows, empty for none.
    static std::string textOf(const ui::View* view) {
        return view ? testsupport::ScreenHarness::text(*view).value_or("") : "";
    }
};
