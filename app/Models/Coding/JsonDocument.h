#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "Models/Coding/DecodeError.h"
#include "Models/Coding/DecodeOptions.h"
#include "Models/Coding/JsonObjectReader.h"

// A parsed JSON document. Parsing is strict JSON (no comments, no trailing commas); the failure is
// a dataCorrupted DecodeError.
class JsonDocument {
public:
    static Decoded<JsonDocument> parse(std::string_view bytes);
    // The same, refusing a document of more than `maxValues` values (every object, array, string,
    // number, true, false and null counts one) by a counting pass before the tree is built, so
    // that a small text of many empty lists cannot make a tree a hundred times its size.
    static Decoded<JsonDocument> parse(std::string_view bytes, std::size_t maxValues);
    // The values a document from outside may hold: every API reply, the token renewal's among
    // them, and every live-socket message is parsed with this limit.
    static constexpr std::size_t maxOutsideValues = 500'000;

    JsonDocument(JsonDocument&&) noexcept;
    JsonDocument& operator=(JsonDocument&&) noexcept;
    ~JsonDocument();

    const nlohmann::json& root() const { return *root_; }

private:
    JsonDocument();
    std::unique_ptr<nlohmann::json> root_;
};

// Decodes a whole document: parse, then read the root by `read`.
template <class T>
Decoded<T> decodeJson(std::string_view bytes, const ValueReader<T>& read, const DecodeOptions& options = {}) {
    Decoded<JsonDocument> document = JsonDocument::parse(bytes);
    if (!document) return std::unexpected(std::move(document.error()));
    return read(document->root(), options, {});
}

template <class T>
Decoded<T> decodeJson(std::string_view bytes, RecordReader<T> read, const DecodeOptions& options = {}) {
    return decodeJson(bytes, ValueReader<T>(read), options);
}

// The camel form of a JSON name under the API decoder's key matching: "created_at" → "createdAt",
// "user_ID" → "userId", "_a_b_" → "_aB_"; names without inner underscores stay as they are.
std::string camelCaseKey(std::string_view key);
// camelCaseKey(name) == key, without building the camel form.
bool camelCaseKeyEquals(std::string_view name, std::string_view key);
