/*
 * Holds an alert button's title, style and handler, and calls onChange_ when its enabled state
 * really changes, after storing it, so the listener reads the new value.
 */
#include "platform/ui/controllers/AlertAction.h"

namespace ui {

AlertAction::AlertAction(std::string title, AlertActionStyle style, Handler handler)
    : title_(std::move(title)), style_(style), handler_(std::move(handler)) {}

std::shared_ptr<AlertAction> AlertAction::make(std::string title, AlertActionStyle style, Handler handler) {
    return std::make_shared<AlertAction>(std::move(title), style, std::move(handler));
}

void AlertAction::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (onChange_) onChange_();
}

} // namespace ui
