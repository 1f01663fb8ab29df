#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Services/Network/Result.h"
#include "platform/core/DispatchQueue.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/TextView.h"

namespace ui {
class Button;
class Font;
class ScrollView;
class SegmentedControl;
class StackView;
class TextField;
class View;
} // namespace ui

// The look and the request road that the AI assistant screens share: the system's semantic
// colours, grey text areas with rounded corners, blue action buttons, option rows, and the reply
// block that runs on a later turn of the main queue and only while its screen exists.
namespace AssistantForm {

// A row of options with its first segment selected, so that an action always finds a value for
// the selected index. Selecting from code sends no value change.
std::shared_ptr<ui::SegmentedControl> makeOptions(const std::vector<std::string>& titles);

// The value of `values` at the selected segment of `options`; none when nothing valid is selected.
std::optional<std::string> selectedValue(const ui::SegmentedControl& options, const std::vector<std::string>& values);

// A single-line field with a rounded-rect border and its own placeholder.
std::shared_ptr<ui::TextField> makeTextField(const std::string& placeholder);

// A blue button with a white title, acting on touch-up-inside.
std::shared_ptr<ui::Button> makeActionButton(const std::string& title, double cornerRadius);

// A vertical stack of `views`.
std::shared_ptr<ui::StackView> makeColumn(const std::vector<std::shared_ptr<ui::View>>& views, double spacing);

// `column` directly in `root`: 20 below the safe area's top and 20 in from both sides. With
// `fillToBottom` its bottom rests 20 above the safe area's bottom, so its last stretchable view
// takes the height that is left.
void pinColumn(ui::View& root, ui::StackView& column, bool fillToBottom);

// `column` in `scrollView`, which covers `root` from the safe area's top to the bottom: 20 below
// the content's top, 20 in from both sides, 40 narrower than the scroll view, and its bottom 20
// above the content's end, so that the whole form scrolls when it is taller than the screen.
void pinScrollingColumn(ui::View& root, ui::ScrollView& scrollView, ui::StackView& column);

// The in-text hint of a text view: the hint is the view's own text in the placeholderText colour
// until editing begins, when the text empties and turns to the label colour. Nothing puts it back.
class InTextHint final : public ui::TextViewDelegate {
public:
    explicit InTextHint(std::string hint) : hint(std::move(hint)) {}

    // Shows the hint in `textView` and makes this its delegate.
    void install(ui::TextView& textView, const std::shared_ptr<InTextHint>& self);
    // Whether `text` counts as no input: empty, or the hint itself.
    bool isEmptyInput(const std::string& text) const { return text.empty() || text == hint; }

    void didBeginEditing(ui::TextView& textView) override;

private:
    std::string hint;
};

// The completion of a screen's request: it hands the result to `handle` on a later turn of the
// main queue, and only while `screen` still exists (held for the duration of the call).
template <class T>
Completion<T> replyBlock(const ui::ViewController& screen, std::function<void(const Result<T>&)> handle) {
    std::weak_ptr<const ui::ViewController> weakScreen = screen.weak_from_this();
    return [weakScreen, handle = std::move(handle)](Result<T> result) {
        core::DispatchQueue::main().async([weakScreen, handle, result = std::move(result)] {
            if (auto alive = weakScreen.lock()) handle(result);
        });
    };
}

} // namespace AssistantForm
