/*
 * Converts single JSON values to and from C++ types through two overload sets, readKind and
 * writeKind, picked by the C++ type. List and map overloads go through shared templates that call
 * the scalar overload for each element and put the element's index or name in front of its error.
 * A failed read sets `why` and leaves `out` as it was, which callers can rely on. The options
 * matter only to dates; the other overloads ignore them or pass them on.
 */
#include "Models/Coding/JsonKinds.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "Models/Coding/ApiDateReader.h"
#include "platform/core/JsonValue.h"

namespace {

// The shared tail of the mismatch messages, as in "expected a string, found null".
std::string found(const nlohmann::json& value) { return std::string(", found ") + jsonkind::kindName(value); }

template <class T, class Read>
bool readList(const nlohmann::json& value, std::vector<T>& out, std::string& why, const DecodeOptions& options,
              Read readElement) {
    if (!value.is_array()) {
        why = "expected an array" + found(value);
        return false;
    }
    // Elements gather in a local list and reach `out` only once the last one has been read, so a
    // failure halfway leaves no partial list behind.
    std::vector<T> list;
    list.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        T element{};
        if (!readElement(value[i], element, why, options)) {
            // The element's own reason is kept behind its zero-based index: a null in third place
            // of a text list gives "element 2: expected a string, found null".
            why = "element " + std::to_string(i) + ": " + why;
            return false;
        }
        list.push_back(std::move(element));
    }
    out = std::move(list);
    return true;
}

template <class T>
bool readMap(const nlohmann::json& value, std::map<std::string, T>& out, std::string& why,
             const DecodeOptions& options) {
    if (!value.is_object()) {
        why = "expected an object" + found(value);
        return false;
    }
    // Built aside for the same reason as in readList: `out` changes only when the whole object has
    // been read.
    std::map<std::string, T> map;
    for (auto it = value.begin(); it != value.end(); ++it) {
        T element{};
        if (!readKind(it.value(), element, why, options)) {
            // Names the member at fault, for example: member "a": expected a number, found a
            // string.
            why = "member \"" + it.key() + "\": " + why;
            return false;
        }
        map.emplace(it.key(), std::move(element));
    }
    out = std::move(map);
    return true;
}

template <class T>
void writeList(nlohmann::json& out, const std::vector<T>& value, const DecodeOptions& options) {
    // Set before the loop so that an empty vector is written as [] and not as null.
    out = nlohmann::json::array();
    for (const T& element : value) {
        nlohmann::json item;
        writeKind(item, element, options);
        out.push_back(std::move(item));
    }
}

template <class T>
void writeMap(nlohmann::json& out, const std::map<std::string, T>& value, const DecodeOptions& options) {
    // An empty map is likewise written as {} and not as null.
    out = nlohmann::json::object();
    // out[key] adds a null member, which the scalar overload then fills in place.
    for (const auto& [key, element] : value) writeKind(out[key], element, options);
}

} // namespace

// Reads a date by the options' rule. The two rules do not mix: a number fails under apiText, and a
// string fails under referenceSeconds.
bool readKind(const nlohmann::json& value, core::Date& out, std::string& why, const DecodeOptions& options) {
    if (options.dates == DateRule::referenceSeconds) {
        double seconds = 0;
        // The double overload does the kind check, so a bad value here reports "expected a number"
        // and not a date message.
        if (!readKind(value, seconds, why, options)) return false;
        out = core::Date::fromTimeIntervalSinceReferenceDate(seconds);
        return true;
    }
    if (!value.is_string()) {
        why = "expected a date string" + found(value);
        return false;
    }
    const std::string& text = value.get_ref<const std::string&>();
    if (std::optional<core::Date> date = ApiDateReader::shared().parse(text)) {
        out = *date;
        return true;
    }
    // Only the first maxTextLength bytes are quoted, so that a huge string is not repeated whole
    // in the error message.
    if (text.size() > ApiDateReader::maxTextLength) {
        why = "Cannot decode date: " + text.substr(0, ApiDateReader::maxTextLength) + "… (" +
              std::to_string(text.size()) + " characters, far too long for a date)";
        return false;
    }
    why = "Cannot decode date: " + text;
    return false;
}

