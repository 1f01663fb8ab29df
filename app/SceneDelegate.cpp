#include "SceneDelegate.h"

#include "Views/Splash/SplashViewController.h"
#include "platform/ui/views/Window.h"

SceneDelegate::SceneDelegate() = default;

SceneDelegate::~SceneDelegate() = default;

void SceneDelegate::sceneWillConnect(SceneKind kind, const core::Rect& bounds)
{
    if (kind != SceneKind::window)
        return;
    window = std::make_shared<ui::Window>(bounds);
    window->setRootViewController(std::make_shared<SplashViewController>(window));
    window->makeKeyAndVisible();
}
