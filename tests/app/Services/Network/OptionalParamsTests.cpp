/*
 * Checks how optional arguments become request parameters. addIfPresent either appends a name and
 * value to an ordered Params list or leaves the list alone, and the two readings of that list,
 * queryText for one value and paramsToJson for the whole, are compared with fixed text.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Services/Network/OptionalParams.h"

namespace {

// An optional argument enters the dictionary only when given, after what is already there (the
// order a GET's query keeps; a body's JSON object orders its keys itself), and a given empty value
// is still given.
TEST(AddIfPresent, AddsOnlyGivenValuesInOrder) {
    struct Case {
        const char* name;
        std::optional<ParamValue> value;
        std::string json;
        // Query text of the last entry: the page's own "1" when nothing was added, otherwise the
        // text of the new value.
        std::string lastQueryText;
    };
    const Case cases[] = {
        {"absent", std::nullopt, R"({"page":1})", "1"},
        {"an integer", std::optional<int64_t>(7), R"({"extra":7,"page":1})", "7"},
        {"zero", std::optional<int>(0), R"({"extra":0,"page":1})", "0"},
        {"false", std::optional<bool>(false), R"({"extra":false,"page":1})", "false"},
        {"a text", std::optional<std::string>("价格&升序"), R"({"extra":"价格&升序","page":1})", "价格&升序"},
        {"an empty text", std::optional<std::string>(""), R"({"extra":"","page":1})", ""},
        {"a list of texts", std::optional<std::vector<std::string>>(std::vector<std::string>{"a", "b"}),
         R"({"extra":["a","b"],"page":1})", R"(["a","b"])"},
        {"an empty list of ids", std::optional<std::vector<int64_t>>(std::vector<int64_t>{}),
         R"({"extra":[],"page":1})", "[]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Params params{{"page", 1}};
        addIfPresent(params, "extra", c.value);
        const bool present = c.value.has_value();
        // An ASSERT, because front and back below need a list of the right size; with an absent
        // value both of them name "page".
        ASSERT_EQ(params.size(), present ? 2u : 1u);
        EXPECT_EQ(params.front().first, "page");
        EXPECT_EQ(params.back().first, present ? "extra" : "page");
        EXPECT_EQ(params.back().second.queryText(), c.lastQueryText);
        EXPECT_EQ(paramsToJson(params), c.json);
    }
}

// An absent value writes no placeholder: the JSON is {} and not {"status":null}.
TEST(AddIfPresent, AbsentValuesLeaveAnEmptyDictionaryEmpty) {
    Params params;
    addIfPresent(params, "status", std::optional<std::string>());
    addIfPresent(params, "game_id", std::optional<int64_t>());
    EXPECT_TRUE(params.empty());
    EXPECT_EQ(paramsToJson(params), "{}");
}

} // namespace
