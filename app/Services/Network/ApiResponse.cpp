/*
 * Reads the code and message of a reply, either strictly through JsonObjectReader or leniently
 * from a raw JSON value, without looking at its payload.
 */
#include "Services/Network/ApiResponse.h"

#include <nlohmann/json.hpp>

#include <cstdint>

#include "platform/core/JsonValue.h"

Decoded<SimpleApiResponse> readSimpleApiResponse(JsonObjectReader& r) {
    SimpleApiResponse envelope;
    r.required("code", envelope.code);
    r.optional("msg", envelope.msg);
    return r.finish(std::move(envelope));
}

std::optional<SimpleApiResponse> readEnvelopeHead(const nlohmann::json& value) {
    if (!value.is_object()) return std::nullopt;
    const auto code = value.find("code");
    if (code == value.end()) return std::nullopt;
    SimpleApiResponse head;
    // A code beyond the signed range is no success code, whatever else it is.
    if (code->is_number_unsigned() && code->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) {
        // Clamped and not rejected, so 9223372036854775808 still counts as an envelope, and its
        // code, being neither 0 nor 200, fails isSuccess().
        head.code = INT64_MAX;
    } else if (std::optional<int64_t> number = core::JsonValue(*code).wholeNumber()) {
        head.code = *number;
    } else {
        // A code that is no whole number means no envelope at all, not a failure.
        return std::nullopt;
    }
    if (const auto msg = value.find("msg"); msg != value.end() && msg->is_string()) head.msg = msg->get<std::string>();
    return head;
}
