#pragma once

#include <functional>
#include <memory>
#include <string>

namespace ui {

enum class AlertActionStyle { Default, Cancel, Destructive };

// One button of an alert or action sheet: a title, a style and what to do. The handler runs
// after the alert has closed. A disabled action shows dimmed and cannot be chosen; enabling it
// while the alert is up takes effect at once.
class AlertAction : public std::enable_shared_from_this<AlertAction> {
public:
    using Handler = std::function<void(AlertAction& action)>;

    AlertAction(std::string title, AlertActionStyle style, Handler handler = nullptr);
    static std::shared_ptr<AlertAction> make(std::string title, AlertActionStyle style = AlertActionStyle::Default,
                                             Handler handler = nullptr);

    const std::string& title() const { return title_; }
    AlertActionStyle style() const { return style_; }
    const Handler& handler() const { return handler_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);

private:
    friend class AlertController;

    std::string title_;
    AlertActionStyle style_;
    Handler handler_;
    bool enabled_ = true;
    // Set by the alert showing this action, to follow changes of the enabled flag.
    std::function<void()> onChange_;
};

} // namespace ui
