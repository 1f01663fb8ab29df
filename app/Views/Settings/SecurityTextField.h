#pragma once

#include <string>

#include "platform/ui/controls/TextField.h"

// The text field of the account security form: the dark surface with a 1-point border, rounded,
// and 12 points of room before and after the text. Secure entry is for its user to switch on.
class SecurityTextField : public ui::TextField {
public:
    SecurityTextField();
    explicit SecurityTextField(const ui::Rect& frame);
    ~SecurityTextField() override;

    // Drawn in the tertiary text colour, which reads on the dark surface.
    void setPlaceholder(const std::string& placeholder);

private:
    void setupStyle();
};
