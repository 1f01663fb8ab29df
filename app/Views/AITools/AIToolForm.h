#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "Constants/AppColors.h"
#include "Models/Coding/JsonObjectReader.h"
#include "Services/NetworkService.h"
#include "platform/core/DispatchQueue.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/drawing/Color.h"

namespace ui {
class Button;
class ScrollView;
class SegmentedControl;
class StackView;
class View;
} // namespace ui

// What the single-purpose AI tool screens share: a form of text views, option rows and one action
// button in a vertical stack, in the system's own colours, and one POST whose reply a screen reads
// into a record of its own.
namespace AIToolForm {

// The action button: a white title on `background` (a fill deep enough for it), 50 pt high.
std::shared_ptr<ui::Button> makeActionButton(const std::string& title, ui::Color background = AppColors::primaryDark());
// An option row of `titles`. It opens on segment `selected` (the first unless told), so that an
// action always finds a value at the selected index.
std::shared_ptr<ui::SegmentedControl> makeOptionRow(const std::vector<std::string>& titles, int selected = 0);
// The wire value at the row's selected index; none when nothing is selected.
std::optional<std::string> wireValue(const ui::SegmentedControl& row, std::span<const char* const> values);
// A vertical stack of `views`, `spacing` apart.
std::shared_ptr<ui::StackView> makeStack(const std::vector<std::shared_ptr<ui::View>>& views, double spacing);

// The stack straight in the screen: 20 pt below the safe area's top, 20 pt inside both sides.
void placeInView(ui::View& root, ui::StackView& stack);
// The stack in a scroll view that fills the screen below the safe area's top, 20 pt inside it on
// every side; the scroll view makes room for the keyboard. Returns the scroll view.
std::shared_ptr<ui::ScrollView> placeInScrollView(ui::ViewController& screen,
                                                  const std::shared_ptr<ui::StackView>& stack);

// The tools' request road: `method` to `path` with `body` (none: nothing sent), the reply read by
// `read` and handed to `handle` on the main queue one hop after the client delivers it, and only
// while `screen` still exists.
template <class T>
void call(const ui::ViewController& screen, std::string path, std::string method, std::optional<Params> body,
          ValueReader<T> read, std::function<void(Result<T>)> handle) {
    std::weak_ptr<const void> weakScreen = screen.weak_from_this();
    NetworkService::request<T>(std::move(path), std::move(method), std::move(body), std::move(read),
                               [weakScreen, handle = std::move(handle)](Result<T> result) {
                                   core::DispatchQueue::main().async(
                                       [weakScreen, handle, result = std::move(result)]() mutable {
                                           if (auto alive = weakScreen.lock()) handle(std::move(result));
                                       });
                               });
}

// POSTs `body` to `path`.
template <class T>
void send(const ui::ViewController& screen, std::string path, Params body, RecordReader<T> read,
          std::function<void(Result<T>)> handle) {
    call<T>(screen, std::move(path), "POST", std::move(body), read, std::move(handle));
}

// GETs `path`, without parameters.
template <class T>
void fetch(const ui::ViewController& screen, std::string path, ValueReader<T> read,
           std::function<void(Result<T>)> handle) {
    call<T>(screen, std::move(path), "GET", std::nullopt, std::move(read), std::move(handle));
}

} // namespace AIToolForm
