#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/views/View.h"

namespace ui {
class Button;
class TextField;
} // namespace ui

namespace ChatDetail {

// The partner chat's entry line: a rounded field and the paper-plane button, which hands a
// non-empty text, as typed, to `onSend`. The bar leaves the field as it is.
class ChatInputBar : public ui::View {
public:
    ChatInputBar();
    ~ChatInputBar() override;

    void clearText();

    std::shared_ptr<ui::TextField> textField;
    std::shared_ptr<ui::Button> sendButton;
    std::function<void(const std::string& text)> onSend;

private:
    void setupUI();
    void sendTapped();
};

} // namespace ChatDetail
