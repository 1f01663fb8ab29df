#include "platform/core/URLSessionEngine.h"

#include "platform/core/URLSessionDataTask.h"

#include "platform/core/CurlLibrary.h"
#include "platform/core/FirstFrame.h"
#include "platform/core/HTTPRedirect.h"
#include "platform/core/Log.h"
#include "platform/core/OnDemandLibraries.h"

#include <curl/curl.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <variant>
#include <vector>

namespace core {
namespace {

using SteadyTime = std::chrono::steady_clock::time_point;

void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// curl is set up on a transfer thread, and its set-up sets up the TLS library under it, which tears
// itself down when the process exits: exit must not run while a set-up is under way, nor a set-up
// start once exit has begun. Exit waits for one under way, and none starts after.
struct CurlSetUp {
    std::mutex mutex;
    bool exiting = false;
};

CurlSetUp& curlSetUp() {
    static auto* setUp = new CurlSetUp; // used until the very end of exit
    return *setUp;
}

void holdOffCurlSetUp() {
    CurlSetUp& setUp = curlSetUp();
    std::lock_guard lock(setUp.mutex);
    setUp.exiting = true;
}

// The descriptors of this process now.
std::vector<int> openDescriptors() {
    std::vector<int> descriptors;
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder) return descriptors;
    const int own = ::dirfd(folder);
    while (const dirent* entry = ::readdir(folder)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == '\0' && fd != own) descriptors.push_back(static_cast<int>(fd));
    }
    ::closedir(folder);
    std::sort(descriptors.begin(), descriptors.end());
    return descriptors;
}

// curl's multi handle opens a pair of sockets to wake itself, without close-on-exec, and says
// nothing of them: those it opened are found by what is open before and after, and marked so that
// no program this one starts holds them.
CURLM* makeMultiHandle() {
    const std::vector<int> before = openDescriptors();
    CURLM* multi = curl_multi_init();
    for (const int fd : openDescriptors()) {
        if (std::binary_search(before.begin(), before.end(), fd)) continue;
        if (const int flags = ::fcntl(fd, F_GETFD); flags >= 0 && !(flags & FD_CLOEXEC))
            ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
    return multi;
}

// Every connection curl opens, opened close-on-exec from the start.
curl_socket_t openSocket(void*, curlsocktype, curl_sockaddr* address) {
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

// A field or method holding one of these could end its line and smuggle in another header.
bool holdsLineBreak(std::string_view text) { return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
        text.remove_suffix(1);
    }
    return text;
}

// One running task and everything curl reads from or writes into while it runs. A redirect that
// is followed becomes a new transfer of the same task, with the request it leads to.
struct Transfer {
    std::shared_ptr<URLSessionDataTask> task;
    URLRequest request;
    int redirects = 0;
    SteadyTime deadline;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::string url;
    std::string body;
    int statusCode = 0;
    HTTPHeaders headers;
    bool tooLarge = false;
    std::chrono::duration<double> idleLimit{60.0};
    SteadyTime lastActivity = std::chrono::steady_clock::now();
    curl_off_t lastUp = 0;
    curl_off_t lastDown = 0;
    char errorText[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headerList) curl_slist_free_all(headerList);
    }

    void touch() { lastActivity = std::chrono::steady_clock::now(); }
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const size_t length = size * count;
    transfer.touch();
    if (transfer.body.size() + length > transfer.task->maxResponseBytes()) {
        transfer.tooLarge = true;
        return 0; // aborts the transfer with a write error
    }
    transfer.body.append(data, length);
    return length;
}

size_t onHeaderLine(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const size_t length = size * count;
    transfer.touch();
    std::string_view line(data, length);
    if (line.starts_with("HTTP/")) {
        // A new status line: the answer before it was an interim or redirect response.
        transfer.headers = HTTPHeaders();
        const auto space = line.find(' ');
        transfer.statusCode = space == std::string_view::npos ? 0 : std::atoi(std::string(line.substr(space + 1, 3)).c_str());
        return length;
    }
    const auto colon = line.find(':');
    if (colon != std::string_view::npos) transfer.headers.add(trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1)));
    return length;
}

int onProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
    auto& transfer = *static_cast<Transfer*>(user);
    if (downloaded != transfer.lastDown || uploaded != transfer.lastUp) {
        transfer.lastDown = downloaded;
        transfer.lastUp = uploaded;
        transfer.touch();
    }
    return 0;
}

std::string formatSeconds(double seconds) {
    std::string text = std::to_string(seconds);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
}

bool requestWasSent(CURL* easy) {
    long requestSize = 0;
    curl_easy_getinfo(easy, CURLINFO_REQUEST_SIZE, &requestSize);
    return requestSize > 0;
}

