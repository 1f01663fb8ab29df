#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace core {
class URL;
}

namespace ui {

class Application;
class Window;

// Told how remote-notification registration went; called on the main queue.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual void didRegisterForRemoteNotifications(Application& application, const std::vector<std::uint8_t>& deviceToken);
    virtual void didFailToRegisterForRemoteNotifications(Application& application, const std::string& error);
};

// The running app: its windows, the key window, handing links to the system, the icon badge and
// remote-notification registration.
class Application {
public:
    // The app's own page in the system settings.
    static constexpr const char* openSettingsURLString = "app-settings:";

    static Application& shared();

    // Every window that exists, oldest first.
    std::vector<Window*> windows() const;
    Window* keyWindow() const;

    void setDelegate(std::weak_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_.lock(); }

    // Links handed to the system: http, https, mailto and tel, and openSettingsURLString (the
    // app's data folder here). Anything else is refused. The system opener (xdg-open) starts
    // with the link as one argument of its argument vector, never through a shell.
    bool canOpenURL(const core::URL& url) const;
    using OpenCompletion = std::function<void(bool success)>;
    // `completion` runs on the main queue: true when the opener took the link.
    void open(const core::URL& url, OpenCompletion completion = nullptr);

    // Replaces starting a process: gets the argument vector and answers whether the link opened.
    // Tests record links with it; nullptr restores the system opener.
    using Opener = std::function<bool(const std::vector<std::string>& arguments)>;
    void setOpener(Opener opener) { opener_ = std::move(opener); }

    int applicationIconBadgeNumber() const { return badgeNumber_; }
    // Negative values count as 0.
    void setApplicationIconBadgeNumber(int number) { badgeNumber_ = number < 0 ? 0 : number; }

    // Asks the push service for the device token; the delegate hears the outcome on the main queue.
    void registerForRemoteNotifications();
    bool isRegisteredForRemoteNotifications() const { return registered_; }
    // What the push service stand-in plugs in: it gets a callback for the token or an error, which
    // it calls once, later, on the main queue.
    using TokenResult = std::function<void(std::vector<std::uint8_t> token, std::string error)>;
    using PushRegistrar = std::function<void(TokenResult)>;
    void setPushRegistrar(PushRegistrar registrar) { registrar_ = std::move(registrar); }

private:
    Application() = default;
    static bool spawnOpener(const std::vector<std::string>& arguments);

    std::weak_ptr<ApplicationDelegate> delegate_;
    Opener opener_;
    PushRegistrar registrar_;
    int badgeNumber_ = 0;
    bool registered_ = false;
};

} // namespace ui
