/*
 * Splits text into URL components, joins them back and derives new URLs from old ones. parse
 * checks the characters of the whole text first, then cuts off scheme, fragment, query and
 * authority in that order, leaving the path. The components stay encoded, so absoluteString can
 * join them without escaping anything; decoding happens only on the way out, in filePath and
 * queryItems. Methods that change something return a new URL and leave this one as it was.
 * Equality compares the joined strings, so a written default port makes a difference.
 */
#include "platform/core/URL.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace core {
namespace {

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isUnreserved(char c) { return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~'; }
// strchr also finds the terminating NUL of its list, hence the second test.
bool isSubDelim(char c) { return std::strchr("!$&'()*+,;=", c) != nullptr && c != '\0'; }
bool isGenDelim(char c) { return std::strchr(":/?#[]@", c) != nullptr && c != '\0'; }

std::string lowered(std::string_view text) {
    std::string out(text);
    // tolower is undefined for negative values, which a plain char above 0x7F can be; the unsigned
    // parameter avoids that.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Every character is one a URL may hold raw, and every '%' starts a valid escape.
bool hasOnlyURLCharacters(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            // Two characters must follow the '%': "a%4" has size 3 and fails at i = 1.
            if (i + 2 >= text.size()) return false;
            if (!isHex(text[i + 1]) || !isHex(text[i + 2])) return false;
            i += 2;
            continue;
        }
        if (!isUnreserved(c) && !isSubDelim(c) && !isGenDelim(c)) return false;
    }
    return true;
}

// Works byte by byte, so a character of several bytes gives several escapes: é in UTF-8 is C3 A9
// and becomes "%C3%A9". The keep function decides which bytes stay raw.
std::string percentEncode(std::string_view text, bool (*keep)(char)) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (keep(c)) {
            out.push_back(c);
        } else {
            const auto byte = static_cast<unsigned char>(c);
            out.push_back('%');
            out.push_back(digits[byte >> 4]);
            out.push_back(digits[byte & 0x0F]);
        }
    }
    return out;
}

// RFC 3986 section 5.2.4.
std::string removeDotSegments(std::string_view input) {
    std::string output;
    while (!input.empty()) {
        if (input.starts_with("../")) {
            input.remove_prefix(3);
        } else if (input.starts_with("./")) {
            input.remove_prefix(2);
        } else if (input.starts_with("/./")) {
            // Drops "/." and leaves the second slash to start the next segment.
            input.remove_prefix(2);
        } else if (input == "/.") {
            input = "/";
        } else if (input.starts_with("/../") || input == "/..") {
            // Goes up one level: the input keeps its last slash and the output loses its last
            // segment. For "/a/b/../c" the output is "/a/b" when "/../c" is reached; it shrinks to
            // "/a", and "/c" is then appended, giving "/a/c". At the root there is nothing left to
            // drop, so "/../x" gives "/x".
            input = input.size() == 3 ? std::string_view("/") : input.substr(3);
            const auto slash = output.rfind('/');
            output.erase(slash == std::string::npos ? 0 : slash);
        } else if (input == "." || input == "..") {
            input = {};
        } else {
            // Moves one segment with its leading slash, searching from 1 so that this slash is not
            // taken for the end.
            const auto next = input.find('/', input.front() == '/' ? 1 : 0);
            const auto segment = input.substr(0, next);
            output += segment;
            input.remove_prefix(segment.size());
        }
    }
    return output;
}

} // namespace

std::string percentEncodeQueryComponent(std::string_view text) { return percentEncode(text, isUnreserved); }

// Escapes '&' and '+' although a path may hold them raw. A '/' is escaped as well, so the result
// is always a single segment.
std::string percentEncodePathSegment(std::string_view text) {
    return percentEncode(text, [](char c) {
        return isUnreserved(c) || (isSubDelim(c) && c != '&' && c != '+') || c == ':' || c == '@';
    });
}

