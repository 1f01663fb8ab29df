/*
 * Sets up the window of a connecting scene and keeps one session-end observer for it, removed on
 * reconnection and on destruction.
 */
#include "SceneDelegate.h"

#include "Navigation/RootRouter.h"
#include "Views/Settings/ThemeLanguageViewController.h"
#include "Views/Splash/SplashViewController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/views/Window.h"

SceneDelegate::SceneDelegate() = default;

SceneDelegate::~SceneDelegate() {
    if (sessionEndObservation_) core::NotificationCenter::defaultCenter().removeObserver(sessionEndObservation_);
}

void SceneDelegate::sceneWillConnect(SceneKind kind, const core::Rect& bounds) {
    if (kind != SceneKind::window) return;
    window = std::make_shared<ui::Window>(bounds);
    ThemeLanguageViewController::applyStoredTheme(*window);
    window->setRootViewController(std::make_shared<SplashViewController>(window));
    window->makeKeyAndVisible();
    // A repeated connect has just replaced the window. Without this, the old observer's id would
    // be overwritten below and that observer could no longer be removed.
    if (sessionEndObservation_) core::NotificationCenter::defaultCenter().removeObserver(sessionEndObservation_);
    sessionEndObservation_ = RootRouter::followSessionEnd(window);
}
