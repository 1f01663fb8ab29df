/*
 * Runs a browser sign-in: listens on a loopback address, opens the page in the system browser and
 * hands the address the browser returns to, or an error, to the completion handler. The state sits
 * in a shared Impl that the listener, the wait sheet and the browser callback refer to weakly, so
 * a late callback finds nothing once it is gone. The phase moves from ready to running to ended
 * and not back, and outcomes pass through end(), which acts only while running. start() must
 * therefore be listening and marked as running before it shows the sheet or opens the browser.
 */
#include "platform/services/WebAuthenticationSession.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/services/LoopbackCallbackListener.h"
#include "platform/services/WebAuthenticationWaitSheet.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/system/SystemText.h"
#include "platform/ui/views/Window.h"

namespace services {

namespace {

bool isWebPage(const core::URL& url) { return (url.scheme() == "http" || url.scheme() == "https") && !url.host().empty(); }

bool isLoopbackCallback(const core::URL& address, const std::string& scheme) {
    return address.scheme() == "http" && core::Text::lowercased(scheme) == "http" && address.isLoopback() && address.user().empty() &&
           address.port() && *address.port() > 0 && *address.port() <= 65535 && address.path().starts_with('/');
}

// The address part of the callback as the caller wrote it, to put the browser's request target after.
std::string origin(const core::URL& address) {
    const std::string& host = address.host();
    const std::string hostPart = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    return address.scheme() + "://" + hostPart + ":" + std::to_string(*address.port());
}

std::string callbackPage() {
    const std::string title = ui::systemText("登录", "Sign-in");
    const std::string message = ui::systemText("已返回应用，可以关闭此页面。", "Done. You can close this page and return to the app.");
    // The texts go into the markup unescaped, so they must stay free of HTML characters. The
    // charset is declared because the Chinese wording is not ASCII.
    return "<!doctype html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width\">"
           "<title>" + title + "</title></head>"
           "<body style=\"font-family:sans-serif;text-align:center;margin-top:20vh\"><p>" + message + "</p></body></html>\n";
}

} // namespace

WebAuthenticationSessionError WebAuthenticationSessionError::make(Code code) {
    WebAuthenticationSessionError error;
    error.code = code;
    return error;
}

std::string WebAuthenticationSessionError::localizedDescription() const {
    // `code` is a plain int that starts at 0, so values outside the enum can occur; they get the
    // general wording.
    switch (code) {
    case canceledLogin: return ui::systemText("用户已取消登录。", "The user cancelled the sign-in.");
    case browserUnavailable: return ui::systemText("无法打开浏览器。", "The browser could not be opened.");
    case presentationAnchorInvalid: return ui::systemText("无法显示登录界面。", "The sign-in could not be shown.");
    default: return ui::systemText("登录失败。", "The sign-in failed.");
    }
}

// Held by shared_ptr so that callbacks can lock it for as long as they run, even if the session
// object is destroyed meanwhile.
struct WebAuthenticationSession::Impl : std::enable_shared_from_this<WebAuthenticationSession::Impl> {
    enum class Phase { ready, running, ended };

    core::URL url;
    std::string callbackURLScheme;
    core::URL callbackAddress;
    CompletionHandler completionHandler;
    std::weak_ptr<WebAuthenticationPresentationContextProviding> provider;
    bool prefersEphemeralWebBrowserSession = false;
    std::optional<std::string> expectedState;

    Phase phase = Phase::ready;
    std::unique_ptr<LoopbackCallbackListener> listener;
    std::weak_ptr<WebAuthenticationWaitSheet> sheet;

    Impl(core::URL u, std::string scheme, core::URL address, CompletionHandler handler)
        : url(std::move(u)), callbackURLScheme(std::move(scheme)), callbackAddress(std::move(address)),
          completionHandler(std::move(handler)) {}

    bool listen() {
        LoopbackCallbackListener::Options options;
        options.host = callbackAddress.host();
        options.port = static_cast<std::uint16_t>(*callbackAddress.port());
        options.path = callbackAddress.path();
        options.page = callbackPage();
        options.expectedState = expectedState;
        // The Impl owns the listener, and the listener keeps this callback; a strong pointer here
        // would be a cycle that keeps both alive.
        std::weak_ptr<Impl> weakSelf = weak_from_this();
        auto started = LoopbackCallbackListener::start(std::move(options), [weakSelf](std::string target) {
            // Moves the work to the main queue, where it runs after the listener's callback has
            // returned. That matters because received() leads to stop(), which destroys the
            // listener.
            core::DispatchQueue::main().async([weakSelf, target = std::move(target)] {
                if (auto self = weakSelf.lock()) self->received(target);
            });
        });
        if (!started) {
            core::systemLog("[WebAuthentication] " + started.error());
            return false;
        }
        listener = std::move(*started);
        return true;
    }

    void showSheet(ui::Window& anchor) {
        ui::ViewController* top = anchor.topmostViewController();
        // With no controller to present on, the sign-in goes on without a sheet; cancel() still
        // ends it.
        if (!top) return;
        std::weak_ptr<Impl> weakSelf = weak_from_this();
        auto waitSheet = std::make_shared<WebAuthenticationWaitSheet>([weakSelf] {
            if (auto self = weakSelf.lock()) self->end(std::unexpected(WebAuthenticationSessionError::make(WebAuthenticationSessionError::canceledLogin)));
        });
        top->present(waitSheet, true);
        sheet = waitSheet;
    }

