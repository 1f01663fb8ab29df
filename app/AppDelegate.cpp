/*
 * Start-up runs in a fixed order: session clean-up, permission request, themed window with the
 * splash screen, then the session-end observation. A granted permission triggers registration, and
 * the resulting device token comes back through a delegate method, which turns it into hex text
 * and sends it on with the vendor identifier. A window provider has to be set before launch,
 * because it is read there and nowhere else.
 */
#include "AppDelegate.h"

#include <cstdio>

#include "Navigation/RootRouter.h"
#include "Services/CacheService.h"
#include "Services/Endpoints/DeviceEndpoints.h"
#include "Views/Settings/ThemeLanguageViewController.h"
#include "Views/Splash/SplashViewController.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/services/PushService.h"
#include "platform/ui/system/Device.h"
#include "platform/ui/views/Window.h"

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate() {
    // Zero means that launch never stored an observation, so there is nothing to remove.
    if (sessionEndObservation_) core::NotificationCenter::defaultCenter().removeObserver(sessionEndObservation_);
}

bool AppDelegate::didFinishLaunching() {
    // Done before any screen exists, so the splash screen is created after the session check.
    CacheService::shared().clearSessionIfNotRemembered();

    // Asked at every launch, so a user who allows notifications later is registered next time.
    services::PushService::shared().requestAuthorization(
        services::PushService::Alert | services::PushService::Badge | services::PushService::Sound,
        [](bool granted, const std::string&) {
            // Answered on the main queue already.
            if (granted) ui::Application::shared().registerForRemoteNotifications();
        });

    // The result is dereferenced right below, so a provider must not return null.
    window = windowProvider_ ? windowProvider_() : std::make_shared<ui::Window>(ui::Screen::main().bounds);
    // The window starts in the appearance the user chose in the settings.
    ThemeLanguageViewController::applyStoredTheme(*window);
    window->setRootViewController(std::make_shared<SplashViewController>(window));
    window->makeKeyAndVisible();
    sessionEndObservation_ = RootRouter::followSessionEnd(window);
    return true;
}

void AppDelegate::didRegisterForRemoteNotifications(ui::Application&, const std::vector<std::uint8_t>& deviceToken) {
    NetworkService::pushRegister(deviceTokenText(deviceToken), ui::Device::identifierForVendor());
}

void AppDelegate::didFailToRegisterForRemoteNotifications(ui::Application&, const std::string& error) {
    core::log("[push] APNs register failed: " + error);
}

void AppDelegate::willPresentNotification(const std::function<void(unsigned options)>& completionHandler) {
    completionHandler(alert | sound | badge);
}

std::string AppDelegate::deviceTokenText(const std::vector<std::uint8_t>& token) {
    std::string text;
    text.reserve(token.size() * 2);
    for (std::uint8_t byte : token) {
        // Two digits and the terminating null. The 02 in the format keeps leading zeros, so byte
        // 10 gives "0a" and the text is exactly twice the token's length.
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", byte);
        text += digits;
    }
    return text;
}