// Makes one pass and does not look at its own output again: "%2541" becomes "%41", not "A".
std::string percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2])) {
            out.push_back(static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

URL URL::fileURL(std::string_view path) {
    std::string absolute(path);
    if (!absolute.starts_with('/')) {
        std::error_code ignored;
        absolute = std::filesystem::absolute(std::filesystem::path(absolute), ignored).string();
    }
    URL url;
    url.scheme_ = "file";
    url.hasAuthority_ = true;
    std::string_view rest = absolute;
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        // Encodes between slashes and copies the slashes themselves, since the encoder would turn
        // them into "%2F". Repeated and trailing slashes survive.
        url.path_ += percentEncodePathSegment(rest.substr(0, slash));
        if (slash == std::string_view::npos) break;
        url.path_ += '/';
        rest.remove_prefix(slash + 1);
    }
    return url;
}

std::optional<std::string> URL::filePath() const {
    if (scheme_ != "file" || path_.empty()) return std::nullopt;
    std::string decoded = percentDecode(path_);
    if (decoded.find('\0') != std::string::npos) return std::nullopt;
    return decoded;
}

std::optional<URL> URL::parse(std::string_view text) {
    if (text.empty() || !hasOnlyURLCharacters(text)) return std::nullopt;
    URL url;
    std::string_view rest = text;

    // Scheme: a letter, then letters, digits, '+', '-', '.', up to a ':'.
    if (isAlpha(rest.front())) {
        // The scan stops at the first character a scheme cannot hold, so "a/b:c" has no scheme.
        // "localhost:8080" does: its scheme is "localhost" and its path "8080".
        std::size_t i = 1;
        while (i < rest.size() &&
               (isAlpha(rest[i]) || isDigit(rest[i]) || rest[i] == '+' || rest[i] == '-' || rest[i] == '.'))
            ++i;
        if (i < rest.size() && rest[i] == ':') {
            url.scheme_ = lowered(rest.substr(0, i));
            rest.remove_prefix(i + 1);
        }
    }

    // The fragment goes first because it may contain '?', and the query before the authority
    // because it may contain '/'. In "a#b?c" the fragment is "b?c" and there is no query.
    if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
        const auto fragment = rest.substr(hash + 1);
        if (fragment.find('#') != std::string_view::npos) return std::nullopt;
        url.fragment_ = std::string(fragment);
        rest = rest.substr(0, hash);
    }
    if (const auto mark = rest.find('?'); mark != std::string_view::npos) {
        url.query_ = std::string(rest.substr(mark + 1));
        rest = rest.substr(0, mark);
    }

    // Without the two slashes there is no authority, and what is left is all path.
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const auto slash = rest.find('/');
        std::string_view authority = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
        url.hasAuthority_ = true;

        if (const auto at = authority.find('@'); at != std::string_view::npos) {
            if (authority.find('@', at + 1) != std::string_view::npos) return std::nullopt;
            url.user_ = std::string(authority.substr(0, at));
            authority.remove_prefix(at + 1);
        }
        std::string_view portText;
        // An IPv6 literal holds colons itself, so the port is looked for only after the closing
        // bracket.
        if (authority.starts_with("[")) {
            const auto close = authority.find(']');
            if (close == std::string_view::npos) return std::nullopt;
            const auto literal = authority.substr(1, close - 1);
            if (literal.empty() ||
                !std::all_of(literal.begin(), literal.end(), [](char c) { return isHex(c) || c == ':' || c == '.'; })) {
                return std::nullopt;
            }
            url.host_ = lowered(literal);
            const auto after = authority.substr(close + 1);
            if (!after.empty()) {
                if (after.front() != ':') return std::nullopt;
                portText = after.substr(1);
            }
        } else {
            const auto colon = authority.find(':');
            const auto host = authority.substr(0, colon);
            // Also refuses a second colon's worth of brackets or an '@' in the host; the text
            // after the first colon must pass as a port.
            if (std::any_of(host.begin(), host.end(), [](char c) { return isGenDelim(c); })) return std::nullopt;
            url.host_ = lowered(host);
            if (colon != std::string_view::npos) portText = authority.substr(colon + 1);
        }
        if (!portText.empty()) {
            // Five digits at most keep stoi from overflowing; the range is checked after it.
            // "host:" with nothing behind the colon is accepted and leaves the port absent.
            if (portText.size() > 5 || !std::all_of(portText.begin(), portText.end(), isDigit)) return std::nullopt;
            const int port = std::stoi(std::string(portText));
            if (port > 65535) return std::nullopt;
            url.port_ = port;
        }
    }
    if (rest.find_first_of("[]") != std::string_view::npos) return std::nullopt;
    url.path_ = std::string(rest);
    if (url.query_ && url.query_->find_first_of("[]") != std::string::npos) return std::nullopt;
    return url;
}

std::optional<int> URL::effectivePort() const {
    if (port_) return port_;
    if (scheme_ == "http" || scheme_ == "ws") return 80;
    if (scheme_ == "https" || scheme_ == "wss") return 443;
    return std::nullopt;
}

std::string URL::requestTarget() const {
    std::string target = path_.empty() ? "/" : path_;
    if (query_) target += "?" + *query_;
    return target;
}

// Joins the components in the order parse cut them apart. An empty query or fragment still writes
// its '?' or '#', while an absent one writes nothing.
std::string URL::absoluteString() const {
    std::string out;
    if (!scheme_.empty()) out += scheme_ + ":";
    if (hasAuthority_) {
        out += "//";
        if (!user_.empty()) out += user_ + "@";
        // Only an IPv6 literal has a colon in the stored host, so it gets back the brackets that
        // parse removed.
        out += host_.find(':') != std::string::npos ? "[" + host_ + "]" : host_;
        if (port_) out += ":" + std::to_string(*port_);
    }
    out += path_;
    if (query_) out += "?" + *query_;
    if (fragment_) out += "#" + *fragment_;
    return out;
}