    void openBrowser() {
        std::weak_ptr<Impl> weakSelf = weak_from_this();
        ui::Application::shared().open(url, [weakSelf](bool opened) {
            auto self = weakSelf.lock();
            // Success needs no action here: the session keeps waiting for the listener or a
            // cancel.
            if (self && !opened) {
                self->end(std::unexpected(WebAuthenticationSessionError::make(WebAuthenticationSessionError::browserUnavailable)));
            }
        });
    }

    // The browser came back. The query is the provider's answer and may hold credentials: it is
    // handed on, never logged.
    void received(const std::string& target) {
        // A request may already be queued on the main queue when the user cancels; it is dropped
        // here.
        if (phase != Phase::running) return;
        auto callback = core::URL::parse(origin(callbackAddress) + target);
        if (!callback) {
            end(std::unexpected(WebAuthenticationSessionError::make(WebAuthenticationSessionError::browserUnavailable)));
            return;
        }
        end(std::move(*callback));
    }

    void end(Result result) {
        // The first outcome wins. The phase changes before stop() runs, so a cancel or callback
        // set off by the teardown returns here and cannot report a second result.
        if (phase != Phase::running) return;
        phase = Phase::ended;
        stop();
        // The handler is queued, not called, so start() or cancel() can return before it runs. It
        // captures nothing of the Impl, so the caller may destroy the session inside it.
        core::DispatchQueue::main().async([handler = std::move(completionHandler), result = std::move(result)] {
            if (handler) handler(result);
        });
        // A moved-from std::function has no specified content; clearing it makes it surely empty.
        completionHandler = nullptr;
    }

    // Closes the listener and takes the sheet down, reporting nothing.
    void stop() {
        listener.reset();
        if (auto shown = sheet.lock()) {
            if (ui::ViewController* presenter = shown->presentingViewController()) presenter->dismiss(true);
        }
        sheet.reset();
    }
};

WebAuthenticationSession::WebAuthenticationSession(core::URL url, std::string callbackURLScheme, core::URL callbackAddress,
                                                   CompletionHandler completionHandler)
    : impl_(std::make_shared<Impl>(std::move(url), std::move(callbackURLScheme), std::move(callbackAddress),
                                   std::move(completionHandler))) {}

WebAuthenticationSession::~WebAuthenticationSession() {
    // Calls stop() and not end(), so nothing is reported. A handler that end() has already queued
    // still runs, because it was moved out of the Impl.
    if (impl_->phase == Impl::Phase::running) impl_->stop();
    // A callback may hold the Impl a little longer than the session lives; the ended phase makes
    // whatever it does then a no-op.
    impl_->phase = Impl::Phase::ended;
    impl_->completionHandler = nullptr;
}

const core::URL& WebAuthenticationSession::url() const { return impl_->url; }
const std::string& WebAuthenticationSession::callbackURLScheme() const { return impl_->callbackURLScheme; }
const core::URL& WebAuthenticationSession::callbackAddress() const { return impl_->callbackAddress; }

void WebAuthenticationSession::setPresentationContextProvider(
    std::weak_ptr<WebAuthenticationPresentationContextProviding> provider) {
    impl_->provider = std::move(provider);
}

const std::optional<std::string>& WebAuthenticationSession::expectedState() const { return impl_->expectedState; }
void WebAuthenticationSession::setExpectedState(std::optional<std::string> state) { impl_->expectedState = std::move(state); }

bool WebAuthenticationSession::prefersEphemeralWebBrowserSession() const { return impl_->prefersEphemeralWebBrowserSession; }
void WebAuthenticationSession::setPrefersEphemeralWebBrowserSession(bool value) {
    impl_->prefersEphemeralWebBrowserSession = value;
}

bool WebAuthenticationSession::start() {
    Impl& session = *impl_;
    if (session.phase != Impl::Phase::ready) return false;
    if (!isWebPage(session.url) || !isLoopbackCallback(session.callbackAddress, session.callbackURLScheme)) return false;

    ui::Window* anchor = nullptr;
    // An expired or unset provider leaves the anchor null, which means no sheet and is not an
    // error.
    if (auto provider = session.provider.lock()) anchor = provider->presentationAnchor(*this);
    if (anchor && !anchor->isVisible()) {
        // end() ignores a session that is not running, so the phase is set just to let this error
        // through. The answer is true because the handler will be called.
        session.phase = Impl::Phase::running;
        session.end(std::unexpected(WebAuthenticationSessionError::make(WebAuthenticationSessionError::presentationAnchorInvalid)));
        return true;
    }

    // The port must be open before the browser is, or a quick redirect would find nobody there. On
    // failure the phase is still ready, so start() may be tried again, for example once the port
    // is free.
    if (!session.listen()) return false;
    // Set before the next two calls, since their callbacks report through end() and would be lost
    // in the ready phase.
    session.phase = Impl::Phase::running;
    if (anchor) session.showSheet(*anchor);
    session.openBrowser();
    return true;
}

void WebAuthenticationSession::cancel() {
    // Before start() this does nothing and the session can still be started.
    impl_->end(std::unexpected(WebAuthenticationSessionError::make(WebAuthenticationSessionError::canceledLogin)));
}

} // namespace services