// Counterpart of the date read: the same options must be used both ways, since one rule writes a
// number and the other a string.
void writeKind(nlohmann::json& out, core::Date value, const DecodeOptions& options) {
    if (options.dates == DateRule::referenceSeconds) out = value.timeIntervalSinceReferenceDate();
    else out = ApiDateReader::shared().format(value);
}

bool readKind(const nlohmann::json& value, int64_t& out, std::string& why, const DecodeOptions&) {
    // wholeNumber() decides what counts as an integer; the int overload below relies on this one
    // for the same decision.
    if (std::optional<int64_t> number = core::JsonValue(value).wholeNumber()) {
        out = *number;
        return true;
    }
    // A value that is a number but was turned down is printed itself, so 1.5 gives "expected a
    // whole number that fits in 64 bits, found 1.5"; other values are described by kind.
    why = value.is_number() ? "expected a whole number that fits in 64 bits, found " + value.dump()
                            : "expected an integer" + found(value);
    return false;
}

bool readKind(const nlohmann::json& value, int& out, std::string& why, const DecodeOptions& options) {
    int64_t wide = 0;
    if (!readKind(value, wide, why, options)) return false;
    // The range is checked while the number is still 64 bits wide, because after the cast an
    // overflow could no longer be seen. With a 32-bit int, 3000000000 fails as "integer 3000000000
    // out of range".
    if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max()) {
        why = "integer " + std::to_string(wide) + " out of range";
        return false;
    }
    out = static_cast<int>(wide);
    return true;
}

bool readKind(const nlohmann::json& value, double& out, std::string& why, const DecodeOptions&) {
    if (std::optional<double> number = core::JsonValue(value).number()) {
        out = *number;
        return true;
    }
    why = "expected a number" + found(value);
    return false;
}

// Takes true and false alone: 0 and 1 fail here. Members that may carry integers as flags are read
// by the flag methods of JsonObjectReader instead.
bool readKind(const nlohmann::json& value, bool& out, std::string& why, const DecodeOptions&) {
    if (value.is_boolean()) {
        out = value.get<bool>();
        return true;
    }
    why = "expected a boolean" + found(value);
    return false;
}

bool readKind(const nlohmann::json& value, std::string& out, std::string& why, const DecodeOptions&) {
    if (value.is_string()) {
        out = value.get_ref<const std::string&>();
        return true;
    }
    why = "expected a string" + found(value);
    return false;
}

bool readKind(const nlohmann::json& value, std::vector<std::string>& out, std::string& why,
              const DecodeOptions& options) {
    // The lambda is needed because readKind is an overloaded name, from which the template could
    // not deduce the type of Read; the call inside it selects the text overload.
    return readList(value, out, why, options,
                    [](const nlohmann::json& v, std::string& o, std::string& w, const DecodeOptions& opt) {
                        return readKind(v, o, w, opt);
                    });
}

bool readKind(const nlohmann::json& value, std::vector<int64_t>& out, std::string& why, const DecodeOptions& options) {
    // Each element passes the int64_t rules, so a single 1.5 fails the whole list.
    return readList(value, out, why, options,
                    [](const nlohmann::json& v, int64_t& o, std::string& w, const DecodeOptions& opt) {
                        return readKind(v, o, w, opt);
                    });
}

bool readKind(const nlohmann::json& value, std::vector<double>& out, std::string& why, const DecodeOptions& options) {
    return readList(value, out, why, options,
                    [](const nlohmann::json& v, double& o, std::string& w, const DecodeOptions& opt) {
                        return readKind(v, o, w, opt);
                    });
}

bool readKind(const nlohmann::json& value, std::map<std::string, std::string>& out, std::string& why,
              const DecodeOptions& options) {
    // readMap calls readKind directly, where the type of its local element selects the overload,
    // so no lambda is needed.
    return readMap(value, out, why, options);
}

