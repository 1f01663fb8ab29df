/*
 * Gives each test its own window and a dispatcher built on it, made after the base clock fixture
 * is set up and taken down before it is.
 */
#pragma once

#include <memory>

#include "platform/ui/input/EventDispatcher.h"
#include "platform/ui/input/Keyboard.h"
#include "platform/ui/views/Responder.h"
#include "platform/ui/views/Window.h"
#include "support/ManualClockTest.h"

namespace testsupport {

// A window on the manual clock with an event dispatcher, as the host would wire them.
class ControlTestFixture : public ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        window = std::make_shared<ui::Window>(ui::Rect{0, 0, 390, 844});
        dispatcher = std::make_unique<ui::EventDispatcher>(*window);
    }
    void TearDown() override {
        // Editing ends while the window still exists; the keyboard is shared by the whole process,
        // so one left up would reach the next test.
        ui::endEditing(*window, true);
        ui::Keyboard::shared().hide();
        // The dispatcher was built on a reference to the window, so it goes first.
        dispatcher.reset();
        window.reset();
        ManualClockTest::TearDown();
    }
    template <typename T>
    std::shared_ptr<T> add(std::shared_ptr<T> view, const ui::Rect& frame) {
        view->setFrame(frame);
        window->addSubview(view);
        return view;
    }

    std::shared_ptr<ui::Window> window;
    std::unique_ptr<ui::EventDispatcher> dispatcher;
};

} // namespace testsupport