URLError transferErrorFor(CURLcode code, const Transfer& transfer) {
    using Code = URLError::Code;
    const bool sent = requestWasSent(transfer.easy);
    std::string detail = transfer.errorText[0] ? transfer.errorText : curl_easy_strerror(code);
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return URLError::make(Code::cannotFindHost, true, detail);
    case CURLE_COULDNT_CONNECT: {
        long osError = 0;
        curl_easy_getinfo(transfer.easy, CURLINFO_OS_ERRNO, &osError);
        const bool offline = osError == ENETUNREACH || osError == ENETDOWN;
        return URLError::make(offline ? Code::notConnectedToInternet : Code::cannotConnectToHost, true, detail);
    }
    case CURLE_OPERATION_TIMEDOUT:
        return URLError::make(Code::timedOut, !sent, detail);
    case CURLE_SSL_CONNECT_ERROR:
        return URLError::make(Code::secureConnectionFailed, true, detail);
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return URLError::make(Code::serverCertificateUntrusted, true, detail);
    case CURLE_URL_MALFORMAT:
        return URLError::make(Code::badURL, true, detail);
    case CURLE_UNSUPPORTED_PROTOCOL:
        // Either a redirect to a scheme we do not speak, or an answer that is not HTTP at all.
        if (transfer.statusCode >= 300 && transfer.statusCode < 400) return URLError::make(Code::unsupportedURL, false, detail);
        return URLError::make(sent ? Code::badServerResponse : Code::unsupportedURL, !sent, detail);
    case CURLE_WRITE_ERROR:
        if (transfer.tooLarge) return URLError::make(Code::dataLengthExceedsMaximum, false);
        return URLError::make(Code::unknown, false, detail);
    case CURLE_TOO_MANY_REDIRECTS:
        return URLError::make(Code::httpTooManyRedirects, false, detail);
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
        return URLError::make(Code::badServerResponse, false, detail);
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return URLError::make(Code::networkConnectionLost, !sent, detail);
    default:
        return URLError::make(Code::unknown, !sent, detail);
    }
}

} // namespace

struct URLSessionEngine::Impl {
    struct Start {
        std::shared_ptr<URLSessionDataTask> task;
    };
    struct Cancel {
        std::uint64_t id;
    };
    using Command = std::variant<Start, Cancel>;

    int maxRedirects;
    std::thread thread;

    std::mutex mutex;
    // Set by the transfer thread once curl is open (never, when it cannot be opened).
    CURLM* multi = nullptr;
    std::deque<Command> commands;
    std::condition_variable commandsPosted;
    bool stopping = false;

    // Transfer thread only.
    std::map<std::uint64_t, std::unique_ptr<Transfer>> running;

    // curl is opened and set up on the transfer thread, which the session's first task starts:
    // whoever makes a session never waits for the library to load, and a session made at start-up
    // (the picture fetcher's) loads none of it until a request goes out.
    explicit Impl(int redirects) : maxRedirects(redirects) {
        static std::once_flag registered;
        std::call_once(registered, [] { std::atexit(holdOffCurlSetUp); });
    }

    ~Impl() {
        CURLM* wake = nullptr;
        {
            std::lock_guard lock(mutex);
            stopping = true;
            wake = multi;
        }
        commandsPosted.notify_all();
        if (wake) curl_multi_wakeup(wake);
        if (thread.joinable()) thread.join();
        if (multi) curl_multi_cleanup(multi);
    }

    void post(Command command) {
        bool refused = false;
        CURLM* wake = nullptr;
        {
            std::lock_guard lock(mutex);
            if (stopping) {
                refused = true;
            } else {
                commands.push_back(std::move(command));
                wake = multi;
                if (!thread.joinable()) thread = std::thread([this] { run(); });
            }
        }
        if (refused) {
            if (auto* start = std::get_if<Start>(&command)) {
                start->task->finish(std::nullopt, std::nullopt,
                                    URLError::make(URLError::Code::cancelled, true, "the session was invalidated"));
            }
            return;
        }
        commandsPosted.notify_all();
        if (wake) curl_multi_wakeup(wake);
    }

    void run() {
        CURLM* made = nullptr;
        std::string unavailable;
        // A request the launch makes leaves the library to load once the first frame is shown.
        FirstFrame::waitUntilShown(std::chrono::milliseconds(250));
        {
            CurlSetUp& setUp = curlSetUp();
            std::lock_guard lock(setUp.mutex);
            if (setUp.exiting) return;
            if (const auto& opened = curlLibrary().open(); !opened) {
                unavailable = "the network library cannot be opened: " + opened.error();
            } else {
                initialiseCurlOnce();
                made = makeMultiHandle();
                if (!made) unavailable = "the network library cannot be set up";
            }
        }
        if (!made) return refuseAll(unavailable);
        {
            std::lock_guard lock(mutex);
            multi = made;
        }
        loop();
    }

