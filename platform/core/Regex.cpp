/*
 * Compiles a UTF-8 pattern once through ICU and searches UTF-8 text with it. make() turns the
 * option bits into ICU flags and yields either a Regex or an error text. Each query then builds a
 * short-lived Run, which clones the compiled pattern and attaches the text. The query asks ok()
 * first, because the search calls work on the clone, and only after a successful findNext() does
 * current() copy out the match. A run that cannot be set up looks to the caller the same as no
 * match.
 */
#include "platform/core/Regex.h"

#include <unicode/uregex.h>
#include <unicode/utext.h>

#include "platform/core/IcuText.h"

namespace core {

namespace {

struct ExpressionCloser {
    void operator()(URegularExpression* expression) const { uregex_close(expression); }
};
using Expression = std::unique_ptr<URegularExpression, ExpressionCloser>;

struct UTextCloser {
    void operator()(UText* text) const { utext_close(text); }
};
using UTextPtr = std::unique_ptr<UText, UTextCloser>;

} // namespace

// The compiled pattern, never matched with itself: each run matches with a clone of it (the
// pattern shared), so that runs on any threads never meet.
struct Regex::Compiled {
    Expression pattern;
};

namespace {

// Runs a clone of the expression over UTF-8 text directly, so its indices are byte offsets.
class Run {
public:
    // Only views the text, so the caller's bytes must outlive the run. A failure at any step
    // leaves matcher_ null, which is what ok() tests.
    Run(const URegularExpression* pattern, std::string_view text) : text_(text) {
        UErrorCode status = U_ZERO_ERROR;
        utext_.reset(utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status));
        if (U_FAILURE(status)) return;
        matcher_.reset(uregex_clone(pattern, &status));
        if (U_SUCCESS(status)) uregex_setUText(matcher_.get(), utext_.get(), &status);
        if (U_FAILURE(status)) matcher_.reset();
    }

    bool ok() const { return matcher_ != nullptr; }

    // Continues from the end of the previous match, so the matcher itself holds the position in
    // the text.
    bool findNext() {
        UErrorCode status = U_ZERO_ERROR;
        return uregex_findNext(matcher_.get(), &status) && U_SUCCESS(status);
    }

    bool matchesWhole() {
        UErrorCode status = U_ZERO_ERROR;
        // The -1 makes ICU match from the start of the whole text; "ab" does not match "abc" here.
        return uregex_matches64(matcher_.get(), -1, &status) && U_SUCCESS(status);
    }

    RegexMatch current() {
        RegexMatch match;
        UErrorCode status = U_ZERO_ERROR;
        const int32_t groups = uregex_groupCount(matcher_.get(), &status);
        // ICU's count leaves out group 0, the whole match, hence the <=. For (a)|(b) on "xb" the
        // entries are "b", an empty one and "b", with offset 1 and length 1.
        for (int32_t g = 0; g <= groups; ++g) {
            const int64_t start = uregex_start64(matcher_.get(), g, &status);
            const int64_t end = uregex_end64(matcher_.get(), g, &status);
            if (U_FAILURE(status) || start < 0) {
                // A group that took no part has start -1; it still gets an entry, so that an index
                // into groups equals the group number.
                match.groups.emplace_back();
                // ICU calls do nothing once status holds a failure, so without this reset the
                // remaining groups would be lost too.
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
    Expression matcher_;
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
    // ICU's C interface takes no empty pattern: an empty group is one, matching the same.
    const std::u16string source = pattern.empty() ? u"(?:)" : icutext::fromUtf8(pattern);
    compiled->pattern.reset(uregex_open(source.data(), static_cast<int32_t>(source.size()), flags, &parseError, &status));
    if (U_FAILURE(status) || !compiled->pattern) {
        return std::unexpected(std::string("invalid regular expression (") + u_errorName(status) + ") at offset " +
                               std::to_string(parseError.offset));
    }
    return Regex(std::move(compiled));
}

bool Regex::matchesWhole(std::string_view text) const {
    Run run(compiled_->pattern.get(), text);
    return run.ok() && run.matchesWhole();
}

std::optional<RegexMatch> Regex::firstMatch(std::string_view text) const {
    Run run(compiled_->pattern.get(), text);
    if (!run.ok() || !run.findNext()) return std::nullopt;
    return run.current();
}

std::vector<RegexMatch> Regex::allMatches(std::string_view text) const {
    std::vector<RegexMatch> matches;
    Run run(compiled_->pattern.get(), text);
    // Empty matches count as well, and ICU steps past each one, so the loop ends: a* on "baa"
    // matches at 0, 1 and 3.
    if (!run.ok()) return matches;
    while (run.findNext()) matches.push_back(run.current());
    return matches;
}

} // namespace core
