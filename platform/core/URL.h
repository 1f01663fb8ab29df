#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// One name=value pair of a query, held decoded. A missing value ("?flag") differs from an empty
// one ("?flag=").
struct URLQueryItem {
    std::string name;
    std::optional<std::string> value;

    bool operator==(const URLQueryItem&) const = default;
};

// A parsed URI reference (absolute or relative). Components other than the host are kept in their
// percent-encoded form as written; parse() rejects text with characters a URL cannot hold raw
// (spaces, controls, non-ASCII, quotes, angle brackets...) and malformed percent escapes.
class URL {
public:
    static std::optional<URL> parse(std::string_view text);
    // The file URL of a path ("file:///tmp/a%20b.caf"): every segment percent-encoded, so that any
    // path makes one (spaces, "%", letters beyond ASCII). A relative path is taken from the
    // current folder. Never build a file URL by joining "file://" and a path.
    static URL fileURL(std::string_view path);

    // The scheme lower-cased; empty for a relative reference.
    const std::string& scheme() const { return scheme_; }
    // User information before '@' as written (may hold "user:password"); empty when absent.
    const std::string& user() const { return user_; }
    // The host lower-cased, without the brackets of an IPv6 literal; empty when there is none.
    const std::string& host() const { return host_; }
    std::optional<int> port() const { return port_; }
    // The port written or the scheme's default (80, 443) when none was written.
    std::optional<int> effectivePort() const;
    const std::string& path() const { return path_; }
    const std::optional<std::string>& query() const { return query_; }
    const std::optional<std::string>& fragment() const { return fragment_; }

    // The path a file URL names, decoded (fileURL's inverse); none for another scheme, an empty
    // path or one that decodes to a NUL, which no path holds.
    std::optional<std::string> filePath() const;

    bool hasAuthority() const { return hasAuthority_; }
    bool isAbsolute() const { return !scheme_.empty(); }
    // The path and query as an HTTP request target: "/" when the path is empty.
    std::string requestTarget() const;
    std::string absoluteString() const;

    // RFC 3986 section 5 reference resolution against this URL as the base.
    std::optional<URL> resolve(std::string_view reference) const;
    // Appends one path segment, percent-encoding it, with exactly one '/' between.
    URL appendingPathComponent(std::string_view component) const;

    // Query items decoded ('+' stays a plus: only %XX escapes are decoded).
    std::vector<URLQueryItem> queryItems() const;
    // Replaces the query with the given items, each name and value percent-encoded so that no
    // character of user text can start, split or end a parameter. An empty list gives an empty
    // query ("...?"); nullopt removes the query.
    URL settingQueryItems(const std::optional<std::vector<URLQueryItem>>& items) const;
    URL settingPercentEncodedQuery(std::optional<std::string> query) const;

    // 127.0.0.0/8, ::1 and localhost (with or without a trailing dot).
    bool isLoopback() const;

    bool operator==(const URL& other) const { return absoluteString() == other.absoluteString(); }

private:
    std::string scheme_;
    bool hasAuthority_ = false;
    std::string user_;
    std::string host_;
    std::optional<int> port_;
    std::string path_;
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
};

// Percent-encoding of text for one query name or value: everything but RFC 3986 unreserved
// characters is escaped, so '&', '=', '+', '#', '?', spaces and any non-ASCII byte are encoded.
std::string percentEncodeQueryComponent(std::string_view text);
// Percent-encoding for one path segment (unreserved plus sub-delims ':' and '@' stay).
std::string percentEncodePathSegment(std::string_view text);
// Decodes %XX escapes; malformed escapes are kept as written.
std::string percentDecode(std::string_view text);

} // namespace core
