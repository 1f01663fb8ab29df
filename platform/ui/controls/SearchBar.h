#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/text/TextEditor.h"
#include "platform/ui/views/View.h"

namespace ui {

class Button;
class SearchBar;
class TextField;

enum class SearchBarStyle { Default, Prominent, Minimal };

class SearchBarDelegate {
public:
    virtual ~SearchBarDelegate() = default;
    virtual bool shouldBeginEditing(SearchBar& /*bar*/) { return true; }
    virtual void textDidBeginEditing(SearchBar& /*bar*/) {}
    virtual bool shouldEndEditing(SearchBar& /*bar*/) { return true; }
    virtual void textDidEndEditing(SearchBar& /*bar*/) {}
    // Every user change of the text (typing, deleting, the clear button), not changes from code.
    virtual void textDidChange(SearchBar& /*bar*/, const std::string& /*searchText*/) {}
    // `range` counts UTF-16 code units of the text before the change; false vetoes it.
    virtual bool shouldChangeTextIn(SearchBar& /*bar*/, TextRange /*range*/, const std::string& /*replacement*/) {
        return true;
    }
    // The keyboard's search key. The bar keeps the keyboard: the delegate resigns it if it wants.
    virtual void searchButtonClicked(SearchBar& /*bar*/) {}
    virtual void cancelButtonClicked(SearchBar& /*bar*/) {}
};

// A search field in a bar: a rounded text field with a magnifier, a clear button while editing
// and the keyboard's search key, and an optional cancel button at the trailing end. Its inner
// `searchTextField` is a real text field: style it directly (colours, font, corner radius,
// attributed placeholder). The delegate hears the field's events under the bar's names.
class SearchBar : public View {
public:
    static constexpr double defaultHeight = 56;

    SearchBar();
    explicit SearchBar(const Rect& frame);
    ~SearchBar() override;

    std::string text() const;
    // From code: no delegate call.
    void setText(const std::string& text);
    std::string placeholder() const;
    void setPlaceholder(const std::string& placeholder);

    SearchBarStyle searchBarStyle() const { return style_; }
    void setSearchBarStyle(SearchBarStyle style);
    // The bar's own background (none by default: the style's); clear makes it see-through.
    std::optional<Color> barTintColor() const { return barTint_; }
    void setBarTintColor(std::optional<Color> color);

    bool showsCancelButton() const { return showsCancel_; }
    void setShowsCancelButton(bool shows, bool animated = false);

    TextField& searchTextField() const { return *field_; }
    Button& cancelButton() const { return *cancel_; }

    void setDelegate(std::weak_ptr<SearchBarDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<SearchBarDelegate> delegate() const { return delegate_.lock(); }

    // The bar stands for its field as a responder.
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const;

    Size intrinsicContentSize() const override;
    void layoutSubviews() override;
    void draw(GraphicsContext& context, const Rect& rect) override;

private:
    class FieldDelegate;
    void init();

    std::shared_ptr<TextField> field_;
    std::shared_ptr<Button> cancel_;
    std::shared_ptr<FieldDelegate> fieldDelegate_;
    std::weak_ptr<SearchBarDelegate> delegate_;
    SearchBarStyle style_ = SearchBarStyle::Default;
    std::optional<Color> barTint_;
    bool showsCancel_ = false;
};

} // namespace ui
