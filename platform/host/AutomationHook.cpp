#include "platform/host/AutomationHook.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/drawing/AffineTransform.h"
#include "platform/ui/layers/Layer.h"
#include "platform/ui/views/Responder.h"
#include "platform/ui/views/Window.h"

namespace ui {

namespace {

using json = nlohmann::json;

// A request longer than this is no request of ours.
constexpr std::size_t maxRequestBytes = 4096;
// A connection that brings no whole request for this long after it opened or had its last answer
// is closed, however many bytes it trickles meanwhile: a silent client holds no place for long.
constexpr auto idleTimeout = std::chrono::seconds(5);
// Connections served side by side; more wait to be taken until one of them ends.
constexpr std::size_t maxClients = 8;
// How long an answer may wait for the main thread (busy with a long frame, or stopping).
constexpr auto mainThreadTimeout = std::chrono::seconds(10);

// What a view shows as text, as a user reads it; none for views that show no text of their own.
std::optional<std::string> shownText(const View& view) {
    if (const auto* label = dynamic_cast<const Label*>(&view)) {
        // A button's title is the button's text, not a label's of its own.
        if (const auto* button = dynamic_cast<const Button*>(view.superview()); button && &button->titleLabel() == label)
            return std::nullopt;
        if (const auto attributed = label->attributedText()) return attributed->string();
        return label->text();
    }
    if (const auto* button = dynamic_cast<const Button*>(&view)) {
        if (const auto attributed = button->attributedTitle(button->state())) return attributed->string();
        return button->currentTitle();
    }
    if (const auto* field = dynamic_cast<const TextField*>(&view)) {
        if (!field->text().empty()) return field->displayedText();
        if (const auto placeholder = field->attributedPlaceholder()) return placeholder->string();
        return field->placeholder();
    }
    if (const auto* textView = dynamic_cast<const TextView*>(&view)) return textView->text();
    return std::nullopt;
}

struct Match {
    const View* view = nullptr;
    Rect frame;
    Rect visible;
    bool animating = false;
};

// Every view a user can see, in drawing order (a view before its subviews, a subview after the
// ones below it), where it is drawn now (animations included), with the part that no clipping
// superview and no window edge cuts away; and whether it, or a superview, is being animated.
// `superviewToWindow` maps the superview's coordinates to the window's.
void collectShown(const View& view, const AffineTransform& superviewToWindow, const Rect& clip, bool animating,
                  std::vector<Match>& out) {
    const std::shared_ptr<const Layer> drawn = view.layer().presentation();
    if (view.isHidden() || drawn->opacity() < 0.01) return;
    const AffineTransform toWindow =
        view.superview() ? drawn->transformToSuperlayer().concatenating(superviewToWindow) : AffineTransform{};
    animating = animating || view.layer().hasAnimations();
    const Rect frame = toWindow.apply(drawn->bounds());
    const Rect visible = frame.intersection(clip);
    if (!visible.isEmpty()) out.push_back({&view, frame, visible, animating});
    const Rect inner = view.clipsToBounds() ? visible : clip;
    if (view.clipsToBounds() && inner.isEmpty()) return;
    for (const auto& subview : view.subviews()) collectShown(*subview, toWindow, inner, animating, out);
}

json rectJson(const Rect& r) { return {{"x", r.minX()}, {"y", r.minY()}, {"width", r.width()}, {"height", r.height()}}; }

json errorJson(std::string message) { return {{"error", std::move(message)}}; }

json search(const std::vector<Match>& shown, const std::function<bool(const View&, const std::optional<std::string>&)>& wanted) {
    const Match* top = nullptr;
    int count = 0;
    for (const Match& match : shown) {
        if (!wanted(*match.view, shownText(*match.view))) continue;
        ++count;
        top = &match;
    }
    json reply{{"count", count}};
    if (top) {
        reply["frame"] = rectJson(top->frame);
        reply["visible"] = rectJson(top->visible);
        if (const auto text = shownText(*top->view)) reply["text"] = *text;
        if (!top->view->accessibilityIdentifier().empty()) reply["id"] = top->view->accessibilityIdentifier();
        reply["animating"] = top->animating;
        // Keys typed now reach it (a text field being edited).
        const auto* responder = dynamic_cast<const Responder*>(top->view);
        reply["focused"] = responder && responder->isFirstResponder();
    }
    return reply;
}

json answerJson(Window& window, std::string_view request) {
    const json query = json::parse(request, nullptr, false);
    if (query.is_discarded() || !query.is_object() || query.size() != 1)
        return errorJson("a request is one JSON object with one key: id, text, contains or texts");
    std::vector<Match> shown;
    collectShown(window, AffineTransform{}, window.bounds(), false, shown);

    const std::string key = query.begin().key();
    const json& value = query.begin().value();
    if (key == "texts") {
        json texts = json::array();
        for (const Match& match : shown)
            if (auto text = shownText(*match.view); text && !text->empty()) texts.push_back(std::move(*text));
        return {{"texts", std::move(texts)}};
    }
    if (!value.is_string() || value.get_ref<const std::string&>().empty())
        return errorJson("\"" + key + "\" wants a text that is not empty");
    const std::string& wanted = value.get_ref<const std::string&>();
    if (key == "id")
        return search(shown, [&](const View& view, const auto&) { return view.accessibilityIdentifier() == wanted; });
    if (key == "text") return search(shown, [&](const View&, const auto& text) { return text && *text == wanted; });
    if (key == "contains")
        return search(shown, [&](const View&, const auto& text) { return text && text->find(wanted) != std::string::npos; });
    return errorJson("unknown request \"" + key + "\": ask for id, text, contains or texts");
}

std::string errnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

} // namespace

// ---- The listener's thread ----------------------------------------------------------------------

struct AutomationHook::Impl {
    // What the listener's thread and the main thread share while an answer is worked out.
    struct Exchange {
        std::mutex mutex;
        std::condition_variable ready;
        std::uint64_t asked = 0;
        std::optional<std::string> reply;
        bool stopping = false;
    };

