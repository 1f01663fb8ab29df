/*
 * Parses text into a tree owned by JsonDocument and matches JSON names against camel-case keys.
 * The limited parse first walks the text with a counter that builds nothing, then hands it to the
 * plain parse, so an accepted text is read twice. camelCaseKey builds the camel form and
 * camelCaseKeyEquals compares against it character by character; both hold the same rules, so a
 * change in one must be made in the other.
 */
#include "Models/Coding/JsonDocument.h"

#include <nlohmann/json.hpp>

namespace {

// Counts values as the parser meets them and stops it past the limit.
struct JsonValueCounter {
    using json = nlohmann::json;

    std::size_t limit = 0;
    std::size_t count = 0;
    bool overLimit = false;

    bool value() {
        // With a limit of 2 the third value makes count 3, sets overLimit, and the false returned
        // here ends the pass.
        if (++count <= limit) return true;
        overLimit = true;
        return false;
    }
    bool null() { return value(); }
    bool boolean(bool) { return value(); }
    bool number_integer(json::number_integer_t) { return value(); }
    bool number_unsigned(json::number_unsigned_t) { return value(); }
    bool number_float(json::number_float_t, const json::string_t&) { return value(); }
    bool string(json::string_t&) { return value(); }
    bool binary(json::binary_t&) { return value(); }
    bool start_object(std::size_t) { return value(); }
    bool key(json::string_t&) { return true; }
    bool end_object() { return true; }
    bool start_array(std::size_t) { return value(); }
    bool end_array() { return true; }
    // Ends the pass with overLimit still false, so malformed text goes on to the plain parse,
    // which reports the syntax failure.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }
};

} // namespace

// A moved-from document holds no tree, so root() must not be called on it. These members are
// defined here because the header sees the JSON type only as a forward declaration.
JsonDocument::JsonDocument() : root_(std::make_unique<nlohmann::json>()) {}
JsonDocument::JsonDocument(JsonDocument&&) noexcept = default;
JsonDocument& JsonDocument::operator=(JsonDocument&&) noexcept = default;
JsonDocument::~JsonDocument() = default;

Decoded<JsonDocument> JsonDocument::parse(std::string_view bytes) {
    JsonDocument document;
    // Parse without exceptions: a malformed body gives a discarded value.
    *document.root_ = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (document.root_->is_discarded())
        return std::unexpected(DecodeError{DecodeError::Kind::dataCorrupted, {}, "the data isn't valid JSON"});
    return document;
}

Decoded<JsonDocument> JsonDocument::parse(std::string_view bytes, std::size_t maxValues) {
    JsonValueCounter counter;
    counter.limit = maxValues;
    // The result is ignored because false means either malformed text or too many values;
    // overLimit tells them apart.
    nlohmann::json::sax_parse(bytes.begin(), bytes.end(), &counter);
    if (counter.overLimit)
        return std::unexpected(DecodeError{
            DecodeError::Kind::dataCorrupted, {}, "the data holds more than " + std::to_string(maxValues) + " values"});
    return parse(bytes);
}

std::string camelCaseKey(std::string_view key) {
    const size_t first = key.find_first_not_of('_');
    if (first == std::string_view::npos) return std::string(key);
    const size_t last = key.find_last_not_of('_');
    const std::string_view leading = key.substr(0, first);
    const std::string_view trailing = key.substr(last + 1);
    const std::string_view middle = key.substr(first, last - first + 1);

    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (start <= middle.size()) {
        size_t end = middle.find('_', start);
        if (end == std::string_view::npos) end = middle.size();
        // Doubled underscores leave empty pieces, which are dropped: "a__b" gives "a" and "b".
        if (end > start) pieces.push_back(middle.substr(start, end - start));
        start = end + 1;
    }
    // A lone piece keeps its case: "_URL" stays as it is, while "URL_ID" becomes "urlId".
    if (pieces.size() <= 1) return std::string(key);

    // ASCII letters only, so the bytes of other UTF-8 characters pass through unchanged whatever
    // the locale.
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
    std::string camel(leading);
    for (size_t i = 0; i < pieces.size(); ++i) {
        for (size_t j = 0; j < pieces[i].size(); ++j) {
            const char c = pieces[i][j];
            camel.push_back(i > 0 && j == 0 ? upper(c) : lower(c));
        }
    }
    camel.append(trailing);
    return camel;
}

bool camelCaseKeyEquals(std::string_view name, std::string_view key) {
    const size_t first = name.find_first_not_of('_');
    if (first == std::string_view::npos) return name == key;
    const size_t last = name.find_last_not_of('_');
    const std::string_view middle = name.substr(first, last - first + 1);
    size_t innerUnderscores = 0;
    for (char c : middle) innerUnderscores += c == '_';
    if (innerUnderscores == 0) return name == key;
    // Only inner underscores vanish, so "user_id" needs a key of 7 - 1 = 6 characters. This check
    // also keeps the key[k++] reads below in range.
    if (name.size() - innerUnderscores != key.size()) return false;
    // One piece left after dropping empty ones ("a__" has none inside) keeps the name unchanged.
    size_t pieces = 0;
    for (size_t i = 0; i < middle.size(); ++i) pieces += middle[i] != '_' && (i == 0 || middle[i - 1] == '_');
    if (pieces <= 1) return name == key;

    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
    size_t k = 0;
    for (size_t i = 0; i < first; ++i)
        if (key[k++] != '_') return false;
    bool firstPiece = true;
    for (size_t i = 0; i < middle.size(); ++i) {
        const char c = middle[i];
        if (c == '_') continue;
        const bool startsPiece = i == 0 || middle[i - 1] == '_';
        // Stays false from the second piece on, so in "user_id" the u is expected in lower case
        // and the i as I.
        if (startsPiece && i != 0) firstPiece = false;
        const char expected = (startsPiece && !firstPiece) ? upper(c) : lower(c);
        if (key[k++] != expected) return false;
    }
    for (size_t i = last + 1; i < name.size(); ++i)
        if (key[k++] != '_') return false;
    return true;
}
