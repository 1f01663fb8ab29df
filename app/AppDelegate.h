#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/system/Application.h"

namespace ui {
class Window;
}

// The application's delegate: at launch it asks for notification permission, registers for
// remote notifications when allowed, and opens the launch window with a splash screen; it sends
// the device token the push service hands over to the back end.
class AppDelegate : public ui::ApplicationDelegate {
public:
    // Presentation options of a notification that arrives while the app is in front (bit flags).
    enum PresentationOptions : unsigned { badge = 1u << 0, sound = 1u << 1, alert = 1u << 2 };

    AppDelegate();
    ~AppDelegate() override;

    // The launch window: empty until launch finishes, then kept for the life of the process.
    std::shared_ptr<ui::Window> window;

    // Where the launch window comes from: by default a new window the size of the main screen; a
    // host that already owns the window it shows hands that one over instead.
    using WindowProvider = std::function<std::shared_ptr<ui::Window>()>;
    void setWindowProvider(WindowProvider provider) { windowProvider_ = std::move(provider); }

    // Start-up: permission request, then the launch window with a splash screen as its root,
    // made key and visible. Always true.
    bool didFinishLaunching();

    void didRegisterForRemoteNotifications(ui::Application& application,
                                           const std::vector<std::uint8_t>& deviceToken) override;
    void didFailToRegisterForRemoteNotifications(ui::Application& application, const std::string& error) override;

    // Every notification arriving in front is shown with alert, sound and badge.
    void willPresentNotification(const std::function<void(unsigned options)>& completionHandler);

    // Each byte as two lower-case hexadecimal digits, no separators.
    static std::string deviceTokenText(const std::vector<std::uint8_t>& token);

private:
    WindowProvider windowProvider_;
    // Takes the window back to sign-in when the back end refuses to renew the session.
    std::uint64_t sessionEndObservation_ = 0;
};
