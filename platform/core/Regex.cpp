#include "platform/core/Regex.h"

#include <unicode/regex.h>
#include <unicode/utext.h>

namespace core {

struct Regex::Compiled {
    std::unique_ptr<icu::RegexPattern> pattern;
};

namespace {

struct UTextCloser {
    void operator()(UText* text) const { utext_close(text); }
};
using UTextPtr = std::unique_ptr<UText, UTextCloser>;

// Runs the matcher over UTF-8 text directly, so its indices are byte offsets.
class Run {
public:
    Run(const icu::RegexPattern& pattern, std::string_view text) : text_(text) {
        UErrorCode status = U_ZERO_ERROR;
        utext_.reset(utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status));
        if (U_FAILURE(status)) return;
        matcher_.reset(pattern.matcher(status));
        if (U_FAILURE(status)) {
            matcher_.reset();
            return;
        }
        matcher_->reset(utext_.get());
    }

    bool ok() const { return matcher_ != nullptr; }
    icu::RegexMatcher& matcher() { return *matcher_; }

    RegexMatch current() {
        RegexMatch match;
        UErrorCode status = U_ZERO_ERROR;
        const int32_t groups = matcher_->groupCount();
        for (int32_t g = 0; g <= groups; ++g) {
            const int64_t start = matcher_->start64(g, status);
            const int64_t end = matcher_->end64(g, status);
            if (U_FAILURE(status) || start < 0) {
                match.groups.emplace_back();
                status = U_ZERO_ERROR;
                continue;
            }
            match.groups.emplace_back(std::string(text_.substr(size_t(start), size_t(end - start))));
            if (g == 0) {
                match.offset = size_t(start);
                match.length = size_t(end - start);
            }
        }
        return match;
    }

private:
    std::string_view text_;
    UTextPtr utext_;
    std::unique_ptr<icu::RegexMatcher> matcher_;
};

} // namespace

std::expected<Regex, std::string> Regex::make(std::string_view pattern, unsigned options) {
    uint32_t flags = 0;
    if (options & caseInsensitive) flags |= UREGEX_CASE_INSENSITIVE;
    if (options & dotMatchesLineSeparators) flags |= UREGEX_DOTALL;
    if (options & anchorsMatchLines) flags |= UREGEX_MULTILINE;
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    auto compiled = std::make_shared<Compiled>();
    compiled->pattern.reset(icu::RegexPattern::compile(
        icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size()))), flags,
        parseError, status));
    if (U_FAILURE(status) || !compiled->pattern) {
        return std::unexpected(std::string("invalid regular expression (") + u_errorName(status) + ") at offset " +
                               std::to_string(parseError.offset));
    }
    return Regex(std::move(compiled));
}

bool Regex::matchesWhole(std::string_view text) const {
    Run run(*compiled_->pattern, text);
    UErrorCode status = U_ZERO_ERROR;
    return run.ok() && run.matcher().matches(status) && U_SUCCESS(status);
}

std::optional<RegexMatch> Regex::firstMatch(std::string_view text) const {
    Run run(*compiled_->pattern, text);
    if (!run.ok() || !run.matcher().find()) return std::nullopt;
    return run.current();
}

std::vector<RegexMatch> Regex::allMatches(std::string_view text) const {
    std::vector<RegexMatch> matches;
    Run run(*compiled_->pattern, text);
    if (!run.ok()) return matches;
    while (run.matcher().find()) matches.push_back(run.current());
    return matches;
}

} // namespace core
