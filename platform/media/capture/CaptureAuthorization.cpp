// Permission to capture: CaptureDevice's static members for it.

#include <map>
#include <mutex>

#include "platform/core/DispatchQueue.h"
#include "platform/core/UserDefaults.h"
#include "platform/media/capture/CaptureDevice.h"
#include "platform/ui/controllers/AlertAction.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/system/SystemText.h"
#include "platform/ui/views/Window.h"

namespace media {

namespace {

// The mutex guards both the pinned statuses and the installed prompt. It is not recursive, so no
// foreign code is called while it is held.
struct Permissions {
    std::mutex mutex;
    std::map<MediaType, AuthorizationStatus> overrides;
    CaptureDevice::AccessPrompt prompt;
};

Permissions& permissions() {
    static Permissions instance;
    return instance;
}

std::string storageKey(MediaType type) { return type == MediaType::Video ? "CaptureAccess.video" : "CaptureAccess.audio"; }

// Unknown text counts as no answer, so the next request asks again and replaces it.
std::optional<AuthorizationStatus> storedStatus(MediaType type) {
    const auto text = core::UserDefaults::standard().string(storageKey(type));
    if (!text) return std::nullopt;
    if (*text == "authorized") return AuthorizationStatus::Authorized;
    if (*text == "denied") return AuthorizationStatus::Denied;
    if (*text == "restricted") return AuthorizationStatus::Restricted;
    return std::nullopt;
}

// Only these two words are written here; "restricted" is understood when read but not produced by
// a request.
void store(MediaType type, bool granted) {
    core::UserDefaults::standard().setString(storageKey(type), granted ? "authorized" : "denied");
}

// Even an answer known at once goes through the main queue, so callers are answered in the same
// way on each path. An empty completion is dropped.
void answerOnMain(std::function<void(bool)> completion, bool granted) {
    if (!completion) return;
    core::DispatchQueue::main().async([completion = std::move(completion), granted] { completion(granted); });
}

} // namespace

AuthorizationStatus CaptureDevice::authorizationStatus(MediaType type) {
    {
        auto& p = permissions();
        std::lock_guard lock(p.mutex);
        // A pinned status wins over the stored one, even when it is NotDetermined; a request then
        // goes on to ask.
        if (auto it = p.overrides.find(type); it != p.overrides.end()) return it->second;
    }
    // The lock is already released here, as the stored answer does not depend on it.
    return storedStatus(type).value_or(AuthorizationStatus::NotDetermined);
}

void CaptureDevice::setAuthorizationOverride(MediaType type, std::optional<AuthorizationStatus> status) {
    auto& p = permissions();
    std::lock_guard lock(p.mutex);
    if (status) p.overrides[type] = *status;
    else p.overrides.erase(type);
}

void CaptureDevice::setAccessPrompt(AccessPrompt prompt) {
    auto& p = permissions();
    std::lock_guard lock(p.mutex);
    p.prompt = std::move(prompt);
}

void CaptureDevice::requestAccess(MediaType type, std::function<void(bool)> completion) {
    const AuthorizationStatus status = authorizationStatus(type);
    // Denied and Restricted both answer false without asking again.
    if (status != AuthorizationStatus::NotDetermined) {
        answerOnMain(std::move(completion), status == AuthorizationStatus::Authorized);
        return;
    }
    AccessPrompt prompt;
    {
        auto& p = permissions();
        std::lock_guard lock(p.mutex);
        // Copied under the lock and called later without it, so a prompt may itself call
        // authorizationStatus() or setAccessPrompt() without deadlock.
        prompt = p.prompt;
    }
    if (!prompt) {
        // With no prompt installed the setting decides, and its answer is stored like a user's:
        // false stores "denied", while true or an absent setting stores "authorized". Changing the
        // setting later does not alter a stored answer.
        const bool granted = core::UserDefaults::standard().boolValue(accessAllowedKey).value_or(true);
        store(type, granted);
        answerOnMain(std::move(completion), granted);
        return;
    }
    core::DispatchQueue::main().async([type, prompt, completion = std::move(completion)]() mutable {
        // Asked again meanwhile and answered: the stored answer stands.
        if (const auto stored = storedStatus(type)) {
            // This block already runs on the main queue, so the completion can be called directly.
            if (completion) completion(*stored == AuthorizationStatus::Authorized);
            return;
        }
        prompt(type, [type, completion = std::move(completion)](bool granted) {
            // Two requests may both be waiting on a prompt, and the first answer wins. If the
            // first is allowed and the second refused, "authorized" stays stored and both
            // completions hear true.
            if (!storedStatus(type)) store(type, granted);
            const bool answer = storedStatus(type) == AuthorizationStatus::Authorized;
            answerOnMain(completion, answer);
        });
    });
}

CaptureDevice::AccessPrompt CaptureDevice::alertPrompt() {
    return [](MediaType type, std::function<void(bool)> answer) {
        // The window is looked up when the prompt runs, not when alertPrompt() is called, so the
        // prompt can be installed before any window exists.
        auto* window = ui::Application::shared().keyWindow();
        ui::ViewController* top = window ? window->rootViewController().get() : nullptr;
        while (top && top->presentedViewController()) top = top->presentedViewController();
        // With no screen to show the alert on, the answer is no, and requestAccess() stores it as
        // a denial.
        if (!top) {
            answer(false);
            return;
        }
        const bool video = type == MediaType::Video;
        auto alert = ui::AlertController::make(
            video ? ui::systemText("此应用想访问您的相机", "This app would like to access the camera")
                  : ui::systemText("此应用想访问您的麦克风", "This app would like to access the microphone"),
            std::nullopt, ui::AlertControllerStyle::Alert);
        // Each action keeps its own copy of the callback, since either button may be the one
        // pressed.
        alert->addAction(ui::AlertAction::make(ui::systemText("不允许", "Don’t Allow"), ui::AlertActionStyle::Cancel,
                                               [answer](ui::AlertAction&) { answer(false); }));
        alert->addAction(ui::AlertAction::make(ui::systemText("好", "OK"), ui::AlertActionStyle::Default,
                                               [answer](ui::AlertAction&) { answer(true); }));
        top->present(alert, true);
    };
}

} // namespace media
