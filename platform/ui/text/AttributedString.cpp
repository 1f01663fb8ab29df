/*
 * Holds styled text as one UTF-8 string plus a list of runs that lie in order, without gaps, and
 * together cover all length_ characters. Positions count code points, not bytes; byteOffset
 * converts them for callers that need bytes. Text enters through append, which repairs it before
 * counting, and restyling goes through apply, which splits runs at the edges of the range. Both
 * finish with normalize, so neighbouring runs with equal attributes are joined again.
 */
#include "platform/ui/text/AttributedString.h"

#include <glib.h>

#include <algorithm>

namespace ui {

namespace {

// Text from the network may be broken UTF-8; the text engine needs it valid, so broken bytes
// become U+FFFD here, once.
std::string validUtf8(const std::string& text) {
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
    gchar* fixed = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string result(fixed);
    // The repaired text is GLib's allocation, so it is copied out and then released with g_free.
    g_free(fixed);
    return result;
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), one per code point: "é" is
// two bytes but counts once.
std::size_t characterCount(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(),
                                                  [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

template <typename T>
void overlay(std::optional<T>& base, const std::optional<T>& top) {
    if (top) base = top;
}

} // namespace

TextAttributes TextAttributes::merged(const TextAttributes& other) const {
    TextAttributes result = *this;
    overlay(result.font, other.font);
    overlay(result.foregroundColor, other.foregroundColor);
    overlay(result.backgroundColor, other.backgroundColor);
    // None means "not given" here, so merging cannot remove an underline or strikethrough;
    // setAttributes can, as it replaces the attributes.
    if (other.underlineStyle != UnderlineStyle::None) result.underlineStyle = other.underlineStyle;
    overlay(result.underlineColor, other.underlineColor);
    if (other.strikethroughStyle != UnderlineStyle::None) result.strikethroughStyle = other.strikethroughStyle;
    overlay(result.strikethroughColor, other.strikethroughColor);
    overlay(result.kern, other.kern);
    overlay(result.baselineOffset, other.baselineOffset);
    overlay(result.paragraphStyle, other.paragraphStyle);
    return result;
}

AttributedString::AttributedString(std::string text, TextAttributes attributes) {
    append(text, attributes);
}

void AttributedString::append(const AttributedString& other) {
    const std::size_t offset = length_;
    text_ += other.text_;
    length_ += other.length_;
    for (Run run : other.runs_) {
        // The other string's runs start at 0, so they move up by this string's length before the
        // append.
        run.range.location += offset;
        runs_.push_back(std::move(run));
    }
    normalize();
}

void AttributedString::append(const std::string& text, const TextAttributes& attributes) {
    const std::string valid = validUtf8(text);
    const std::size_t count = characterCount(valid);
    if (count == 0) return;
    runs_.push_back({{length_, count}, attributes});
    text_ += valid;
    length_ += count;
    normalize();
}

void AttributedString::addAttributes(const TextAttributes& attributes, Range range) { apply(attributes, range, true); }

void AttributedString::setAttributes(const TextAttributes& attributes, Range range) { apply(attributes, range, false); }

void AttributedString::apply(const TextAttributes& attributes, Range range, bool merge) {
    const std::size_t begin = std::min(range.location, length_);
    // The length is cut to what remains before it is added, so a huge length meaning "to the end"
    // cannot overflow the sum.
    const std::size_t end = std::min(length_, begin + std::min(range.length, length_ - begin));
    if (begin == end) return;
    std::vector<Run> result;
    for (const Run& run : runs_) {
        const std::size_t runBegin = run.range.location, runEnd = run.range.location + run.range.length;
        // Clamping the range to the run gives up to three pieces: characters 3 to 7 of a run 0 to
        // 10 leave 0-3 and 7-10 with the old attributes and 3-7 with the new. For a run outside
        // the range both cuts fall on the same edge, so it is kept whole.
        const std::size_t cutBegin = std::clamp(begin, runBegin, runEnd), cutEnd = std::clamp(end, runBegin, runEnd);
        if (cutBegin > runBegin) result.push_back({{runBegin, cutBegin - runBegin}, run.attributes});
        if (cutEnd > cutBegin)
            result.push_back({{cutBegin, cutEnd - cutBegin}, merge ? run.attributes.merged(attributes) : attributes});
        if (runEnd > cutEnd) result.push_back({{cutEnd, runEnd - cutEnd}, run.attributes});
    }
    runs_ = std::move(result);
    normalize();
}

void AttributedString::normalize() {
    std::vector<Run> joined;
    for (Run& run : runs_) {
        if (run.range.length == 0) continue;
        if (!joined.empty() && joined.back().attributes == run.attributes)
            joined.back().range.length += run.range.length;
        else
            joined.push_back(std::move(run));
    }
    runs_ = std::move(joined);
}

TextAttributes AttributedString::attributesAt(std::size_t index) const {
    if (runs_.empty()) return {};
    // Runs are in order, so the first one ending after the index contains it.
    for (const Run& run : runs_)
        if (index < run.range.location + run.range.length) return run.attributes;
    // An index at or past the end takes the last run's attributes.
    return runs_.back().attributes;
}

std::size_t AttributedString::byteOffset(std::size_t index) const {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text_.size(); ++i) {
        // Only the first byte of a character is counted: in "aéb", index 2 gives byte 3. An index
        // past the last character gives the text's size in bytes.
        if ((static_cast<unsigned char>(text_[i]) & 0xC0) == 0x80) continue;
        if (characters == index) return i;
        ++characters;
    }
    return text_.size();
}

} // namespace ui
