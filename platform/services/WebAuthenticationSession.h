#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/URL.h"

namespace ui {
class Window;
}

namespace services {

class WebAuthenticationSession;

// Why a web sign-in ended without a callback.
struct WebAuthenticationSessionError {
    static constexpr const char* errorDomain = "WebAuthenticationSessionErrorDomain";
    enum Code : int {
        // The user cancelled: the wait sheet's cancel button, or cancel() from code.
        canceledLogin = 1,
        // The system browser did not take the sign-in page.
        browserUnavailable = 2,
        // The presentation provider named a window that is not shown.
        presentationAnchorInvalid = 3,
    };

    std::string domain = errorDomain;
    int code = 0;

    static WebAuthenticationSessionError make(Code code);
    // In the user's language, like the system's other words.
    std::string localizedDescription() const;
};

// Names the window a session shows its wait sheet over.
class WebAuthenticationPresentationContextProviding {
public:
    virtual ~WebAuthenticationPresentationContextProviding() = default;
    // nullptr: no sheet (and no window is made for one).
    virtual ui::Window* presentationAnchor(const WebAuthenticationSession& session) = 0;
};

// A web sign-in: opens a page in the system browser and waits for the browser to come back to the
// app's callback address.
//
// A desktop browser cannot hand a custom scheme back to the app, so the callback address is a
// loopback http URL with an explicit port and a path (http://127.0.0.1:38917/auth/done), on which
// the session listens while it runs; the page's provider is told to return there. The session
// completes exactly once per start, on the main queue: with the callback URL exactly as the browser
// requested it (raw query kept), or with an error of errorDomain. Only requests sent to the callback
// address itself (its host and port in Host) are taken. Destroying a running session
// stops it and reports nothing.
class WebAuthenticationSession {
public:
    using Result = std::expected<core::URL, WebAuthenticationSessionError>;
    using CompletionHandler = std::function<void(Result result)>;

    // `callbackURLScheme` is kept as the caller wrote it and must name the callback address's
    // scheme (compared without regard to case).
    WebAuthenticationSession(core::URL url, std::string callbackURLScheme, core::URL callbackAddress,
                             CompletionHandler completionHandler);
    ~WebAuthenticationSession();
    WebAuthenticationSession(const WebAuthenticationSession&) = delete;
    WebAuthenticationSession& operator=(const WebAuthenticationSession&) = delete;

    const core::URL& url() const;
    const std::string& callbackURLScheme() const;
    const core::URL& callbackAddress() const;

    // Held weakly; asked once, at start.
    void setPresentationContextProvider(std::weak_ptr<WebAuthenticationPresentationContextProviding> provider);
    // The state the caller put in the sign-in request (set before start). When set, only a callback
    // whose query carries state=<this> ends the session; any other call on the callback path, a
    // forged error included, is answered 400 and the session goes on waiting.
    const std::optional<std::string>& expectedState() const;
    void setExpectedState(std::optional<std::string> state);
    // Accepted for callers that ask for a private browsing session; the system browser keeps its
    // own cookies whatever the app asks, so here it has no effect.
    bool prefersEphemeralWebBrowserSession() const;
    void setPrefersEphemeralWebBrowserSession(bool value);

    // Starts listening on the callback address, shows the wait sheet over the provider's window
    // and hands the page to the system browser. Answers false, and leaves nothing behind, when the
    // session was started before, the page is not http or https with a host, or the callback
    // address is not a loopback http URL with a port and a path, or cannot be listened on.
    bool start();
    // Ends a running session with canceledLogin; nothing otherwise.
    void cancel();

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

} // namespace services
