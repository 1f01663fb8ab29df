/*
 * Plays the two outside parties of an OpenID sign-in against the app under test. The constructor
 * puts the provider's verification reply on the mock back end; request() reads back the last URL
 * handed to the system opener, assertion() builds an answer from it, and deliver() sends that
 * answer as a plain HTTP GET over loopback. The app must have opened its sign-in URL first, unless
 * deliver() is given a return address. Only a reference to the harness is kept, so the harness
 * must outlive this object.
 */
#include "support/SteamOpenIDBrowser.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>

#include "platform/core/Date.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/URL.h"
#include "support/MockBackend.h"
#include "support/ScreenHarness.h"

namespace testsupport {

namespace {

// One IPv4 TCP socket, closed with the object, used either to find a free port or for a single
// HTTP exchange. Copying is deleted because two owners would close the same descriptor.
class LoopbackSocket {
public:
    LoopbackSocket() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        // A receive that gets nothing for 5 seconds fails, so a listener that accepts but never
        // answers ends exchange() instead of hanging the test.
        const timeval timeout{5, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    }
    ~LoopbackSocket() {
        if (fd_ >= 0) ::close(fd_);
    }
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;

    static sockaddr_in address(std::uint16_t port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }
    // Binding to port 0 lets the kernel pick a free port, and getsockname reads back which one it
    // was. Returns 0 when the bind fails.
    std::uint16_t bindAnyPort() {
        sockaddr_in any = address(0);
        if (::bind(fd_, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) return 0;
        socklen_t size = sizeof any;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&any), &size);
        return ntohs(any.sin_port);
    }
    // The status of the answer to `raw`, or 0.
    int exchange(std::uint16_t port, const std::string& raw) {
        const sockaddr_in to = address(port);
        if (::connect(fd_, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) return 0;
        for (std::size_t sent = 0; sent < raw.size();) {
            // The kernel may take only part of the request, so the loop goes on from `sent`.
            // MSG_NOSIGNAL turns a closed peer into an error return, where SIGPIPE would end the
            // whole test process.
            const ssize_t n = ::send(fd_, raw.data() + sent, raw.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return 0;
            sent += static_cast<std::size_t>(n);
        }
        std::string answer;
        char chunk[4096];
        // Reads until the peer closes or the timeout strikes, which is why deliver() asks for
        // "Connection: close".
        for (ssize_t n; (n = ::recv(fd_, chunk, sizeof chunk, 0)) > 0;)
            answer.append(chunk, static_cast<std::size_t>(n));
        // "HTTP/1.1 " takes 9 characters, so the status digits sit at 9 to 11: "HTTP/1.1 200 OK"
        // gives 200.
        if (!answer.starts_with("HTTP/1.1 ") || answer.size() < 12) return 0;
        return std::stoi(answer.substr(9, 3));
    }

private:
    int fd_;
};

// The UTC time to the second, then "n" and a process-wide counter, as in "2024-03-05T10:30:00Zn1",
// so two nonces made within one second still differ.
std::string nonceNow() {
    static std::atomic<int> serial{0};
    core::DateFormatter format("yyyy-MM-dd'T'HH:mm:ss'Z'", core::Locale::posix());
    format.setTimeZone(core::TimeZone::gmt());
    return format.format(core::Date::now()) + "n" + std::to_string(++serial);
}

} // namespace

SteamOpenIDBrowser::SteamOpenIDBrowser(ScreenHarness& harness, bool confirms) : harness_(harness) {
    const std::string answer =
        std::string("ns:http://specs.openid.net/auth/2.0\nis_valid:") + (confirms ? "true" : "false") + "\n";
    backend().onRoot("POST", providerPath, MockReply::text(answer));
}

MockBackend& SteamOpenIDBrowser::backend() const { return harness_.backend(); }

std::string SteamOpenIDBrowser::endpoint() const { return backend().origin() + providerPath; }

std::string SteamOpenIDBrowser::freeReturnURL(const std::string& path) {
    LoopbackSocket probe;
    // The probe closes on return, which frees the port for the app's own listener to bind.
    return "http://127.0.0.1:" + std::to_string(probe.bindAnyPort()) + path;
}

std::map<std::string, std::string> SteamOpenIDBrowser::request() const {
    std::map<std::string, std::string> items;
    if (harness_.openedURLs().empty()) return items;
    const std::optional<core::URL> opened = core::URL::parse(harness_.openedURLs().back());
    if (!opened) return items;
    // emplace keeps the first of several items with the same name; an item without a value becomes
    // an empty string.
    for (const core::URLQueryItem& item : opened->queryItems()) items.emplace(item.name, item.value.value_or(""));
    return items;
}

std::map<std::string, std::string> SteamOpenIDBrowser::assertion(const std::string& steamId) const {
    const std::map<std::string, std::string> asked = request();
    const auto returnTo = asked.find("openid.return_to");
    // The endpoint the request went to, whoever serves it.
    const std::string opened = harness_.openedURLs().empty() ? endpoint() : harness_.openedURLs().back();
    // The identity shares the base of the opened URL: "<base>/openid/login?..." gives the endpoint
    // "<base>/openid/login" and the identity "<base>/openid/id/<steamId>".
    const std::string provider = opened.substr(0, opened.find('?'));
    const std::string identity = provider.substr(0, provider.rfind(providerPath)) + "/openid/id/" + steamId;
    return {
        {"openid.ns", "http://specs.openid.net/auth/2.0"},
        {"openid.mode", "id_res"},
        {"openid.op_endpoint", provider},
        {"openid.claimed_id", identity},
        {"openid.identity", identity},
        {"openid.return_to", returnTo == asked.end() ? std::string() : returnTo->second},
        {"openid.response_nonce", nonceNow()},
        {"openid.assoc_handle", "1234567890"},
        {"openid.signed", "signed,op_endpoint,claimed_id,identity,return_to,response_nonce,assoc_handle"},
        {"openid.sig", "W0mDxpz0Y+ZkO/2cWt7vAS3+mzg="},
    };
}

int SteamOpenIDBrowser::deliver(const std::map<std::string, std::string>& fields,
                                std::optional<std::string> returnTo) const {
    const std::optional<core::URL> address = core::URL::parse(returnTo ? *returnTo : request()["openid.return_to"]);
    // An address that does not parse or names no port gives 0, the same result as a failed
    // connection.
    if (!address || !address->port()) return 0;
    std::string target = address->requestTarget();
    // A return address that already has a query is extended with '&'. Without one, fields a=1 and
    // b=2 turn "/steam/callback" into "/steam/callback?a=1&b=2".
    char joiner = address->query() ? '&' : '?';
    for (const auto& [name, value] : fields) {
        target += joiner + core::percentEncodeQueryComponent(name) + "=" + core::percentEncodeQueryComponent(value);
        joiner = '&';
    }
    const std::string port = std::to_string(*address->port());
    LoopbackSocket socket;
    return socket.exchange(static_cast<std::uint16_t>(*address->port()),
                           "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\nConnection: close\r\n\r\n");
}

} // namespace testsupport
