#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/text/TextEditor.h"
#include "platform/ui/text/TextLines.h"
#include "platform/ui/views/Responder.h"
#include "platform/ui/views/View.h"

namespace ui {

class TextView;

class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    virtual bool shouldBeginEditing(TextView& /*view*/) { return true; }
    virtual void didBeginEditing(TextView& /*view*/) {}
    virtual bool shouldEndEditing(TextView& /*view*/) { return true; }
    virtual void didEndEditing(TextView& /*view*/) {}
    // `range` counts UTF-16 code units of the text before the change; false vetoes it.
    virtual bool shouldChangeTextIn(TextView& /*view*/, TextRange /*range*/, const std::string& /*replacement*/) {
        return true;
    }
    virtual void didChange(TextView& /*view*/) {}
    virtual void didChangeSelection(TextView& /*view*/) {}
};

// Multi-line text that wraps to its width and scrolls when taller than its bounds. Editable by
// default: a tap focuses it (keyboard up, caret where the finger landed), typing, the input
// method, return, deletion, cursor keys (up and down by shown line) and copy, cut and paste edit
// it, each user change asked of the delegate first and announced by didChange and the
// text-did-change notification. A read-only text view that stays selectable takes the focus
// without a keyboard so its text can be selected and copied. Setting the text from code announces
// nothing.
class TextView : public View, public Responder, public TextInputClient {
public:
    TextView();
    explicit TextView(const Rect& frame);
    ~TextView() override;

    const std::string& text() const { return editor_.text(); }
    void setText(const std::string& text);
    const Font& font() const { return font_; }
    void setFont(const Font& font);
    Color textColor() const { return textColor_; }
    void setTextColor(const Color& color);
    // Space between the bounds and the text; the phone's default is 8 above and below.
    EdgeInsets textContainerInset() const { return inset_; }
    void setTextContainerInset(EdgeInsets inset);
    // Further space at each side of every line, inside the inset.
    double lineFragmentPadding() const { return padding_; }
    void setLineFragmentPadding(double padding);

    bool isEditable() const { return editable_; }
    void setEditable(bool editable);
    bool isSelectable() const { return selectable_; }
    void setSelectable(bool selectable);
    // Without scrolling the view asks the layout for the height of all its text.
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled);
    // While text runs on past the top or the bottom edge, that edge fades out over about a line,
    // so that a box holding more than it shows says so rather than cutting a line in two. Blank
    // lines at the edge (a gap between paragraphs) are left out: the fade falls on the last line
    // of text before them, so that what fades is text.
    bool fadesClippedText() const { return fadesClippedText_; }
    void setFadesClippedText(bool fades);
    // Where an edge fades, in the view's own coordinates: the text is drawn whole up to `kept` and
    // nothing is drawn from `clear` on, out to the edge. None where the edge does not fade.
    struct Fade {
        double kept;
        double clear;
    };
    std::optional<Fade> topFade() const { return fadeAt(false); }
    std::optional<Fade> bottomFade() const { return fadeAt(true); }
    // Whether text lies beyond the top, or the bottom, of what is shown.
    bool hasTextAbove() const;
    bool hasTextBelow() const;

    void setDelegate(std::weak_ptr<TextViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<TextViewDelegate> delegate() const { return delegate_.lock(); }

    bool isEditing() const { return editable_ && isFirstResponder(); }
    TextRange selectedRange() const { return editor_.selectedRange(); }
    void setSelectedRange(TextRange range);
    std::optional<TextRange> markedRange() const { return editor_.markedRange(); }

    // Scrolling: the offset is the bounds' origin; the content is the text with its insets.
    Size contentSize() const;
    Point contentOffset() const { return bounds().origin; }
    // Clamped to the content.
    void setContentOffset(Point offset);
    void scrollRangeToVisible(TextRange range);
    // The caret's rectangle in the view's coordinates (content coordinates, as drawn).
    Rect caretRect() const;

    // The edit menu's actions, also on ctrl+c, ctrl+x, ctrl+v and ctrl+a. Copy works on read-only
    // text too; cut and paste only while editing, through the delegate.
    void copy();
    void cut();
    void paste();
    void selectAll();

    bool canBecomeFirstResponder() const override;
    Size intrinsicContentSize() const override;
    Size intrinsicContentSizeForWidth(double width) const override;
    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;
    void draw(GraphicsContext& context, const Rect& rect) override;
    void didMoveToWindow() override;
    void touchesBegan(const std::vector<Touch*>& touches, const Event& event) override;
    void touchesMoved(const std::vector<Touch*>& touches, const Event& event) override;
    void touchesEnded(const std::vector<Touch*>& touches, const Event& event) override;
    void touchesCancelled(const std::vector<Touch*>& touches, const Event& event) override;

    // TextInputClient
    void insertText(const std::string& text) override;
    void setMarkedText(const std::string& text, int cursor) override;
    void deleteBackward() override;
    void keyPressed(Key key, bool shift) override;

protected:
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;
    bool shouldResignFirstResponder() override;

private:
    void init();
    const TextLines& lines() const;
    const TextLines& linesForWidth(double width) const;
    double textWidth(double boundsWidth) const;
    std::optional<Fade> fadeAt(bool bottomEdge) const;
    Point textOrigin() const;
    std::size_t offsetAt(Point point) const;
    void invalidateText();
    void textChanged();
    // After a user edit or move: tells the delegate, keeps the caret in sight, redraws.
    void afterEdit(TextRange before, bool changed);
    void moveVertically(bool down, bool extend);
    TextEditor::ShouldChange shouldChange();
    void drawText(GraphicsContext& context);

    TextEditor editor_;
    Font font_ = Font::systemFont(12);
    Color textColor_ = Color::label();
    EdgeInsets inset_{8, 0, 8, 0};
    double padding_ = 5;
    bool editable_ = true;
    bool selectable_ = true;
    bool scrollEnabled_ = true;
    bool fadesClippedText_ = false;
    std::weak_ptr<TextViewDelegate> delegate_;
    mutable std::optional<TextLines> lines_;
    mutable double linesWidth_ = -1;
    // Up and down keep to the column the caret started from.
    std::optional<double> goalX_;
    // The touch being followed: where it began, whether it scrolls or selects.
    Point touchStart_;
    Point offsetAtTouch_;
    std::size_t selectAnchor_ = 0;
    bool touchScrolls_ = false;
    bool touchSelects_ = false;
    bool touchMoved_ = false;
};

} // namespace ui
