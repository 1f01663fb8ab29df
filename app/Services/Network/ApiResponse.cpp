#include "Services/Network/ApiResponse.h"

#include <nlohmann/json.hpp>

Decoded<SimpleApiResponse> readSimpleApiResponse(JsonObjectReader& r)
{
    SimpleApiResponse envelope;
    r.required("code", envelope.code);
    r.optional("msg", envelope.msg);
    return r.finish(std::move(envelope));
}

bool looksLikeEnvelope(const nlohmann::json& value)
{
    if (!value.is_object())
        return false;
    auto code = value.find("code");
    return code != value.end() && code->is_number_integer();
}
