#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/controls/Label.h"

namespace ui {
class TextView;
}

// A placeholder for any multi-line text view: a grey text shown inside the view while its text is
// empty. Setting one puts a TextViewPlaceholder label into the text view, in the font and at the
// insets the view has at that moment (a later font or inset leaves it where it is; set the
// placeholder again to follow them). The label carries the placeholder, so it lives and goes with
// its text view, and it follows the text the user edits in that view only: text set from code
// changes nothing until the next edit or the next setPlaceholder.
//
// Main thread only; the text view must live in a shared pointer, as every view does.
void setPlaceholder(ui::TextView& textView, std::optional<std::string> placeholder);
// What was set last; none when nothing was set (or nothing was).
std::optional<std::string> placeholder(const ui::TextView& textView);

// The label a text view shows its placeholder in: at most one per text view, replaced by each
// setPlaceholder. Its one registration for the view's text changes ends with it.
class TextViewPlaceholder final : public ui::Label {
public:
    explicit TextViewPlaceholder(std::optional<std::string> placeholder);
    ~TextViewPlaceholder() override;

    // The label in `textView`, if one was set.
    static TextViewPlaceholder* of(const ui::TextView& textView);

    const std::optional<std::string>& placeholder() const { return placeholderText; }
    // Shown exactly while `textView`'s text is empty.
    void updateVisibility(const ui::TextView& textView);
    // Starts following the edits of `textView`, its superview.
    void observe(ui::TextView& textView);
    // Stops following edits, for a label that is being replaced.
    void stopObserving();

private:
    std::optional<std::string> placeholderText;
    core::NotificationCenter::ObserverToken observation = 0;
};
