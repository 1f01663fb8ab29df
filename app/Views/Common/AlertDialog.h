#pragma once

#include <functional>
#include <optional>
#include <string>

namespace ui {
class ViewController;
}

// The system alert with one or two buttons, and the app's two gate prompts: sign in first, or
// complete real-name verification first. Main thread only.
class AlertDialog {
public:
    using Action = std::function<void()>;

    AlertDialog() = delete;

    // A confirm button (default style) and, only when a cancel title is given, a cancel button;
    // either closes the alert and then runs its action, if any.
    static void show(const std::string& title, const std::string& message, ui::ViewController& presenter,
                     const std::string& confirmTitle = "确定", std::optional<std::string> cancelTitle = std::nullopt,
                     Action confirmAction = nullptr, Action cancelAction = nullptr);
    // "请先登录": "去登录" runs `loginAction`, "取消" only closes.
    static void showLoginRequired(ui::ViewController& presenter, Action loginAction);
    // "需要实名认证": "去认证" runs `verifyAction`, "取消" only closes.
    static void showRealNameRequired(ui::ViewController& presenter, Action verifyAction);
};
