#pragma once

// Internal to platform/media: AMF0, the value encoding of RTMP commands.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace media::rtmp {

struct AMFValue {
    enum class Type { Number, Boolean, String, Object, Null, Undefined, EcmaArray, StrictArray };

    Type type = Type::Null;
    double number = 0;
    bool boolean = false;
    std::string string;
    std::vector<std::pair<std::string, AMFValue>> properties; // objects and ECMA arrays
    std::vector<AMFValue> items;                              // strict arrays

    static AMFValue makeNumber(double value);
    static AMFValue makeBoolean(bool value);
    static AMFValue makeString(std::string value);
    static AMFValue makeNull();
    static AMFValue makeObject(std::vector<std::pair<std::string, AMFValue>> properties);

    // The property of an object or ECMA array; null when absent.
    const AMFValue* property(std::string_view name) const;
    // The text of a string property; empty when absent or not a string.
    std::string stringProperty(std::string_view name) const;
};

void encode(const AMFValue& value, std::string& out);
std::string encodeAll(const std::vector<AMFValue>& values);
// Every value in `bytes`, in order; none when the bytes are not well-formed AMF0.
std::optional<std::vector<AMFValue>> decodeAll(std::string_view bytes);

} // namespace media::rtmp
