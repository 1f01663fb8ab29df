/*
 * Hands links to the desktop, lists the app's windows and carries out push registration. A link
 * passes canOpenURL, becomes an argument vector, and then goes either to the replaceable opener_
 * on the calling thread or to spawnOpener on a global queue. Each way out of open, refusals
 * included, reports through one closure that posts to the main queue, so a completion does not run
 * inside the call itself. Registration likewise ends at the delegate, which is held weakly and may
 * be gone by then.
 */
#include "platform/ui/system/Application.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "platform/core/DispatchQueue.h"
#include "platform/core/FileLocations.h"
#include "platform/core/Log.h"
#include "platform/core/URL.h"
#include "platform/ui/views/Window.h"

extern char** environ;

namespace ui {

namespace {

// The unsigned char parameter matters: std::tolower is undefined for negative values, which a
// plain char may hold for non-ASCII bytes.
std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool isSettingsURL(const core::URL& url) {
    return url.absoluteString() == Application::openSettingsURLString;
}

bool isHandedOut(const core::URL& url) {
    const std::string scheme = lowercase(url.scheme());
    // Web links need a host, so "https:" with nothing after it is refused, while mailto and tel
    // have none to check.
    if (scheme == "http" || scheme == "https") return !url.host().empty();
    return scheme == "mailto" || scheme == "tel";
}

} // namespace

void ApplicationDelegate::didRegisterForRemoteNotifications(Application&, const std::vector<std::uint8_t>&) {}
void ApplicationDelegate::didFailToRegisterForRemoteNotifications(Application&, const std::string&) {}

Application& Application::shared() {
    static Application application;
    return application;
}

std::vector<Window*> Application::windows() const { return Window::allWindows(); }

Window* Application::keyWindow() const { return Window::keyWindow(); }

bool Application::canOpenURL(const core::URL& url) const { return isSettingsURL(url) || isHandedOut(url); }

void Application::open(const core::URL& url, OpenCompletion completion) {
    auto finish = [completion = std::move(completion)](bool success) {
        if (completion) core::DispatchQueue::main().async([completion, success] { completion(success); });
    };
    if (!canOpenURL(url)) {
        // Only the scheme is logged, so the rest of the link stays out of the log.
        core::log("[ui] Refused to open a link with the scheme \"" + url.scheme() + "\"");
        finish(false);
        return;
    }
    // The settings page of this app on this system is the folder holding its data and settings.
    const std::string target = isSettingsURL(url) ? core::FileLocations::appDataDirectory().string() : url.absoluteString();
    std::vector<std::string> arguments{"xdg-open", target};
    if (opener_) {
        finish(opener_(arguments));
        return;
    }
    // spawnOpener blocks until the opener exits, so it must stay off the calling thread.
    core::DispatchQueue::global().async([arguments = std::move(arguments), finish = std::move(finish)] {
        finish(spawnOpener(arguments));
    });
}

bool Application::spawnOpener(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    // These pointers borrow from `arguments`, which outlives the spawn call. The cast only meets
    // the char* signature; posix_spawnp does not change the strings.
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // The opener, and the browser it may leave running, get standard input, output and error only:
    // a descriptor of ours that slipped through (a listening socket among them) would otherwise
    // live on in the browser.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        core::log("[ui] Could not start " + arguments[0]);
        return false;
    }
    int status = 0;
    // Waiting gives the result and also reaps the child, which would otherwise stay a zombie. A
    // signal can interrupt the wait (EINTR), and then it starts again.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    // An opener killed by a signal counts as failure, as does a non-zero exit code.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Application::registerForRemoteNotifications() {
    if (!registrar_) {
        // Posted and not called directly, so the delegate hears the failure after this method has
        // returned, as it would a late answer.
        core::DispatchQueue::main().async([this] {
            if (auto d = delegate()) d->didFailToRegisterForRemoteNotifications(*this, "no push service is available");
        });
        return;
    }
    // The registrar answers later on the main queue, so the delegate hears it in that turn.
    registrar_([this](std::vector<std::uint8_t> token, std::string error) {
        auto d = delegate();
        // An empty error string means success, and registered_ is then set even when no delegate
        // is left to tell.
        if (error.empty()) {
            registered_ = true;
            if (d) d->didRegisterForRemoteNotifications(*this, token);
        } else if (d) {
            d->didFailToRegisterForRemoteNotifications(*this, error);
        }
    });
}

} // namespace ui
