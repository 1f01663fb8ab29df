#pragma once

#include <string>

#include "platform/ui/controls/TextField.h"

// The dark, padded text field of the app's forms: 16 pt of room left and right and 12 pt above and
// below the text, a placeholder in the tertiary text colour, and a blue border with a soft glow
// while it has the keyboard focus.
class NeonTextField : public ui::TextField {
public:
    static constexpr ui::EdgeInsets padding{12, 16, 12, 16};

    NeonTextField();
    explicit NeonTextField(const ui::Rect& frame);
    ~NeonTextField() override;

    // Also draws the placeholder in the tertiary text colour.
    void setPlaceholder(const std::string& placeholder);

    ui::Rect textRect(const ui::Rect& bounds) const override;
    ui::Rect editingRect(const ui::Rect& bounds) const override;

protected:
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;

private:
    void setupUI();
    void applyPlaceholderColor();
};
