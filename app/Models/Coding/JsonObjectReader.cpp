/*
 * Looks up members of one JSON object and keeps the first failure met. requiredMember and
 * presentMember are the gate for the reading templates in the header: once a failure is kept they
 * return null, so later reads through them add nothing. The flag methods share readFlag and differ
 * in what they do with a value of another kind. Nested readers point back to their parent, which
 * must outlive them, and work out a path only on request.
 */
#include "Models/Coding/JsonObjectReader.h"

#include <nlohmann/json.hpp>

#include "Models/Coding/JsonDocument.h"
#include "Models/Coding/MemberReads.h"
#include "platform/core/JsonValue.h"

namespace {

// Reads a flag member by the shared first steps of the three flag rules: an integer (1 is yes,
// any other integer no), else a boolean. `otherKind` tells a value of neither kind apart from an
// absent or null member.
std::optional<bool> readFlag(const nlohmann::json* value, bool& otherKind) {
    otherKind = false;
    if (!value || value->is_null()) return std::nullopt;
    if (value->is_number()) {
        // A whole number (3.0 included) is an integer; any other number is of another kind.
        if (std::optional<int64_t> number = core::JsonValue(*value).wholeNumber()) return *number == 1;
        // A number such as 1.5 lands here: the strict reading fails on it, while the lenient one
        // gives none.
        otherKind = true;
        return std::nullopt;
    }
    if (value->is_boolean()) return value->get<bool>();
    otherKind = true;
    return std::nullopt;
}

} // namespace

// The object is held by reference, so the document behind it must outlive the reader.
JsonObjectReader::JsonObjectReader(const nlohmann::json& object, DecodeOptions options, std::string path)
    : object_(object),
      options_(options),
      path_(std::move(path)) {}

// The new reader starts with no failure of its own; the parent learns of one only when it takes
// the nested result. `key` is kept as a view, so its text must outlive the reader too.
JsonObjectReader::JsonObjectReader(const nlohmann::json& object, const JsonObjectReader& parent, std::string_view key,
                                   std::optional<size_t> index)
    : object_(object),
      options_(parent.options_),
      parent_(&parent),
      key_(key),
      index_(index) {}

std::string JsonObjectReader::path() const {
    if (!parent_) return path_;
    // Climbs to the root reader. With a root path of "data", key "list" and index 2 this gives
    // "data.list[2]", and pathOf("id") then gives "data.list[2].id".
    std::string path = parent_->pathOf(key_);
    if (index_) path += "[" + std::to_string(*index_) + "]";
    return path;
}

const nlohmann::json* JsonObjectReader::find(std::string_view key) const {
    // A value that is not an object behaves like one without members.
    if (!object_.is_object()) return nullptr;
    auto exact = object_.find(key);
    if (exact != object_.end()) return &exact.value();
    if (options_.keys != KeyMatching::exactThenCamel) return nullptr;
    // The exact name has already had its chance, so it wins over a camel match; among several
    // camel matches the first in the object's order is taken.
    for (auto it = object_.begin(); it != object_.end(); ++it) {
        const std::string& name = it.key();
        // A name without an underscore keeps its form, and so already failed the exact match.
        if (name.find('_') == std::string::npos) continue;
        if (camelCaseKeyEquals(name, key)) return &it.value();
    }
    return nullptr;
}

std::string JsonObjectReader::pathOf(std::string_view key) const {
    std::string path = this->path();
    if (path.empty()) return std::string(key);
    path.append(".").append(key);
    return path;
}

void JsonObjectReader::fail(DecodeError error) {
    // Later failures are dropped, so the error names the first member that went wrong.
    if (!failed_) failed_ = std::move(error);
}

void JsonObjectReader::fail(std::string_view key, DecodeError::Kind kind, std::string message) {
    fail(DecodeError{kind, pathOf(key), std::move(message)});
}

void JsonObjectReader::failKind(std::string_view key, const std::string& why) {
    fail(key, DecodeError::Kind::typeMismatch, why);
}

const nlohmann::json* JsonObjectReader::requiredMember(std::string_view key) {
    if (failed_) return nullptr;
    MemberReads::tell(key, MemberReads::Rule::required);
    const nlohmann::json* value = find(key);
    if (!value) {
        fail(key, DecodeError::Kind::keyNotFound, "no value for the required key \"" + std::string(key) + "\"");
        return nullptr;
    }
    // Null is reported apart from absent, as valueNotFound instead of keyNotFound.
    if (value->is_null()) {
        fail(key, DecodeError::Kind::valueNotFound, "the required key \"" + std::string(key) + "\" is null");
        return nullptr;
    }
    return value;
}

const nlohmann::json* JsonObjectReader::presentMember(std::string_view key, MemberReads::Rule rule) const {
    if (failed_) return nullptr;
    MemberReads::tell(key, rule);
    const nlohmann::json* value = find(key);
    // Absent and null count the same here; a value of the wrong kind is still returned, and the
    // caller decides about it.
    if (!value || value->is_null()) return nullptr;
    return value;
}

void JsonObjectReader::lenientFlag(std::string_view key, std::optional<bool>& out) const {
    MemberReads::tell(key, MemberReads::Rule::optional);
    bool otherKind = false;
    // Runs even after an earlier failure, unlike the strict reading; finish() discards the record
    // in that case anyway.
    out = readFlag(find(key), otherKind);
}

void JsonObjectReader::tolerantFlag(std::string_view key, bool& out, bool fallback) const {
    MemberReads::tell(key, MemberReads::Rule::defaulted);
    bool otherKind = false;
    out = readFlag(find(key), otherKind).value_or(fallback);
}

void JsonObjectReader::strictFlag(std::string_view key, bool& out, bool fallback) {
    std::optional<bool> flag;
    readStrictFlag(key, flag, MemberReads::Rule::defaulted);
    // The flag is also none after a failure, so `out` gets the fallback then too, and finish()
    // returns the error.
    out = flag.value_or(fallback);
}

void JsonObjectReader::strictFlag(std::string_view key, std::optional<bool>& out) {
    readStrictFlag(key, out, MemberReads::Rule::optional);
}

void JsonObjectReader::readStrictFlag(std::string_view key, std::optional<bool>& out, MemberReads::Rule rule) {
    if (failed_) return;
    MemberReads::tell(key, rule);
    const nlohmann::json* value = find(key);
    bool otherKind = false;
    out = readFlag(value, otherKind);
    // otherKind is set only for a member that exists, so `value` is not null here.
    if (otherKind) failKind(key, std::string("expected an integer or a boolean, found ") + jsonkind::kindName(*value));
}

std::optional<bool> decodeBoolFromInt(const JsonObjectReader& in, std::string_view forKey) {
    std::optional<bool> flag;
    in.lenientFlag(forKey, flag);
    return flag;
}
