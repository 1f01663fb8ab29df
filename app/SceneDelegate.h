#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/Geometry.h"

namespace ui {
class Window;
}

// Gives every window scene that connects a window of its own with a fresh splash screen. The
// bundle declares no scene configuration, so the program shows the launch window; a host that
// opens further windows connects them through here.
class SceneDelegate {
public:
    enum class SceneKind { window, other };

    SceneDelegate();
    ~SceneDelegate();

    // Empty until a window scene connects; then that scene's window, kept as long as this delegate.
    std::shared_ptr<ui::Window> window;

    // A window scene gets a window filling `bounds`, made key and visible with a new splash
    // screen as its root; any other scene gets nothing.
    void sceneWillConnect(SceneKind kind, const core::Rect& bounds);

private:
    // Takes the window back to sign-in when the back end refuses to renew the session.
    std::uint64_t sessionEndObservation_ = 0;
};