bool readKind(const nlohmann::json& value, std::map<std::string, int64_t>& out, std::string& why,
              const DecodeOptions& options) {
    return readMap(value, out, why, options);
}

bool readKind(const nlohmann::json& value, std::map<std::string, double>& out, std::string& why,
              const DecodeOptions& options) {
    return readMap(value, out, why, options);
}

bool readKind(const nlohmann::json& value, std::map<std::string, bool>& out, std::string& why,
              const DecodeOptions& options) {
    return readMap(value, out, why, options);
}

// Accepts whatever comes, null included, and leaves `why` alone. The value is copied, so the
// result does not depend on the lifetime of the source document.
bool readKind(const nlohmann::json& value, nlohmann::json& out, std::string&, const DecodeOptions&) {
    out = value;
    return true;
}

void writeKind(nlohmann::json& out, int64_t value, const DecodeOptions&) { out = value; }
void writeKind(nlohmann::json& out, int value, const DecodeOptions&) { out = value; }
void writeKind(nlohmann::json& out, double value, const DecodeOptions&) { out = value; }
// Text must arrive as std::string: a bare char pointer would convert to bool and select this
// overload.
void writeKind(nlohmann::json& out, bool value, const DecodeOptions&) { out = value; }
void writeKind(nlohmann::json& out, const std::string& value, const DecodeOptions&) { out = value; }

void writeKind(nlohmann::json& out, const std::vector<std::string>& value, const DecodeOptions& options) {
    writeList(out, value, options);
}

void writeKind(nlohmann::json& out, const std::vector<int64_t>& value, const DecodeOptions& options) {
    writeList(out, value, options);
}

void writeKind(nlohmann::json& out, const std::vector<double>& value, const DecodeOptions& options) {
    writeList(out, value, options);
}

void writeKind(nlohmann::json& out, const std::map<std::string, std::string>& value, const DecodeOptions& options) {
    writeMap(out, value, options);
}

void writeKind(nlohmann::json& out, const std::map<std::string, int64_t>& value, const DecodeOptions& options) {
    writeMap(out, value, options);
}

void writeKind(nlohmann::json& out, const std::map<std::string, double>& value, const DecodeOptions& options) {
    writeMap(out, value, options);
}

void writeKind(nlohmann::json& out, const std::map<std::string, bool>& value, const DecodeOptions& options) {
    writeMap(out, value, options);
}

// Copies the value as it is, without applying the date rule to anything inside it.
void writeKind(nlohmann::json& out, const nlohmann::json& value, const DecodeOptions&) { out = value; }

namespace jsonkind {

bool isNull(const nlohmann::json& value) { return value.is_null(); }
bool isObject(const nlohmann::json& value) { return value.is_object(); }
bool isArray(const nlohmann::json& value) { return value.is_array(); }
// The guard matters because size() also answers for other kinds: an object gives its member count
// and a number gives 1. With 0, a loop over the elements does not run.
size_t arraySize(const nlohmann::json& value) { return value.is_array() ? value.size() : 0; }
// The caller must have checked that `value` is an array and that `index` is below arraySize(): the
// library does not check the range here. The reference is into `value` and lives no longer than
// it.
const nlohmann::json& arrayElement(const nlohmann::json& value, size_t index) { return value[index]; }

// The names carry their article because callers put them straight after "found ".
const char* kindName(const nlohmann::json& value) {
    switch (value.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::object: return "an object";
    case nlohmann::json::value_t::array: return "an array";
    case nlohmann::json::value_t::string: return "a string";
    case nlohmann::json::value_t::boolean: return "a boolean";
    // The library stores signed and unsigned integers as separate types; a message has no use for
    // the difference.
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: return "an integer";
    case nlohmann::json::value_t::number_float: return "a number with a fraction";
    case nlohmann::json::value_t::binary: return "binary data";
    case nlohmann::json::value_t::discarded: break;
    }
    return "an unreadable value";
}

} // namespace jsonkind
