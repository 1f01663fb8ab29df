#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Views/Common/Toast.h"
#include "platform/ui/input/EventDispatcher.h"
#include "platform/ui/views/Window.h"
#include "support/ManualClockTest.h"

namespace kittest {

// A key window on the manual clock with an event dispatcher, for the kit's widgets. Toasts are
// app-wide, so each test ends with none left over.
class KitFixture : public testsupport::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        window = std::make_shared<ui::Window>(ui::Rect{0, 0, 390, 844});
        window->makeKeyAndVisible();
        dispatcher = std::make_unique<ui::EventDispatcher>(*window);
    }
    void TearDown() override {
        Toast::hide();
        advance(1);
        dispatcher.reset();
        window.reset();
        ManualClockTest::TearDown();
    }

    // Adds `view` to the window at `frame` and lays the window out.
    template <typename T>
    std::shared_ptr<T> place(std::shared_ptr<T> view, const ui::Rect& frame) {
        view->setFrame(frame);
        window->addSubview(view);
        window->layoutIfNeeded();
        return view;
    }

    // Every view below `root` (depth first) of type T.
    template <typename T>
    static std::vector<T*> findAll(ui::View& root) {
        std::vector<T*> found;
        for (const std::shared_ptr<ui::View>& child : root.subviews()) {
            if (auto* match = dynamic_cast<T*>(child.get())) found.push_back(match);
            std::vector<T*> deeper = findAll<T>(*child);
            found.insert(found.end(), deeper.begin(), deeper.end());
        }
        return found;
    }

    std::shared_ptr<ui::Window> window;
    std::unique_ptr<ui::EventDispatcher> dispatcher;
};

} // namespace kittest
