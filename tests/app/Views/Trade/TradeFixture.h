#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controls/Button.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "support/MallSamples.h"
#include "support/PostScreenTest.h"

namespace tradetest {

namespace mall = testsupport::mall;
using nlohmann::json;
using testsupport::MockGate;
using testsupport::MockReply;
using testsupport::ScreenHarness;

// A mall screen in a navigation stack, on the manual clock, against the loopback back end.
class TradeScreenTest : public posttest::PostScreenTest {
protected:
    // Shows a plain screen at the root and pushes `screen` above it, so that it can be replaced.
    void push(std::shared_ptr<ui::ViewController> screen) {
        show(std::make_shared<ui::ViewController>());
        navigation->pushViewController(std::move(screen), false);
        harness->advance(0.1);
    }
    ui::TableView* table() const { return harness->find<ui::TableView>(); }

    // The visible texts inside `root`, in tree order.
    std::vector<std::string> textsIn(const ui::View* root) const {
        std::vector<std::string> texts;
        if (!root) return texts;
        for (ui::View* view : harness->findAll([&](const ui::View& v) {
                 for (const ui::View* up = &v; up; up = up->superview())
                     if (up == root) return true;
                 return false;
             }))
            // A button's title label repeats the button's own text.
            if (auto text = ScreenHarness::text(*view);
                text && !text->empty() && !dynamic_cast<const ui::Button*>(view->superview()))
                texts.push_back(*text);
        return texts;
    }
    // The texts of one row, scrolled into view.
    std::vector<std::string> rowTexts(int section, int row) const {
        ui::TableView* list = table();
        list->scrollToRow({section, row}, ui::TableViewScrollPosition::None, false);
        harness->layout();
        return textsIn(list->cellForRowAt({section, row}).get());
    }
    // A view of type T inside a row.
    template <class T>
    T* inRow(int section, int row, const std::string& accessibilityId = {}) const {
        ui::TableView* list = table();
        list->scrollToRow({section, row}, ui::TableViewScrollPosition::None, false);
        harness->layout();
        auto cell = list->cellForRowAt({section, row});
        for (T* found : harness->findAll<T>())
            for (const ui::View* up = found; up; up = up->superview())
                if (up == cell.get() &&
                    (accessibilityId.empty() || found->accessibilityIdentifier() == accessibilityId))
                    return found;
        return nullptr;
    }
    // The button titled `title` in row `row` of the list's first section.
    ui::Button* rowButton(int row, const std::string& title) const {
        table()->scrollToRow({0, row}, ui::TableViewScrollPosition::None, false);
        harness->layout();
        auto cell = table()->cellForRowAt({0, row});
        for (ui::View* view : harness->findAllByText(title))
            for (const ui::View* up = view; up; up = up->superview())
                if (up == cell.get()) return dynamic_cast<ui::Button*>(view);
        return nullptr;
    }
    bool shows(const std::string& text) const { return harness->findByText(text) != nullptr; }
};

} // namespace tradetest
