/*
 * Turns AMFValue trees into AMF0 bytes and back. encode writes a marker byte and the payload that
 * goes with it, calling itself for nested values; encodeAll joins several values end to end.
 * decodeAll runs a Reader over the bytes, taking one value after another until the input is used
 * up, and Reader recurses in the same way for objects and arrays. A failure at any depth comes
 * back as nullopt, so decoding gives the whole list or nothing.
 */
#include "platform/media/streaming/AMF0.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace media::rtmp {

namespace {

enum Marker : std::uint8_t {
    NumberMarker = 0x00,
    BooleanMarker = 0x01,
    StringMarker = 0x02,
    ObjectMarker = 0x03,
    NullMarker = 0x05,
    UndefinedMarker = 0x06,
    EcmaArrayMarker = 0x08,
    ObjectEndMarker = 0x09,
    StrictArrayMarker = 0x0A,
    LongStringMarker = 0x0C,
};

// Bounds the recursion of Reader::value, so deeply nested input cannot exhaust the stack. The
// outermost value has depth 0, so 33 levels decode and a 34th fails the whole input.
constexpr int maximumDepth = 32;

void putU16(std::string& out, std::size_t v) {
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
    out.push_back(static_cast<char>(v & 0xFF));
}

void putU32(std::string& out, std::size_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

void putName(std::string& out, std::string_view name) {
    putU16(out, name.size());
    out.append(name);
}

void putProperties(std::string& out, const std::vector<std::pair<std::string, AMFValue>>& properties) {
    for (const auto& [name, value] : properties) {
        putName(out, name);
        encode(value, out);
    }
    // The length is passed because the literal would otherwise end at its first zero byte and
    // append nothing. The two bytes are an empty name, which tells properties() that the end
    // marker follows.
    out.append("\x00\x00", 2);
    out.push_back(static_cast<char>(ObjectEndMarker));
}

// A cursor over bytes it does not own, so the caller's buffer must outlive it. A failed read can
// leave the position in the middle of a value, so decoding stops there.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool atEnd() const { return position_ >= bytes_.size(); }

    std::optional<AMFValue> value(int depth = 0) {
        if (depth > maximumDepth) return std::nullopt;
        const auto marker = byte();
        if (!marker) return std::nullopt;
        AMFValue v;
        switch (*marker) {
        case NumberMarker: {
            auto raw = u64();
            if (!raw) return std::nullopt;
            v.type = AMFValue::Type::Number;
            v.number = std::bit_cast<double>(*raw);
            return v;
        }
        case BooleanMarker: {
            auto b = byte();
            if (!b) return std::nullopt;
            v.type = AMFValue::Type::Boolean;
            v.boolean = *b != 0;
            return v;
        }
        case StringMarker:
        case LongStringMarker: {
            const std::optional<std::uint64_t> length = *marker == StringMarker ? readBigEndian(2) : readBigEndian(4);
            if (!length) return std::nullopt;
            auto text = take(*length);
            if (!text) return std::nullopt;
            v.type = AMFValue::Type::String;
            v.string = std::string(*text);
            return v;
        }
        case ObjectMarker:
            v.type = AMFValue::Type::Object;
            if (!properties(v.properties, depth)) return std::nullopt;
            return v;
        case EcmaArrayMarker:
            // The count is read only to step over it: the end marker closes the list, so a count
            // that disagrees with the properties is accepted.
            if (!u32()) return std::nullopt;
            v.type = AMFValue::Type::EcmaArray;
            if (!properties(v.properties, depth)) return std::nullopt;
            return v;
        case StrictArrayMarker: {
            auto count = u32();
            // Each item takes at least its marker byte, so a count above the size of the input
            // cannot be met and is refused before an item is read.
            if (!count || *count > bytes_.size()) return std::nullopt;
            v.type = AMFValue::Type::StrictArray;
            for (std::uint32_t i = 0; i < *count; ++i) {
                auto item = value(depth + 1);
                if (!item) return std::nullopt;
                v.items.push_back(std::move(*item));
            }
            return v;
        }
        case NullMarker: v.type = AMFValue::Type::Null; return v;
        case UndefinedMarker: v.type = AMFValue::Type::Undefined; return v;
        default: return std::nullopt;
        }
    }

private:
    // Reads names and values until an empty name, which must be followed by the end marker; input
    // that stops earlier fails. Repeated names are all kept, in order.
    bool properties(std::vector<std::pair<std::string, AMFValue>>& out, int depth) {
        for (;;) {
            auto length = u16();
            if (!length) return false;
            auto name = take(*length);
            if (!name) return false;
            if (*length == 0) {
                auto end = byte();
                return end && *end == ObjectEndMarker;
            }
            auto item = value(depth + 1);
            if (!item) return false;
            out.emplace_back(std::string(*name), std::move(*item));
        }
    }
    // The one place where position_ moves. It never passes the end, so the subtraction cannot
    // wrap, and comparing what remains avoids an overflow in position_ + n. On failure nothing is
    // consumed. The view points into the input, so callers copy the text they keep.
    std::optional<std::string_view> take(std::size_t n) {
        if (bytes_.size() - position_ < n) return std::nullopt;
        auto part = bytes_.substr(position_, n);
        position_ += n;
        return part;
    }
    std::optional<std::uint8_t> byte() {
        auto b = take(1);
        if (!b) return std::nullopt;
        return static_cast<std::uint8_t>((*b)[0]);
    }
    std::optional<std::uint64_t> readBigEndian(std::size_t n) {
        auto b = take(n);
        if (!b) return std::nullopt;
        std::uint64_t v = 0;
        // The cast stops bytes from 0x80 up being sign-extended over the higher bits. Bytes 01 02
        // give (1 << 8) | 2 = 258.
        for (char c : *b) v = (v << 8) | static_cast<std::uint8_t>(c);
        return v;
    }
    std::optional<std::uint16_t> u16() {
        auto v = readBigEndian(2);
        if (!v) return std::nullopt;
        return static_cast<std::uint16_t>(*v);
    }
    std::optional<std::uint32_t> u32() {
        auto v = readBigEndian(4);
        if (!v) return std::nullopt;
        return static_cast<std::uint32_t>(*v);
    }
    std::optional<std::uint64_t> u64() { return readBigEndian(8); }

    std::string_view bytes_;
    std::size_t position_ = 0;
};

} // namespace

