#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// A read-only view of one JSON value (or of a missing one) that reads by exact kind. Records
// build on it: an id is read with int64() and never comes from 88.5 or true; a price with
// number(); a flag with boolean(). No conversion has undefined behaviour: a float outside the
// integer range, NaN or an unsigned value above INT64_MAX reads as absent.
//
// The view holds a pointer: the JSON it looks at must outlive it.
class JsonValue {
public:
    enum class Kind { missing, null, boolean, signedInteger, unsignedInteger, floating, string, array, object };

    // A missing value.
    JsonValue() = default;
    JsonValue(const nlohmann::json& value) : value_(&value) {}
    // nullptr stands for a missing value.
    explicit JsonValue(const nlohmann::json* value) : value_(value) {}

    // The member `key` of an object; missing when this is not an object or has no such key.
    JsonValue operator[](std::string_view key) const;
    // The item at `index` of a list; missing when this is not a list or is too short.
    JsonValue at(size_t index) const;

    Kind kind() const;
    bool isMissing() const { return value_ == nullptr; }
    // Missing or JSON null: what an optional field treats as "no value".
    bool isAbsent() const;
    bool isNull() const;
    bool isInteger() const;
    // A float with no fraction, such as 88.0 (not an integer kind).
    bool isWholeFloat() const;
    bool isNumber() const;
    bool isString() const;
    bool isArray() const;
    bool isObject() const;

    // Only from an integer kind that fits.
    std::optional<int64_t> int64() const;
    // Only from an integer kind that is not negative.
    std::optional<uint64_t> uint64() const;
    // From an integer kind, or from a whole-valued float that fits in int64.
    std::optional<int64_t> wholeNumber() const;
    // From any number.
    std::optional<double> number() const;
    std::optional<bool> boolean() const;
    std::optional<std::string> string() const;

    const nlohmann::json* raw() const { return value_; }

private:
    const nlohmann::json* value_ = nullptr;
};

// Whether a double converts to int64 without overflow (fraction aside).
bool fitsInt64(double value);

} // namespace core
