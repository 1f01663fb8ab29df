#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/views/View.h"

namespace ui {
class Button;
class ImageView;
class TextField;
} // namespace ui
class LiquidGlassView;

// A glass search field with a magnifier, a clear button that shows while the user's text is not
// empty, and two callbacks: every user edit (and clearing) reports the text, and the return key
// reports it as a search. Its owner gives it a height.
class LiquidGlassSearchBar : public ui::View {
public:
    static constexpr const char* defaultPlaceholder = "搜索游戏、帖子...";

    LiquidGlassSearchBar();
    explicit LiquidGlassSearchBar(const ui::Rect& frame);
    ~LiquidGlassSearchBar() override;

    const std::optional<std::string>& placeholder() const { return placeholderText; }
    // None removes the placeholder.
    void setPlaceholder(std::optional<std::string> placeholder);
    // Setting the text from code shows or hides nothing and reports nothing.
    const std::string& text() const;
    void setText(const std::string& text);

    std::function<void(const std::string&)> onSearch;
    std::function<void(const std::string&)> onTextChange;

private:
    void setupUI();
    void textChanged();
    void search();
    void clearText();

    std::shared_ptr<LiquidGlassView> glassView;
    std::shared_ptr<ui::ImageView> searchIcon;
    std::shared_ptr<ui::TextField> searchTextField;
    std::shared_ptr<ui::Button> clearButton;
    std::optional<std::string> placeholderText;
};
