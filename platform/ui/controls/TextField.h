#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/controls/Control.h"
#include "platform/ui/text/TextEditor.h"
#include "platform/ui/text/TextLayout.h"

namespace ui {

class Button;
class TextField;

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };
enum class KeyboardType { Default, ASCIICapable, NumbersAndPunctuation, URL, NumberPad, PhonePad, EmailAddress, DecimalPad, WebSearch };
enum class ReturnKeyType { Default, Go, Next, Done, Search, Send, Join, Route, Continue };

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool shouldBeginEditing(TextField& /*field*/) { return true; }
    virtual void didBeginEditing(TextField& /*field*/) {}
    virtual bool shouldEndEditing(TextField& /*field*/) { return true; }
    virtual void didEndEditing(TextField& /*field*/) {}
    // `range` counts UTF-16 code units of the text before the change; false vetoes it.
    virtual bool shouldChangeCharactersIn(TextField& /*field*/, TextRange /*range*/, const std::string& /*replacement*/) {
        return true;
    }
    virtual bool shouldClear(TextField& /*field*/) { return true; }
    virtual bool shouldReturn(TextField& /*field*/) { return true; }
    // After the caret or selection moved, or the user changed the text; text set from code tells
    // nothing.
    virtual void didChangeSelection(TextField& /*field*/) {}
};

// A one-line editable text. A tap focuses it (and shows the keyboard); typing, the input method,
// deletion and cursor keys edit it, each user change asked of the delegate first and announced by
// editingChanged and the text-did-change notification. Setting the text from code announces
// nothing.
class TextField : public Control, public TextInputClient {
public:
    TextField();
    explicit TextField(const Rect& frame);
    ~TextField() override;

    const std::string& text() const { return editor_.text(); }
    void setText(const std::string& text);
    std::optional<AttributedString> attributedText() const;
    void setAttributedText(std::optional<AttributedString> text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(const std::string& placeholder);
    std::optional<AttributedString> attributedPlaceholder() const { return attributedPlaceholder_; }
    void setAttributedPlaceholder(std::optional<AttributedString> placeholder);

    const Font& font() const { return font_; }
    void setFont(const Font& font);
    Color textColor() const { return textColor_; }
    void setTextColor(const Color& color);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);
    TextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TextBorderStyle style);
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool secure);
    KeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(KeyboardType type) { keyboardType_ = type; }
    ReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(ReturnKeyType type) { returnKeyType_ = type; }

    const std::shared_ptr<View>& leftView() const { return leftView_; }
    void setLeftView(std::shared_ptr<View> view);
    TextFieldViewMode leftViewMode() const { return leftViewMode_; }
    void setLeftViewMode(TextFieldViewMode mode);
    const std::shared_ptr<View>& rightView() const { return rightView_; }
    void setRightView(std::shared_ptr<View> view);
    TextFieldViewMode rightViewMode() const { return rightViewMode_; }
    void setRightViewMode(TextFieldViewMode mode);
    TextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
    void setClearButtonMode(TextFieldViewMode mode);
    bool clearsOnBeginEditing() const { return clearsOnBeginEditing_; }
    void setClearsOnBeginEditing(bool value) { clearsOnBeginEditing_ = value; }

    void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }

    bool isEditing() const { return isFirstResponder(); }
    TextRange selectedRange() const { return editor_.selectedRange(); }
    void setSelectedRange(TextRange range);
    std::optional<TextRange> markedRange() const { return editor_.markedRange(); }
    // What is drawn: the text, or bullets for secure entry.
    std::string displayedText() const;

    // The edit menu's actions, also on ctrl+c, ctrl+x, ctrl+v and ctrl+a while editing. Secure
    // text is never copied or cut; pasted line breaks become spaces (the field has one line).
    void copy();
    void cut();
    void paste();
    void selectAll();

    // Overridable geometry, as on the phone.
    virtual Rect textRect(const Rect& bounds) const;
    virtual Rect editingRect(const Rect& bounds) const;
    virtual Rect placeholderRect(const Rect& bounds) const;
    virtual Rect leftViewRect(const Rect& bounds) const;
    virtual Rect rightViewRect(const Rect& bounds) const;
    virtual Rect clearButtonRect(const Rect& bounds) const;
    // The caret's rectangle in the field's coordinates (while editing).
    Rect caretRect() const;
    const Button* clearButton() const { return clearButton_.get(); }

    bool canBecomeFirstResponder() const override;
    Size intrinsicContentSize() const override;
    void layoutSubviews() override;
    void draw(GraphicsContext& context, const Rect& rect) override;
    void didMoveToWindow() override;

    // TextInputClient
    void insertText(const std::string& text) override;
    void setMarkedText(const std::string& text, int cursor) override;
    void deleteBackward() override;
    void keyPressed(Key key, bool shift) override;

protected:
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;
    bool shouldResignFirstResponder() override;
    void endTracking(const Touch* touch, const Event* event) override;

private:
    void init();
    void textChanged();
    // After a user edit or move: announces a text change, and tells the delegate when the
    // selection moved or the text changed under it.
    void afterEdit(TextRange before, bool changed);
    void selectionChanged(TextRange before, bool edited = false);
    bool showsView(TextFieldViewMode mode) const;
    void updateAccessories();
    TextLayout textLayout(const std::string& text, const Color& color) const;
    // The shown text before the caret, and where the shown text starts in the editing rect:
    // placed by the alignment while it fits, else scrolled so the caret stays in sight.
    std::string shownTextBeforeCaret() const;
    double textStartX(const Rect& rect) const;
    void keepCaretVisible();
    TextEditor::ShouldChange shouldChange();

    TextEditor editor_;
    std::optional<AttributedString> attributedText_;
    std::string placeholder_;
    std::optional<AttributedString> attributedPlaceholder_;
    Font font_ = Font::systemFont(17);
    Color textColor_ = Color::label();
    TextAlignment alignment_ = TextAlignment::Natural;
    TextBorderStyle borderStyle_ = TextBorderStyle::None;
    bool secure_ = false;
    KeyboardType keyboardType_ = KeyboardType::Default;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
    std::shared_ptr<View> leftView_;
    std::shared_ptr<View> rightView_;
    TextFieldViewMode leftViewMode_ = TextFieldViewMode::Never;
    TextFieldViewMode rightViewMode_ = TextFieldViewMode::Never;
    TextFieldViewMode clearButtonMode_ = TextFieldViewMode::Never;
    std::shared_ptr<Button> clearButton_;
    bool clearsOnBeginEditing_ = false;
    std::weak_ptr<TextFieldDelegate> delegate_;
    // How far text longer than the field is scrolled left while editing.
    double scrollX_ = 0;
};

} // namespace ui