    std::filesystem::path path;
    std::weak_ptr<Window> window;
    int listener = -1;
    int wakeRead = -1;
    int wakeWrite = -1;
    std::shared_ptr<Exchange> exchange = std::make_shared<Exchange>();
    std::atomic<bool> stopping{false};
    std::thread thread;

    ~Impl() {
        for (int fd : {listener, wakeRead, wakeWrite})
            if (fd >= 0) ::close(fd);
    }

    struct Client {
        int fd = -1;
        std::string pending;
        std::chrono::steady_clock::time_point deadline;
    };

    // One thread serves every connection: each is read when it has bytes, and each request is
    // answered as soon as it is whole, so that a quiet connection holds up no other.
    void serve() {
        std::vector<Client> clients;
        std::vector<pollfd> fds;
        while (!stopping) {
            fds.assign({{wakeRead, POLLIN, 0}, {clients.size() < maxClients ? listener : -1, POLLIN, 0}});
            auto now = std::chrono::steady_clock::now();
            auto nearest = std::chrono::steady_clock::time_point::max();
            for (const Client& client : clients) {
                fds.push_back({client.fd, POLLIN, 0});
                nearest = std::min(nearest, client.deadline);
            }
            const int timeoutMs =
                clients.empty() ? -1
                                : static_cast<int>(std::max<long long>(
                                      0, std::chrono::ceil<std::chrono::milliseconds>(nearest - now).count()));
            if (::poll(fds.data(), fds.size(), timeoutMs) < 0 && errno != EINTR) break;
            if (stopping) break;
            now = std::chrono::steady_clock::now();
            const std::size_t waiting = clients.size();
            for (std::size_t i = 0; i < waiting; ++i) {
                Client& client = clients[i];
                const bool readable = (fds[2 + i].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
                if (readable ? !serveBytes(client) : now >= client.deadline) {
                    ::close(client.fd);
                    client.fd = -1;
                }
            }
            std::erase_if(clients, [](const Client& client) { return client.fd < 0; });
            if (fds[1].revents & POLLIN) {
                const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) clients.push_back({fd, {}, std::chrono::steady_clock::now() + idleTimeout});
            }
        }
        for (const Client& client : clients) ::close(client.fd);
    }

    // Reads what `client` sent and answers every whole request in it; false when the connection
    // is to be closed.
    bool serveBytes(Client& client) {
        char buffer[1024];
        const ssize_t got = ::recv(client.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) return true;
        if (got <= 0) return false;
        client.pending.append(buffer, static_cast<std::size_t>(got));
        for (std::size_t end; (end = client.pending.find('\n')) != std::string::npos;) {
            std::string line = client.pending.substr(0, end);
            client.pending.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!reply(client.fd, answerOnMainThread(std::move(line)))) return false;
            client.deadline = std::chrono::steady_clock::now() + idleTimeout;
        }
        if (client.pending.size() > maxRequestBytes) {
            reply(client.fd, errorJson("a request is at most " + std::to_string(maxRequestBytes) + " bytes").dump());
            return false;
        }
        return !stopping;
    }