AMFValue AMFValue::makeNumber(double value) {
    AMFValue v;
    v.type = Type::Number;
    v.number = value;
    return v;
}

AMFValue AMFValue::makeBoolean(bool value) {
    AMFValue v;
    v.type = Type::Boolean;
    v.boolean = value;
    return v;
}

AMFValue AMFValue::makeString(std::string value) {
    AMFValue v;
    v.type = Type::String;
    v.string = std::move(value);
    return v;
}

AMFValue AMFValue::makeNull() { return AMFValue{}; }

AMFValue AMFValue::makeObject(std::vector<std::pair<std::string, AMFValue>> properties) {
    AMFValue v;
    v.type = Type::Object;
    v.properties = std::move(properties);
    return v;
}

// Searches in order, so the first of several equal names wins. The pointer refers into properties
// and can dangle once that vector changes.
const AMFValue* AMFValue::property(std::string_view name) const {
    for (const auto& [key, value] : properties)
        if (key == name) return &value;
    return nullptr;
}

std::string AMFValue::stringProperty(std::string_view name) const {
    const AMFValue* v = property(name);
    return v && v->type == Type::String ? v->string : std::string();
}

void encode(const AMFValue& value, std::string& out) {
    switch (value.type) {
    case AMFValue::Type::Number: {
        out.push_back(static_cast<char>(NumberMarker));
        // The bits of the double go out highest byte first: 1.0 (0x3FF0000000000000) becomes 3F F0
        // and six zero bytes.
        const auto raw = std::bit_cast<std::uint64_t>(value.number);
        for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<char>((raw >> shift) & 0xFF));
        break;
    }
    case AMFValue::Type::Boolean:
        out.push_back(static_cast<char>(BooleanMarker));
        out.push_back(value.boolean ? 1 : 0);
        break;
    case AMFValue::Type::String:
        // Two length bytes reach 65535; from 65536 bytes on, the long form with four is used.
        if (value.string.size() > 0xFFFF) {
            out.push_back(static_cast<char>(LongStringMarker));
            putU32(out, value.string.size());
        } else {
            out.push_back(static_cast<char>(StringMarker));
            putU16(out, value.string.size());
        }
        out.append(value.string);
        break;
    case AMFValue::Type::Object:
        out.push_back(static_cast<char>(ObjectMarker));
        putProperties(out, value.properties);
        break;
    case AMFValue::Type::EcmaArray:
        out.push_back(static_cast<char>(EcmaArrayMarker));
        putU32(out, value.properties.size());
        putProperties(out, value.properties);
        break;
    case AMFValue::Type::StrictArray:
        out.push_back(static_cast<char>(StrictArrayMarker));
        putU32(out, value.items.size());
        for (const auto& item : value.items) encode(item, out);
        break;
    case AMFValue::Type::Null: out.push_back(static_cast<char>(NullMarker)); break;
    case AMFValue::Type::Undefined: out.push_back(static_cast<char>(UndefinedMarker)); break;
    }
}

std::string encodeAll(const std::vector<AMFValue>& values) {
    std::string out;
    for (const auto& v : values) encode(v, out);
    return out;
}

// Empty input gives an empty list, not nullopt. A decoded value has consumed at least its marker,
// so the loop always advances.
std::optional<std::vector<AMFValue>> decodeAll(std::string_view bytes) {
    Reader reader(bytes);
    std::vector<AMFValue> values;
    while (!reader.atEnd()) {
        auto v = reader.value();
        if (!v) return std::nullopt;
        values.push_back(std::move(*v));
    }
    return values;
}

} // namespace media::rtmp
