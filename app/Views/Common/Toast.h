#pragma once

#include <memory>
#include <optional>
#include <string>

namespace ui {
class Color;
class View;
} // namespace ui

enum class ToastType { success, error, warning, info, loading };

// The one-at-a-time toast: a short message that springs in near the bottom of a view and leaves by
// itself. Every new toast first sends the previous one away, in whatever view it was shown. Main
// thread only.
//
// A toast view carries the accessibility identifier "toast.<type>" ("toast.success", ...) and the
// message as its accessibility label, so tests and tools can find it.
class Toast {
public:
    Toast() = delete;

    static constexpr const char* defaultLoadingMessage = "加载中...";

    // Without a duration a toast stays 2.5 s when its message has more than 8 user-perceived
    // characters and 2.0 s otherwise; a loading toast stays until hidden or replaced.
    static void show(const std::string& message, ToastType type, ui::View& host,
                     std::optional<double> duration = std::nullopt);
    static void show(const std::string& message, ui::View& host);
    static void hide();

    static void showSuccess(const std::string& message, ui::View& host);
    static void showError(const std::string& message, ui::View& host);
    static void showWarning(const std::string& message, ui::View& host);
    static void showInfo(const std::string& message, ui::View& host);
    static void showLoading(const std::string& message, ui::View& host);
    static void showLoading(ui::View& host);

    // The toast on screen or leaving, if any (cleared once its exit animation has ended).
    static std::shared_ptr<ui::View> current();
    // How long a toast of `message` stays without a given duration.
    static double defaultDuration(const std::string& message);

private:
    static std::shared_ptr<ui::View> createToastView(const std::string& message, ToastType type);
    static std::shared_ptr<ui::View> createIconView(ToastType type);
    static const ui::Color& borderColor(ToastType type);
};