    // Without curl, every task fails at once with `why`, until the session ends.
    void refuseAll(const std::string& why) {
        std::unique_lock lock(mutex);
        for (;;) {
            commandsPosted.wait(lock, [this] { return stopping || !commands.empty(); });
            std::deque<Command> batch;
            batch.swap(commands);
            const bool stop = stopping;
            lock.unlock();
            for (auto& command : batch)
                if (auto* start = std::get_if<Start>(&command))
                    start->task->finish(std::nullopt, std::nullopt, URLError::make(URLError::Code::unknown, true, why));
            if (stop) return;
            lock.lock();
        }
    }

    void loop() {
        for (;;) {
            std::deque<Command> batch;
            bool stop;
            {
                std::lock_guard lock(mutex);
                batch.swap(commands);
                stop = stopping;
            }
            for (auto& command : batch) {
                if (auto* start = std::get_if<Start>(&command)) {
                    begin(std::move(start->task));
                } else {
                    end(std::get<Cancel>(command).id, URLError::make(URLError::Code::cancelled, false));
                }
            }
            if (stop) {
                while (!running.empty()) end(running.begin()->first, URLError::make(URLError::Code::cancelled, false));
                return;
            }
            int active = 0;
            curl_multi_perform(multi, &active);
            collectFinished();
            expireIdle();
            long wait = 1000;
            if (!running.empty()) {
                curl_multi_timeout(multi, &wait);
                if (wait < 0 || wait > 50) wait = 50; // idle time-outs are checked at this cadence
            }
            curl_multi_poll(multi, nullptr, 0, static_cast<int>(wait), nullptr);
        }
    }

    void begin(std::shared_ptr<URLSessionDataTask> task) {
        if (task->state() == URLSessionDataTask::State::completed) return; // cancelled while being started
        const URLRequest& request = task->originalRequest();
        const double limit = request.resourceTimeoutInterval > 0 ? request.resourceTimeoutInterval : 120.0;
        const SteadyTime deadline = std::chrono::steady_clock::now() +
                                    std::chrono::duration_cast<SteadyTime::duration>(std::chrono::duration<double>(limit));
        begin(std::move(task), request, 0, deadline);
    }

