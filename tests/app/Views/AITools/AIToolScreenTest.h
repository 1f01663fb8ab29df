#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"
#include "support/FeedScreenTest.h"

// The AI tool screens pushed onto a tab's navigation stack over a plain screen, as a hub pushes
// them, against the mock back end. The test keeps a screen only weakly, so that popping ends it.
class AIToolScreenTest : public testsupport::FeedScreenTest {
protected:
    void push(std::shared_ptr<ui::ViewController> screen) {
        showInTab(std::make_shared<ui::ViewController>());
        navigation->pushViewController(std::move(screen), false);
        harness->advance(0.5);
    }
    template <class Screen>
    std::weak_ptr<Screen> open() {
        auto screen = std::make_shared<Screen>();
        push(screen);
        return screen;
    }
    // Pops the tool and lets the stack settle.
    void close() {
        navigation->popViewController(false);
        harness->advance(0.5);
    }

    ui::View* byId(const std::string& id) const { return harness->findById(id); }
    ui::TextView* textViewById(const std::string& id) const { return dynamic_cast<ui::TextView*>(byId(id)); }
    // The visible button titled exactly `title`.
    ui::Button* buttonTitled(const std::string& title) const {
        return harness->find<ui::Button>([&](const ui::Button& button) {
            return button.currentTitle() == title && testsupport::ScreenHarness::isVisible(button);
        });
    }
    // The option rows on screen, in the order of the view tree (top to bottom on these screens).
    std::vector<ui::SegmentedControl*> optionRows() const { return harness->findAll<ui::SegmentedControl>(); }
    // Taps segment `index` of option row `row`, as a finger would.
    void chooseSegment(std::size_t row, int index) {
        auto rows = optionRows();
        ASSERT_LT(row, rows.size());
        ui::SegmentedControl& control = *rows[row];
        const core::Rect frame = testsupport::ScreenHarness::frameInWindow(control);
        const core::Rect segment = control.segmentRect(index);
        ASSERT_TRUE(harness->tapAt({frame.minX() + segment.midX(), frame.minY() + segment.midY()}));
        harness->layout();
        ASSERT_EQ(control.selectedSegmentIndex(), index);
    }
    std::vector<int> selections() const {
        std::vector<int> selected;
        for (ui::SegmentedControl* row : optionRows()) selected.push_back(row->selectedSegmentIndex());
        return selected;
    }
    // Types into the view with `id` and puts the keyboard away.
    void typeInto(const std::string& id, const std::string& text) {
        ASSERT_TRUE(byId(id)) << id;
        ASSERT_TRUE(harness->scrollTo(byId(id)));
        ASSERT_TRUE(harness->typeText(byId(id), text));
        endEditing();
    }
    void endEditing() {
        harness->window().endEditing(true);
        harness->advance(0.5);
    }
    bool tapButton(const std::string& title) {
        ui::Button* button = buttonTitled(title);
        if (!button || !harness->scrollTo(button)) return false;
        return harness->tap(button);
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
    static std::string textOf(const ui::View* view) {
        return view ? testsupport::ScreenHarness::text(*view).value_or("") : "";
    }
};
