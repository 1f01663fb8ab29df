/*
 * Defines the parts of the writer that need the complete nlohmann::json type, which the header
 * only forward-declares; that is also why the move constructor and destructor are defaulted here.
 * The header's templates change the object only through member() and the helpers built on it.
 */
#include "Models/Coding/JsonObjectWriter.h"

#include <nlohmann/json.hpp>

JsonObjectWriter::JsonObjectWriter(DecodeOptions options)
    : options_(options),
      object_(std::make_unique<nlohmann::json>(nlohmann::json::object())) {}

JsonObjectWriter::JsonObjectWriter(JsonObjectWriter&&) noexcept = default;
JsonObjectWriter::~JsonObjectWriter() = default;

std::string JsonObjectWriter::dump() const {
    // Bytes that are not valid UTF-8 come out as U+FFFD, where the library's default handler would
    // throw.
    return object_->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// operator[] adds a null for a new key and returns the existing value for a known one, so writing
// a key twice overwrites it.
nlohmann::json& JsonObjectWriter::member(std::string_view key) { return (*object_)[std::string(key)]; }

void JsonObjectWriter::writeNull(std::string_view key) { member(key) = nullptr; }

void JsonObjectWriter::adopt(std::string_view key, JsonObjectWriter&& nested) {
    member(key) = std::move(*nested.object_);
}

void JsonObjectWriter::beginList(std::string_view key) { member(key) = nlohmann::json::array(); }

void JsonObjectWriter::append(std::string_view key, JsonObjectWriter&& nested) {
    member(key).push_back(std::move(*nested.object_));
}