    static bool reply(int client, std::string answer) {
        answer += '\n';
        std::size_t sent = 0;
        while (sent < answer.size()) {
            const ssize_t wrote = ::send(client, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) return false;
            sent += static_cast<std::size_t>(wrote);
        }
        return true;
    }

    // UI objects are read on the main thread only: the request goes there, and its answer comes
    // back, unless the main thread is too busy or the hook is going away.
    std::string answerOnMainThread(std::string request) {
        std::uint64_t ticket;
        {
            std::lock_guard lock(exchange->mutex);
            ticket = ++exchange->asked;
            exchange->reply.reset();
        }
        core::DispatchQueue::main().async([shared = exchange, weakWindow = window, ticket, request = std::move(request)] {
            std::string answer;
            if (auto shownWindow = weakWindow.lock()) answer = AutomationHook::answer(*shownWindow, request);
            else answer = errorJson("the window is gone").dump();
            std::lock_guard lock(shared->mutex);
            if (shared->asked != ticket) return;
            shared->reply = std::move(answer);
            shared->ready.notify_all();
        });
        std::unique_lock lock(exchange->mutex);
        exchange->ready.wait_for(lock, mainThreadTimeout, [this] { return exchange->reply || exchange->stopping; });
        if (exchange->reply) return *exchange->reply;
        return errorJson("the window did not answer in time").dump();
    }
};

AutomationHook::AutomationHook(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
    impl_->thread = std::thread([impl = impl_.get()] { impl->serve(); });
}

AutomationHook::~AutomationHook() {
    impl_->stopping = true;
    {
        std::lock_guard lock(impl_->exchange->mutex);
        impl_->exchange->stopping = true;
    }
    impl_->exchange->ready.notify_all();
    const char wake = 1;
    [[maybe_unused]] const ssize_t wrote = ::write(impl_->wakeWrite, &wake, 1);
    impl_->thread.join();
    std::error_code ignored;
    std::filesystem::remove(impl_->path, ignored);
}

std::expected<std::unique_ptr<AutomationHook>, std::string> AutomationHook::listen(const std::filesystem::path& path,
                                                                                  std::shared_ptr<Window> window) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = path.string();
    if (name.empty() || name.size() >= sizeof address.sun_path)
        return std::unexpected("the socket path must be 1 to " + std::to_string(sizeof address.sun_path - 1) + " bytes");
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);

    // A socket left by a run that ended without cleaning up is replaced; nothing else is.
    struct stat existing{};
    if (::lstat(name.c_str(), &existing) == 0) {
        if (!S_ISSOCK(existing.st_mode)) return std::unexpected(name + " exists and is no socket");
        if (::unlink(name.c_str()) != 0) return std::unexpected(errnoText("cannot replace " + name));
    }

    auto impl = std::make_unique<Impl>();
    impl->window = window;
    impl->listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (impl->listener < 0) return std::unexpected(errnoText("cannot make a socket"));
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC) != 0) return std::unexpected(errnoText("cannot make a pipe"));
    impl->wakeRead = wake[0];
    impl->wakeWrite = wake[1];
    if (::bind(impl->listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return std::unexpected(errnoText("cannot listen at " + name));
    impl->path = path;
    // No one connects before listen(), so the socket is the user's alone before anyone can.
    if (::chmod(name.c_str(), S_IRUSR | S_IWUSR) != 0 || ::listen(impl->listener, 4) != 0) {
        const std::string failure = errnoText("cannot listen at " + name);
        std::filesystem::remove(path);
        return std::unexpected(failure);
    }
    return std::unique_ptr<AutomationHook>(new AutomationHook(std::move(impl)));
}

std::unique_ptr<AutomationHook> AutomationHook::fromEnvironment(std::shared_ptr<Window> window) {
    const char* path = std::getenv(socketVariable);
    if (!path || !*path) return nullptr;
    auto hook = listen(path, std::move(window));
    if (!hook) {
        core::systemLog(std::string("[automation] off: ") + hook.error());
        return nullptr;
    }
    core::systemLog(std::string("[automation] answering at ") + path);
    return std::move(*hook);
}

std::string AutomationHook::answer(Window& window, std::string_view request) {
    // A text that is not UTF-8 is answered with replacement characters rather than not at all.
    return answerJson(window, request).dump(-1, ' ', false, json::error_handler_t::replace);
}

} // namespace ui
