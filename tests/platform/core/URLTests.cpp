/*
 * Exercises URL parsing, reference resolution, query building, path appending, loopback detection
 * and file paths, mostly by running tables of literals through the public interface. Results are
 * compared through accessors or absoluteString(), and several tests parse that text again to show
 * that nothing changes on the way back. The tests share no state, so each can run alone. Adding a
 * case normally means adding a row; SCOPED_TRACE or the streamed text names the row that failed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "platform/core/URL.h"

using core::URL;
using core::URLQueryItem;

namespace {

TEST(URLTest, ParsesComponentsAndRefusesWhatAURLCannotHold) {
    struct Case {
        const char* text;
        const char* scheme;
        const char* user;
        const char* host;
        // Optional fields separate an absent part from an empty one: "/ws?" has the query "",
        // while a URL without '?' has nullopt. The plain strings make no such distinction, so a
        // missing user or host is "".
        std::optional<int> port;
        const char* path;
        std::optional<std::string> query;
        std::optional<std::string> fragment;
    };
    const Case valid[] = {
        {"https://api.example.com/api/v1", "https", "", "api.example.com", std::nullopt, "/api/v1", std::nullopt,
         std::nullopt},
        {"HTTP://User:pw@Example.COM:8080/a/b?x=1&y=%20#top", "http", "User:pw", "example.com", 8080, "/a/b",
         "x=1&y=%20", "top"},
        {"http://[::1]:9000/ws?", "http", "", "::1", 9000, "/ws", "", std::nullopt},
        {"ws://127.0.0.1/ws/live/-5", "ws", "", "127.0.0.1", std::nullopt, "/ws/live/-5", std::nullopt, std::nullopt},
        {"http://host:/p", "http", "", "host", std::nullopt, "/p", std::nullopt, std::nullopt},
        {"../up/one?q", "", "", "", std::nullopt, "../up/one", "q", std::nullopt},
        {"mailto:someone@example.com", "mailto", "", "", std::nullopt, "someone@example.com", std::nullopt,
         std::nullopt},
    };
    for (const auto& c : valid) {
        SCOPED_TRACE(c.text);
        const auto url = URL::parse(c.text);
        // ASSERT leaves the whole test at the first failed parse, because the lines below
        // dereference the optional.
        ASSERT_TRUE(url);
        EXPECT_EQ(url->scheme(), c.scheme);
        EXPECT_EQ(url->user(), c.user);
        EXPECT_EQ(url->host(), c.host);
        EXPECT_EQ(url->port(), c.port);
        EXPECT_EQ(url->path(), c.path);
        EXPECT_EQ(url->query(), c.query);
        EXPECT_EQ(url->fragment(), c.fragment);
        EXPECT_EQ(URL::parse(url->absoluteString())->absoluteString(), url->absoluteString());
    }

    // Each entry breaks one rule: 65536 is one above the largest 16-bit port, "%4" is an escape
    // cut short, and "a#b#c" has a second '#'.
    const char* invalid[] = {
        "",
        "http://host/with space",
        "http://host/中文",
        "http://host/%zz",
        "http://host/%4",
        "http://host:65536/",
        "http://host:80x/",
        "http://a@b@c/",
        "http://[::1/",
        "http://host/a\"b",
        "http://host/<script>",
        "http://host\\evil.com/",
        "http://host/a#b#c",
        "http://host/\r\nX-Injected: 1",
    };
    for (const char* text : invalid) EXPECT_FALSE(URL::parse(text)) << text;
}

TEST(URLTest, ResolvesReferencesAgainstABase) {
    const auto base = *URL::parse("http://a/b/c/d;p?q");
    struct Case {
        const char* reference;
        const char* expected;
    };
    // A relative path replaces what follows the base's last slash, so "g" against /b/c/d;p gives
    // /b/c/g. Surplus ".." steps stop at the root, as "../../../g" shows, and "?y" or "#s" alone
    // keep the base path.
    const Case cases[] = {
        {"g:h", "g:h"},
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"},
        {"g#s", "http://a/b/c/g#s"},
        {";x", "http://a/b/c/;x"},
        {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},
        {"..", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../..", "http://a/"},
        {"../../../g", "http://a/g"},
        {"/./g", "http://a/g"},
        {"g/../h", "http://a/b/c/h"},
        {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference);
        // An empty string does not parse as a URL, so this row checks the base's own text instead
        // of calling resolve().
        if (*c.reference == '\0') {
            EXPECT_EQ(base.absoluteString(), c.expected);
            continue;
        }
        const auto resolved = base.resolve(c.reference);
        ASSERT_TRUE(resolved);
        EXPECT_EQ(resolved->absoluteString(), c.expected);
    }
    EXPECT_FALSE(base.resolve("bad ref"));
}

TEST(URLTest, QueryItemsCarryHostileTextWithoutAddingOrAlteringParameters) {
    const auto base = *URL::parse("https://h/api/v1/search?stale=1");
    // "%41%zz" must return as typed, not as "A%zz", so '%' itself has to be escaped. The empty
    // entry must stay an empty value, distinct from the "flag" item below, which has no value.
    const std::vector<std::string> hostile = {
        "a&b=c",     "x=y", "1+1=2",    "#fragment",  "what?",      "two  spaces",
        "中文 搜索", "🎮🔥",  "%41%zz",   "trailing%",  "semi;colon", "slash/back\\",
        "quote\"'",  "",    "\r\nX: y", "[brackets]", "tab\there",
    };
    std::vector<URLQueryItem> items;
    for (std::size_t i = 0; i < hostile.size(); ++i) items.push_back({"k" + std::to_string(i), hostile[i]});
    items.push_back({"名字&=", std::string("v")});
    items.push_back({"flag", std::nullopt});

    const auto url = base.settingQueryItems(items);
    const auto query = *url.query();
    // 17 values plus two extra items make 19, joined by exactly 18 separators; an unescaped '&'
    // from "a&b=c" or from the name "名字&=" would raise the count.
    EXPECT_EQ(std::count(query.begin(), query.end(), '&'), static_cast<long>(items.size() - 1));
    EXPECT_EQ(query.find_first_of("#?+ \r\n[]\""), std::string::npos) << query;
    EXPECT_EQ(url.queryItems(), items) << "each name and value reads back unchanged";
    const auto reparsed = URL::parse(url.absoluteString());
    ASSERT_TRUE(reparsed) << url.absoluteString();
    EXPECT_EQ(reparsed->queryItems(), items);
    EXPECT_FALSE(reparsed->fragment());

    // An empty list still leaves a bare "?", whereas nullopt removes the query altogether.
    EXPECT_EQ(base.settingQueryItems(std::vector<URLQueryItem>{}).absoluteString(), "https://h/api/v1/search?");
    EXPECT_EQ(base.settingQueryItems(std::nullopt).absoluteString(), "https://h/api/v1/search");
    // '+' is read literally, not as a space, and "%2B" decodes to the same character. "c" without
    // '=' has no value, and "=d" has an empty name.
    EXPECT_EQ(URL::parse("http://h/p?a=1+2&b=%2B&c&=d")->queryItems(),
              (std::vector<URLQueryItem>{{"a", "1+2"}, {"b", "+"}, {"c", std::nullopt}, {"", "d"}}));
}

TEST(URLTest, AppendsPathSegmentsAndRecognisesLoopbackHosts) {
    struct Append {
        const char* base;
        const char* component;
        const char* expected;
    };
    // The component is a single segment, so its '/' becomes %2F instead of starting another one. A
    // trailing slash on the base is not doubled, and an existing query stays behind the new path.
    const Append appends[] = {
        {"http://h/api/v1", "upload", "http://h/api/v1/upload"},
        {"http://h/api/v1/", "upload", "http://h/api/v1/upload"},
        {"http://h", "a b?c#d/e", "http://h/a%20b%3Fc%23d%2Fe"},
        {"http://h/x?q=1", "y", "http://h/x/y?q=1"},
    };
    for (const auto& a : appends) {
        EXPECT_EQ(URL::parse(a.base)->appendingPathComponent(a.component).absoluteString(), a.expected) << a.base;
    }

    struct Loopback {
        const char* url;
        bool loopback;
    };
    const Loopback hosts[] = {
        {"http://127.0.0.1:8080/", true},      {"http://127.255.3.4/", true}, {"http://localhost/", true},
        {"http://LOCALHOST./", true},          {"http://[::1]:80/", true},    {"http://[0:0:0:0:0:0:0:1]/", true},
        {"http://128.0.0.1/", false},          {"http://10.0.0.2/", false},   {"http://localhost.evil.com/", false},
        {"http://127.0.0.1.evil.com/", false}, {"http://[::2]/", false},      {"http://127.0.0.1@evil.com/", false},
        {"http://evil.com@127.0.0.1/", true},  {"/relative", false},
    };
    for (const auto& h : hosts) EXPECT_EQ(URL::parse(h.url)->isLoopback(), h.loopback) << h.url;
}

TEST(URLTest, FileURLsHoldAnyPathAndGiveItBack) {
    struct Case {
        const char* path;
        const char* url;
    };
    // '%' in a path is an ordinary character and becomes %25, so "/tmp/%41/x" returns as itself
    // rather than "/tmp/A/x". Doubled and trailing slashes survive too.
    const Case cases[] = {
        {"/tmp/voice_1.caf", "file:///tmp/voice_1.caf"},
        {"/home/张三/tmp/a b.caf", "file:///home/%E5%BC%A0%E4%B8%89/tmp/a%20b.caf"},
        {"/tmp/100%/x", "file:///tmp/100%25/x"},
        {"/tmp/%41/x", "file:///tmp/%2541/x"},
        {"/tmp/a?b#c/\"quoted\"", "file:///tmp/a%3Fb%23c/%22quoted%22"},
        {"/tmp//twice/", "file:///tmp//twice/"},
        {"/", "file:///"},
    };
    for (const Case& c : cases) {
        const URL url = URL::fileURL(c.path);
        EXPECT_EQ(url.absoluteString(), c.url) << c.path;
        const std::optional<URL> parsed = URL::parse(url.absoluteString());
        ASSERT_TRUE(parsed) << c.path;
        EXPECT_EQ(parsed->scheme(), "file");
        EXPECT_EQ(parsed->filePath(), c.path) << "the same path back";
    }
    // Only the ending can be checked, as the front depends on the folder the test runs in.
    EXPECT_TRUE(URL::fileURL("relative/a b").filePath()->ends_with("/relative/a b"));
    EXPECT_TRUE(URL::fileURL("relative").filePath()->starts_with("/")) << "from the current folder";

    // No file path comes from another scheme, an empty path, an encoded NUL or a URL without a
    // scheme.
    for (const char* other : {"http://h/tmp/a", "file://", "file:///tmp/a%00b", "/tmp/a"}) {
        EXPECT_FALSE(URL::parse(other)->filePath()) << other;
    }
}

} // namespace