    // Starts one exchange of a task: its first request, or where a redirect leads.
    void begin(std::shared_ptr<URLSessionDataTask> task, const URLRequest& request, int redirects, SteadyTime deadline) {
        const auto fail = [&](URLError::Code code, std::string detail) {
            task->finish(std::nullopt, std::nullopt, URLError::make(code, redirects == 0, std::move(detail)));
        };
        const auto& scheme = request.url.scheme();
        if (scheme != "http" && scheme != "https") return fail(URLError::Code::unsupportedURL, "only http and https are spoken");
        if (request.url.host().empty()) return fail(URLError::Code::badURL, "the URL names no host");
        if (request.httpMethod.empty() || holdsLineBreak(request.httpMethod) ||
            request.httpMethod.find(' ') != std::string::npos) {
            return fail(URLError::Code::badURL, "invalid HTTP method");
        }

        auto transfer = std::make_unique<Transfer>();
        transfer->task = task;
        transfer->request = request;
        transfer->redirects = redirects;
        transfer->deadline = deadline;
        transfer->idleLimit = std::chrono::duration<double>(request.timeoutInterval > 0 ? request.timeoutInterval : 60.0);
        // The fragment is never sent.
        transfer->url = request.url.absoluteString();
        if (const auto hash = transfer->url.find('#'); hash != std::string::npos) transfer->url.erase(hash);

        for (const auto& [name, value] : request.headers.fields()) {
            if (name.empty() || holdsLineBreak(name) || holdsLineBreak(value) || name.find(':') != std::string::npos) {
                return fail(URLError::Code::badURL, "invalid header field");
            }
            const std::string line = value.empty() ? name + ";" : name + ": " + value;
            transfer->headerList = curl_slist_append(transfer->headerList, line.c_str());
        }
        // curl would otherwise add a form Content-Type to bodies and wait for 100-continue on large ones.
        if (!request.headers.contains("Content-Type")) transfer->headerList = curl_slist_append(transfer->headerList, "Content-Type:");
        transfer->headerList = curl_slist_append(transfer->headerList, "Expect:");

        CURL* easy = curl_easy_init();
        transfer->easy = easy;
        Transfer* raw = transfer.get();
        curl_easy_setopt(easy, CURLOPT_PRIVATE, raw);
        curl_easy_setopt(easy, CURLOPT_URL, raw->url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // Redirects are judged here, one by one, under the request's policy.
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, openSocket);
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(transfer->idleLimit.count() * 1000));
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, raw->errorText);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, raw);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeaderLine);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, raw);
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, raw);
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, raw->headerList);

        // curl reads the body from where it lies while the transfer runs: the transfer's own copy.
        const auto& method = raw->request.httpMethod;
        const auto& body = raw->request.httpBody;
        if (method == "GET" && body.empty()) {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        } else if (method == "HEAD") {
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        } else {
            if (method == "POST" || !body.empty()) {
                curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
                curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
            }
            if (method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
        }
        // curl silently resends a request whose reused connection died before any answer. That
        // is harmless for idempotent methods but could send a payment or a message twice, so a
        // non-idempotent request always gets a connection of its own.
        const bool idempotent = method == "GET" || method == "HEAD" || method == "OPTIONS" ||
                                method == "PUT" || method == "DELETE";
        if (!idempotent) {
            curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
            curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
        }

        transfer->touch();
        curl_multi_add_handle(multi, easy);
        running.emplace(task->taskIdentifier(), std::move(transfer));
    }

    // Ends a running transfer early with `error`.
    void end(std::uint64_t id, URLError error) {
        auto it = running.find(id);
        if (it == running.end()) return;
        auto transfer = std::move(it->second);
        running.erase(it);
        curl_multi_remove_handle(multi, transfer->easy);
        transfer->task->finish(std::nullopt, std::nullopt, std::move(error));
    }

    void collectFinished() {
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            Transfer* raw = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &raw);
            const CURLcode result = message->data.result;
            auto it = std::find_if(running.begin(), running.end(), [&](const auto& entry) { return entry.second.get() == raw; });
            if (it == running.end()) continue;
            auto transfer = std::move(it->second);
            running.erase(it);
            curl_multi_remove_handle(multi, transfer->easy);
            if (result != CURLE_OK) {
                URLError error = transferErrorFor(result, *transfer);
                // The user reads a plain sentence; the transport's own words go to the log (the
                // host only: a query may carry a key).
                core::log("[URLSession] " + transfer->request.url.host() + ": " + error.technicalDescription());
                transfer->task->finish(std::nullopt, std::nullopt, std::move(error));
                continue;
            }
            long status = 0;
            curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
            if (HTTPRedirect::isRedirect(static_cast<int>(status)) && follow(*transfer)) continue;
            HTTPURLResponse response;
            response.url = transfer->request.url;
            response.statusCode = static_cast<int>(status);
            response.headers = std::move(transfer->headers);
            transfer->task->finish(std::move(transfer->body), std::move(response), std::nullopt);
        }
    }

    // A finished exchange answered with a redirect: starts the exchange it leads to and returns
    // true, or returns false when the redirect is the answer.
    bool follow(Transfer& transfer) {
        char* location = nullptr;
        curl_easy_getinfo(transfer.easy, CURLINFO_REDIRECT_URL, &location);
        if (!location) return false;
        const int status = transfer.statusCode;
        std::optional<URLRequest> next = HTTPRedirect::follow(transfer.request, status, location);
        if (!next) {
            if (transfer.request.redirectPolicy != RedirectPolicy::none) {
                const std::optional<URL> target = URL::parse(location);
                systemLog("[URLSession] not following a redirect from " + HTTPRedirect::origin(transfer.request.url) + " to " +
                          (target ? HTTPRedirect::origin(*target) : std::string("an unusable address")));
            }
            return false;
        }
        if (transfer.redirects >= maxRedirects) {
            transfer.task->finish(std::nullopt, std::nullopt,
                                  URLError::make(URLError::Code::httpTooManyRedirects, false,
                                                 "more than " + std::to_string(maxRedirects) + " redirects"));
            return true;
        }
        begin(transfer.task, *next, transfer.redirects + 1, transfer.deadline);
        return true;
    }

    void expireIdle() {
        const auto now = std::chrono::steady_clock::now();
        std::vector<std::pair<std::uint64_t, std::string>> expired;
        for (const auto& [id, transfer] : running) {
            if (now > transfer->deadline) {
                expired.emplace_back(id, "no complete answer within " +
                                             formatSeconds(transfer->request.resourceTimeoutInterval) + " s");
            } else if (now - transfer->lastActivity > transfer->idleLimit) {
                expired.emplace_back(id, "no data within the time-out");
            }
        }
        for (auto& [id, why] : expired) {
            const bool sent = requestWasSent(running.at(id)->easy);
            end(id, URLError::make(URLError::Code::timedOut, !sent, std::move(why)));
        }
    }
};

URLSessionEngine::URLSessionEngine(int maxRedirects) : impl_(std::make_unique<Impl>(maxRedirects)) {}

URLSessionEngine::~URLSessionEngine() = default;

void URLSessionEngine::start(std::shared_ptr<URLSessionDataTask> task) { impl_->post(Impl::Start{std::move(task)}); }

void URLSessionEngine::cancel(std::uint64_t taskIdentifier) { impl_->post(Impl::Cancel{taskIdentifier}); }

} // namespace core
