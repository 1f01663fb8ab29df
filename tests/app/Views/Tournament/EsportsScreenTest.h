#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Models/Coding/Coding.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/drawing/GraphicsContext.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/views/View.h"
#include "support/ScreenHarness.h"
#include "support/FeedScreenTest.h"

// The esports team screens pushed above a plain first screen inside the tab bar, against the mock
// back end, as the tournament screens open them.
class EsportsScreenTest : public testsupport::FeedScreenTest {
protected:
    // Pushes `screen` above a plain root and lets it appear.
    void push(std::shared_ptr<ui::ViewController> screen) {
        if (!navigation) showInTab(std::make_shared<ui::ViewController>());
        navigation->pushViewController(std::move(screen), false);
        harness->advance(0.1);
    }
    // Taps `view` (a row, an entry), checks the screen it opens by its title, and comes back to the
    // screen below it.
    void openAndComeBack(ui::View* view, const std::string& title) {
        ASSERT_TRUE(view && harness->tap(view));
        harness->advance(0.5);
        EXPECT_EQ(navigation->topViewController()->title(), title);
        navigation->popViewController(false);
        harness->advance(0.5);
    }
    // Runs the loop until a toast shows `text` (replies come over loopback).
    bool waitForToast(const std::string& text) {
        const bool shown = harness->waitUntil([&] { return toastShows(text); });
        harness->layout();
        return shown;
    }
    // Runs the loop until a failure page's retry shows; the page says the failure alone, with no
    // toast over it.
    bool waitForFailurePage() {
        const bool shown = harness->waitUntil([&] { return buttonTitled("重试") != nullptr; });
        harness->layout();
        EXPECT_TRUE(harness->toastTexts().empty()) << "the failure page says it, once";
        return shown;
    }
    // The visible label showing exactly `text`.
    ui::Label* labelShowing(const std::string& text) const {
        return harness->find<ui::Label>([&](const ui::Label& label) {
            return label.text() == text && testsupport::ScreenHarness::isVisible(label);
        });
    }
    // The label inside `view` showing exactly `text`.
    static const ui::Label* labelIn(const ui::View& view, const std::string& text) {
        if (auto* label = dynamic_cast<const ui::Label*>(&view); label && label->text() == text) return label;
        for (const auto& child : view.subviews())
            if (const ui::Label* found = labelIn(*child, text)) return found;
        return nullptr;
    }
    // The first view of type T inside `view`, shown or hidden.
    template <class T>
    static T* firstIn(ui::View& view) {
        if (auto* found = dynamic_cast<T*>(&view)) return found;
        for (const auto& child : view.subviews())
            if (T* found = firstIn<T>(*child)) return found;
        return nullptr;
    }
    ui::Button* buttonTitled(const std::string& title) const {
        return harness->find<ui::Button>([&](const ui::Button& button) { return button.currentTitle() == title; });
    }
    // The trophy the tournament pages draw as a cover: wholly inside its view, where it is drawn.
    void expectTheTrophyWhole(const ui::View& within) const {
        const auto* trophy = dynamic_cast<const ui::ImageView*>(harness->find([&](const ui::View& view) {
            return testsupport::ScreenHarness::symbolName(view) == "trophy.fill" && view.isDescendant(&within);
        }));
        ASSERT_TRUE(trophy && trophy->image());
        const core::Rect bounds = trophy->bounds();
        const core::Rect drawn =
            ui::GraphicsContext::contentRect(trophy->contentMode(), trophy->image()->size(), bounds);
        EXPECT_GT(drawn.width(), 0);
        EXPECT_GE(drawn.minX(), bounds.minX() - 0.01);
        EXPECT_GE(drawn.minY(), bounds.minY() - 0.01) << "the trophy's top is cut";
        EXPECT_LE(drawn.maxX(), bounds.maxX() + 0.01);
        EXPECT_LE(drawn.maxY(), bounds.maxY() + 0.01) << "the trophy's foot is cut";
    }
};

// Reads `value` with `read` as the API client reads replies.
template <class T>
Decoded<T> readAsReply(const nlohmann::json& value, RecordReader<T> read) {
    return decodeJson<T>(value.dump(), read, DecodeOptions::api());
}
