#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/drawing/Color.h"

namespace ui {

class Image;
class View;

enum class ContextualActionStyle { Normal, Destructive };

// One button revealed by swiping a table row. The handler gets the action, the button it was
// shown in and a completion to call with whether it did its work; the row closes then.
class ContextualAction {
public:
    using Style = ContextualActionStyle;
    using CompletionHandler = std::function<void(bool actionPerformed)>;
    using Handler = std::function<void(ContextualAction& action, View& sourceView, CompletionHandler completion)>;

    static std::shared_ptr<ContextualAction> make(Style style, std::optional<std::string> title, Handler handler);

    Style style() const { return style_; }
    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title) { title_ = std::move(title); }
    // System red for destructive actions, grey otherwise, unless set.
    Color backgroundColor() const;
    void setBackgroundColor(std::optional<Color> color) { backgroundColor_ = std::move(color); }
    const std::shared_ptr<Image>& image() const { return image_; }
    void setImage(std::shared_ptr<Image> image) { image_ = std::move(image); }

    // Runs the handler (once per call); `completion` receives what the handler reports.
    void perform(View& sourceView, CompletionHandler completion);

private:
    ContextualAction(Style style, std::optional<std::string> title, Handler handler);

    Style style_;
    std::optional<std::string> title_;
    Handler handler_;
    std::optional<Color> backgroundColor_;
    std::shared_ptr<Image> image_;
};

} // namespace ui
