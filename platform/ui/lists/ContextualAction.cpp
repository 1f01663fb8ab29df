/*
 * Pairs a style and an optional title with a handler, and reports the outcome through a completion
 * callback.
 */
#include "platform/ui/lists/ContextualAction.h"

namespace ui {

ContextualAction::ContextualAction(Style style, std::optional<std::string> title, Handler handler)
    : style_(style), title_(std::move(title)), handler_(std::move(handler)) {}

std::shared_ptr<ContextualAction> ContextualAction::make(Style style, std::optional<std::string> title,
                                                         Handler handler) {
    return std::shared_ptr<ContextualAction>(new ContextualAction(style, std::move(title), std::move(handler)));
}

Color ContextualAction::backgroundColor() const {
    // A colour that was set wins over the style's default.
    if (backgroundColor_) return *backgroundColor_;
    return style_ == Style::Destructive ? Color::systemRed() : Color::systemGray();
}

void ContextualAction::perform(View& sourceView, CompletionHandler completion) {
    // Without a handler the action counts as not performed, so the completion hears false at once.
    if (!handler_) {
        if (completion) completion(false);
        return;
    }
    // The handler gets a callable completion even when the caller passed none, so it can call it
    // unchecked.
    handler_(*this, sourceView, completion ? std::move(completion) : CompletionHandler([](bool) {}));
}

} // namespace ui