std::optional<URL> URL::resolve(std::string_view reference) const {
    auto ref = parse(reference);
    if (!ref) return std::nullopt;
    URL target;
    // A reference with a scheme stands alone and takes nothing from the base, even when both
    // schemes are the same.
    if (!ref->scheme_.empty()) {
        target = *ref;
        target.path_ = removeDotSegments(ref->path_);
        return target;
    }
    target.scheme_ = scheme_;
    if (ref->hasAuthority_) {
        target.hasAuthority_ = true;
        target.user_ = ref->user_;
        target.host_ = ref->host_;
        target.port_ = ref->port_;
        target.path_ = removeDotSegments(ref->path_);
        target.query_ = ref->query_;
    } else {
        target.hasAuthority_ = hasAuthority_;
        target.user_ = user_;
        target.host_ = host_;
        target.port_ = port_;
        // A reference such as "?x=1" or "#top" stays on the base path; the base query is kept only
        // if the reference has none.
        if (ref->path_.empty()) {
            target.path_ = path_;
            target.query_ = ref->query_ ? ref->query_ : query_;
        } else {
            if (ref->path_.front() == '/') {
                target.path_ = removeDotSegments(ref->path_);
            } else {
                std::string merged;
                if (hasAuthority_ && path_.empty()) {
                    merged = "/" + ref->path_;
                } else {
                    // The reference replaces what follows the last slash of the base: "/a/b/c"
                    // with "../d" merges to "/a/b/../d", which reduces to "/a/d".
                    const auto slash = path_.rfind('/');
                    merged = (slash == std::string::npos ? std::string() : path_.substr(0, slash + 1)) + ref->path_;
                }
                target.path_ = removeDotSegments(merged);
            }
            target.query_ = ref->query_;
        }
    }
    // The base's fragment is never inherited.
    target.fragment_ = ref->fragment_;
    return target;
}

// Query and fragment are kept. Leading slashes of the component are dropped, but one inside it is
// encoded: "a/b" is added as "a%2Fb".
URL URL::appendingPathComponent(std::string_view component) const {
    URL out = *this;
    if (out.path_.empty() || out.path_.back() != '/') out.path_ += "/";
    while (!component.empty() && component.front() == '/') component.remove_prefix(1);
    out.path_ += percentEncodePathSegment(component);
    return out;
}

// Splits before decoding, so an escaped '&' or '=' stays part of its name or value. "a=1&&b&c="
// gives a with "1", b without a value and c with an empty one; the empty pair is skipped.
std::vector<URLQueryItem> URL::queryItems() const {
    std::vector<URLQueryItem> items;
    if (!query_) return items;
    std::string_view rest = *query_;
    for (;;) {
        const auto amp = rest.find('&');
        const auto pair = rest.substr(0, amp);
        if (!pair.empty()) {
            // Only the first '=' separates: "a=b=c" has the value "b=c".
            const auto eq = pair.find('=');
            URLQueryItem item{percentDecode(pair.substr(0, eq)), std::nullopt};
            if (eq != std::string_view::npos) item.value = percentDecode(pair.substr(eq + 1));
            items.push_back(std::move(item));
        }
        if (amp == std::string_view::npos) break;
        rest.remove_prefix(amp + 1);
    }
    return items;
}

URL URL::settingQueryItems(const std::optional<std::vector<URLQueryItem>>& items) const {
    if (!items) return settingPercentEncodedQuery(std::nullopt);
    std::string query;
    for (const auto& item : *items) {
        if (!query.empty()) query += '&';
        query += percentEncodeQueryComponent(item.name);
        if (item.value) query += "=" + percentEncodeQueryComponent(*item.value);
    }
    return settingPercentEncodedQuery(std::move(query));
}

// The text is stored as given, without a check or any escaping, so the caller must pass it already
// encoded.
URL URL::settingPercentEncodedQuery(std::optional<std::string> query) const {
    URL out = *this;
    out.query_ = std::move(query);
    return out;
}

bool URL::isLoopback() const {
    if (host_ == "localhost" || host_ == "localhost.") return true;
    std::array<unsigned char, 16> address{};
    // The bytes are in network order, so the first one is the leading number of the address. A
    // host that is neither an IPv4 nor an IPv6 address fails both calls; names are not looked up.
    if (inet_pton(AF_INET, host_.c_str(), address.data()) == 1) return address[0] == 127;
    if (inet_pton(AF_INET6, host_.c_str(), address.data()) == 1) {
        static constexpr std::array<unsigned char, 16> loopback{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
        return address == loopback;
    }
    return false;
}

} // namespace core
