/*
 * Reads nlohmann JSON through a pointer that may be null, so lookups can be chained without checks
 * between them: a step that fails gives a missing value, and each later step or read on it fails
 * quietly too. The readers test the stored kind before converting, and the integer readers also
 * test the range, so a mismatch gives nullopt rather than an exception or a wrapped number.
 */
#include "platform/core/JsonValue.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace core {
using nlohmann::json;

bool fitsInt64(double value) {
    // 2^63 is exact as a double; every double below it (and at or above -2^63) converts safely.
    constexpr double limit = 9223372036854775808.0;
    // The lower bound is included because -2^63 is INT64_MIN, while 2^63 is one more than
    // INT64_MAX and must be refused.
    return std::isfinite(value) && value >= -limit && value < limit;
}

JsonValue JsonValue::operator[](std::string_view key) const {
    if (!value_ || !value_->is_object()) return {};
    const auto it = value_->find(key);
    if (it == value_->end()) return {};
    // The result points into the parent object and copies nothing, so it is valid only as long as
    // that member stays in place.
    return JsonValue(&*it);
}

JsonValue JsonValue::at(size_t index) const {
    // The size test has to come before the indexing below, which does no bounds check on a const
    // array.
    if (!value_ || !value_->is_array() || index >= value_->size()) return {};
    return JsonValue(&(*value_)[index]);
}

JsonValue::Kind JsonValue::kind() const {
    if (!value_) return Kind::missing;
    switch (value_->type()) {
    case json::value_t::null:
    case json::value_t::discarded: return Kind::null;
    case json::value_t::boolean: return Kind::boolean;
    case json::value_t::number_integer: return Kind::signedInteger;
    case json::value_t::number_unsigned: return Kind::unsignedInteger;
    case json::value_t::number_float: return Kind::floating;
    case json::value_t::string: return Kind::string;
    case json::value_t::array:
    case json::value_t::binary: return Kind::array;
    case json::value_t::object: return Kind::object;
    }
    return Kind::null;
}

bool JsonValue::isAbsent() const { return !value_ || value_->is_null(); }
bool JsonValue::isNull() const { return value_ && value_->is_null(); }
// The library's is_number_integer() is true for unsigned values as well, so both integer kinds
// pass.
bool JsonValue::isInteger() const { return value_ && value_->is_number_integer(); }
bool JsonValue::isNumber() const { return value_ && value_->is_number(); }
bool JsonValue::isString() const { return value_ && value_->is_string(); }
bool JsonValue::isArray() const { return value_ && value_->is_array(); }
bool JsonValue::isObject() const { return value_ && value_->is_object(); }

bool JsonValue::isWholeFloat() const {
    if (!value_ || !value_->is_number_float()) return false;
    const double v = value_->get<double>();
    // 88.0 equals its truncation and passes; 88.5 truncates to 88 and fails. Infinity would equal
    // its own truncation, hence the finite test.
    return std::isfinite(v) && std::trunc(v) == v;
}

std::optional<int64_t> JsonValue::int64() const {
    if (!value_) return std::nullopt;
    // Unsigned is tested first because is_number_integer() accepts it too, and reading 2^63 that
    // way would wrap to a negative number.
    if (value_->is_number_unsigned()) {
        const uint64_t v = value_->get<uint64_t>();
        if (v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
        return static_cast<int64_t>(v);
    }
    if (value_->is_number_integer()) return value_->get<int64_t>();
    return std::nullopt;
}

std::optional<uint64_t> JsonValue::uint64() const {
    if (!value_) return std::nullopt;
    if (value_->is_number_unsigned()) return value_->get<uint64_t>();
    if (value_->is_number_integer()) {
        const int64_t v = value_->get<int64_t>();
        if (v < 0) return std::nullopt;
        return static_cast<uint64_t>(v);
    }
    return std::nullopt;
}

std::optional<int64_t> JsonValue::wholeNumber() const {
    // Integers are read directly, since going through a double would round large ones, such as
    // 2^53 + 1.
    if (auto v = int64()) return v;
    if (!isWholeFloat()) return std::nullopt;
    const double v = value_->get<double>();
    // A whole float can still be far too large, such as 1e300, and casting that to an integer is
    // undefined.
    if (!fitsInt64(v)) return std::nullopt;
    return static_cast<int64_t>(v);
}

std::optional<double> JsonValue::number() const {
    if (!value_ || !value_->is_number()) return std::nullopt;
    return value_->get<double>();
}

std::optional<bool> JsonValue::boolean() const {
    if (!value_ || !value_->is_boolean()) return std::nullopt;
    return value_->get<bool>();
}

std::optional<std::string> JsonValue::string() const {
    if (!value_ || !value_->is_string()) return std::nullopt;
    return value_->get<std::string>();
}

} // namespace core
