#pragma once

#include <memory>
#include <string>

#include "platform/ui/controls/Button.h"
#include "platform/ui/views/View.h"
#include "support/FeedScreenTest.h"

// The team-up screens inside a navigation stack of the tab bar, against the mock back end.
class TeamScreenTest : public testsupport::FeedScreenTest {
protected:
    ui::View* byId(const std::string& id) const { return harness->findById(id); }
    // The visible button titled exactly `title`.
    ui::Button* buttonTitled(const std::string& title) const {
        return harness->find<ui::Button>([&](const ui::Button& button) { return button.currentTitle() == title; });
    }
    // Runs the loop until a toast shows `text` (replies come over loopback).
    bool waitForToast(const std::string& text) {
        const bool shown = harness->waitUntil([&] { return toastShows(text); });
        harness->layout();
        return shown;
    }
    // The text `view` shows, empty for none.
    static std::string textOf(const ui::View* view) {
        return view ? testsupport::ScreenHarness::text(*view).value_or("") : "";
    }
};
