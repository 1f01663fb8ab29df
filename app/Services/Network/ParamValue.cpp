/*
 * Turns parameter values into the two forms a request needs, query text and JSON. toJson() walks
 * nested lists and dictionaries recursively. paramsToJson() uses it for bodies and queryText() for
 * lists and dictionaries, so a nested value is written the same way in both.
 */
#include "Services/Network/ParamValue.h"

#include <charconv>

#include <nlohmann/json.hpp>

ParamValue::ParamValue(const std::vector<std::string>& texts) {
    List list;
    list.reserve(texts.size());
    for (const std::string& text : texts) list.emplace_back(text);
    value_ = std::move(list);
}

ParamValue::ParamValue(const std::vector<int64_t>& numbers) {
    List list;
    list.reserve(numbers.size());
    for (int64_t number : numbers) list.emplace_back(static_cast<long long>(number));
    value_ = std::move(list);
}

void ParamValue::toJson(nlohmann::json& out) const {
    std::visit(
        [&out](const auto& value) {
            using V = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<V, List>) {
                out = nlohmann::json::array();
                for (const ParamValue& element : value) {
                    nlohmann::json item;
                    element.toJson(item);
                    out.push_back(std::move(item));
                }
            } else if constexpr (std::is_same_v<V, Dictionary>) {
                out = nlohmann::json::object();
                // out[key] finds an existing member or creates one, so the last of two equal keys
                // wins.
                for (const auto& [key, element] : value) element.toJson(out[key]);
            } else {
                out = value;
            }
        },
        value_);
}

std::string ParamValue::queryText() const {
    if (const auto* text = std::get_if<std::string>(&value_)) return *text;
    if (const auto* integer = std::get_if<int64_t>(&value_)) return std::to_string(*integer);
    if (const auto* flag = std::get_if<bool>(&value_)) return *flag ? "true" : "false";
    if (const auto* number = std::get_if<double>(&value_)) {
        // The shortest form of 3.0 is "3", which becomes "3.0"; 0.5 and 1e+30 stay as they are.
        // Searching for "n" as well keeps ".0" off inf and nan.
        char buffer[64];
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, *number);
        std::string text(buffer, ec == std::errc() ? end : buffer);
        if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
        return text;
    }
    nlohmann::json json;
    toJson(json);
    // Invalid UTF-8 is replaced with U+FFFD, where the default error handler would throw.
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string paramsToJson(const Params& params) {
    nlohmann::json object = nlohmann::json::object();
    // nlohmann::json sorts object keys, so the body does not keep the order of params.
    for (const auto& [key, value] : params) value.toJson(object[key]);
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
