#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/views/View.h"

namespace ui {
class Button;
class TextField;
} // namespace ui

namespace CommentDetail {

// The bar under a comment list where a comment is written: a rounded one-line field and a "发送"
// button. The bar hands typed text to its owner and keeps it; the owner clears it once the comment
// went through.
class CommentReplyBar : public ui::View {
public:
    CommentReplyBar();
    explicit CommentReplyBar(const ui::Rect& frame);
    ~CommentReplyBar() override;

    // Called with the text exactly as typed when send is tapped on a non-empty field.
    std::function<void(const std::string& text)> onSend;

    // What the field holds now.
    std::string text() const;
    // Empties the field and puts the keyboard away.
    void clearText();
    // Puts the cursor in the field; true when it took the focus.
    bool becomeFirstResponder();

private:
    void setupUI();
    void sendTapped();

    std::shared_ptr<ui::TextField> textField;
    std::shared_ptr<ui::Button> sendButton;
};

} // namespace CommentDetail
