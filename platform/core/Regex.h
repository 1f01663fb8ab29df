#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

struct RegexMatch {
    // Byte offset and length of the whole match in the UTF-8 text.
    size_t offset = 0;
    size_t length = 0;
    // Group 0 is the whole match; a group that took no part is absent.
    std::vector<std::optional<std::string>> groups;
};

// Unicode-aware regular expressions (ICU syntax, the platform's): character classes, case
// folding and "." see characters, not bytes. Compiled once; safe to share between threads.
class Regex {
public:
    enum Option : unsigned {
        none = 0,
        caseInsensitive = 1u << 0,
        dotMatchesLineSeparators = 1u << 1,
        anchorsMatchLines = 1u << 2,
    };

    // The error text names the problem when the pattern does not compile.
    static std::expected<Regex, std::string> make(std::string_view pattern, unsigned options = none);

    // Whether the whole text matches (a pattern test on a whole value, such as an e-mail check).
    bool matchesWhole(std::string_view text) const;
    std::optional<RegexMatch> firstMatch(std::string_view text) const;
    std::vector<RegexMatch> allMatches(std::string_view text) const;

private:
    struct Compiled;
    explicit Regex(std::shared_ptr<const Compiled> compiled) : compiled_(std::move(compiled)) {}
    std::shared_ptr<const Compiled> compiled_;
};

} // namespace core
