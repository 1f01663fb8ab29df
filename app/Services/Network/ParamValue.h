#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

// One value of a request's parameter dictionary: text, an integer, a double, a boolean, or a list
// or dictionary of such values. A dictionary keeps the order its entries were given in, so a GET's
// query items go out in that order.
class ParamValue {
public:
    using List = std::vector<ParamValue>;
    using Dictionary = std::vector<std::pair<std::string, ParamValue>>;

    ParamValue(const char* text) : value_(std::string(text)) {}
    ParamValue(std::string text) : value_(std::move(text)) {}
    ParamValue(std::string_view text) : value_(std::string(text)) {}
    ParamValue(int number) : value_(static_cast<int64_t>(number)) {}
    ParamValue(long number) : value_(static_cast<int64_t>(number)) {}
    ParamValue(long long number) : value_(static_cast<int64_t>(number)) {}
    ParamValue(double number) : value_(number) {}
    ParamValue(bool flag) : value_(flag) {}
    ParamValue(List list) : value_(std::move(list)) {}
    ParamValue(Dictionary dictionary) : value_(std::move(dictionary)) {}
    ParamValue(const std::vector<std::string>& texts);
    ParamValue(const std::vector<int64_t>& numbers);

    using Storage = std::variant<std::string, int64_t, double, bool, List, Dictionary>;
    const Storage& storage() const { return value_; }

    // The text form used in a query: texts unchanged, integers in decimal, booleans as true or
    // false, doubles in their shortest round-trip form with ".0" after a whole number, lists and
    // dictionaries as compact JSON.
    std::string queryText() const;
    void toJson(nlohmann::json& out) const;

private:
    Storage value_;
};

// A request's parameter dictionary.
using Params = ParamValue::Dictionary;

// The dictionary as a compact JSON object, for a request body.
std::string paramsToJson(const Params& params);
