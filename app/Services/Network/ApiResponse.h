#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Models/Coding/JsonObjectReader.h"

// The reply envelope: {"code": integer, "msg": text?, "data": T?}. Successful when code is 0 or
// 200. A document without an integer "code" is no envelope; a "data" that is present but does
// not read as T fails the whole envelope.
template <class T>
struct ApiResponse {
    int64_t code = 0;
    std::optional<std::string> msg;
    std::optional<T> data;

    bool isSuccess() const { return code == 0 || code == 200; }
};

template <class T>
Decoded<ApiResponse<T>> readApiResponse(JsonObjectReader& r, const ValueReader<T>& readData) {
    ApiResponse<T> envelope;
    r.required("code", envelope.code);
    r.optional("msg", envelope.msg);
    r.optional("data", envelope.data, readData);
    return r.finish(std::move(envelope));
}

template <class T>
ValueReader<ApiResponse<T>> envelopeReader(ValueReader<T> readData) {
    return ValueReader<ApiResponse<T>>([readData](const nlohmann::json& value, const DecodeOptions& options,
                                                  const std::string& path) -> Decoded<ApiResponse<T>> {
        if (!jsonkind::isObject(value))
            return std::unexpected(DecodeError{DecodeError::Kind::typeMismatch, path,
                                               std::string("expected an object, found ") + jsonkind::kindName(value)});
        JsonObjectReader reader(value, options, path);
        return readApiResponse(reader, readData);
    });
}

// The envelope without payload.
struct SimpleApiResponse {
    int64_t code = 0;
    std::optional<std::string> msg;

    bool isSuccess() const { return code == 0 || code == 200; }
};

Decoded<SimpleApiResponse> readSimpleApiResponse(JsonObjectReader& r);

// The code and message of a value shaped like an envelope (an object with an integer "code"),
// whatever its "data" holds; a "msg" that is not a text counts as absent. nullopt for any other
// value. A failure code read here makes the reply a failure on every road.
std::optional<SimpleApiResponse> readEnvelopeHead(const nlohmann::json& value);
