/*
 * Pins down how JsonObjectReader and JsonObjectWriter treat a member that is present, of the wrong
 * kind, null or absent. The first tests read one-member objects from objectWith through readAs,
 * which turns the outcome into text so that one table row can cover several rules. Later tests use
 * the small records Author and Sample, pages and envelopes to see failures travel outward and
 * values survive writing. The date tests set the current time zone and the listener test registers
 * a listener; both are reset afterwards, because that state is shared beyond a single test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Models/Coding/Coding.h"
#include "Services/Network/ApiResponse.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Locale.h"
#include "platform/core/TimeZone.h"

namespace {

// The member under test is "v"; `member` is its JSON text, or nullptr for an absent member.
nlohmann::json objectWith(const char* member) {
    nlohmann::json object = nlohmann::json::object();
    // Keeps the object from being empty, so an absent "v" is tested as a missing member among
    // others.
    object["other"] = 1;
    // nullptr leaves the key out, while the text "null" stores a JSON null. The tables need both,
    // as they are different inputs even where the outcome is the same.
    if (member) object["v"] = nlohmann::json::parse(member);
    return object;
}

// The rules differ in what they forgive. Required accepts neither null nor absence; optional turns
// both into no value; defaulted turns both into the fallback but still fails on a wrong kind;
// tolerant uses the fallback there too. For the integer member 88.5 the outcomes are fail, fail,
// fail and 7.
enum class Rule { required, optional, defaulted, tolerant };

// Reads "v" by `rule` into T and shows the outcome as text: "fail", "none" or the value.
template <class T>
std::string readAs(const char* member, Rule rule, T fallback, const std::function<std::string(const T&)>& show,
                   DecodeOptions options = {}) {
    const nlohmann::json object = objectWith(member);
    JsonObjectReader r(object, options);
    std::string shown;
    switch (rule) {
    case Rule::required: {
        T value{};
        r.required("v", value);
        shown = show(value);
        break;
    }
    case Rule::optional: {
        std::optional<T> value;
        r.optional("v", value);
        shown = value ? show(*value) : "none";
        break;
    }
    case Rule::defaulted: {
        // Starts out as T{} and not as the fallback, so a 7 in the result proves that the reader
        // put it there.
        T value{};
        r.defaulted("v", value, fallback);
        shown = show(value);
        break;
    }
    case Rule::tolerant: {
        T value{};
        r.tolerant("v", value, fallback);
        shown = show(value);
        break;
    }
    }
    // The failure is asked for last and outranks the text. After a failed read `shown` was still
    // built from whatever `value` held, and that text must not reach the caller.
    return r.failed() ? "fail" : shown;
}

std::string showInt(const int64_t& v) { return std::to_string(v); }
std::string showText(const std::string& v) { return v; }
// Goes through JSON because its number text keeps the decimal point: a member sent as 5 shows as
// 5.0, which tells an amount from an integer.
std::string showAmount(const double& v) {
    nlohmann::json j = v;
    return j.dump();
}
// Rounds to the nearest second, halves away from zero, so 978307300.5 shows as 978307301.
std::string showDate(const core::Date& d) {
    return std::to_string(static_cast<long long>(std::llround(d.timeIntervalSince1970)));
}

// One row of a kind table: the JSON text of the member, nullptr for absent, and the text expected
// from readAs under each rule.
struct KindCase {
    const char* member;
    const char* required;
    const char* optional;
    const char* defaulted; // fallback 7 / "dflt" / 7.5
    const char* tolerant;  // the same fallback
};

// Runs each row under the four rules. The callback fixes the type, the fallback and the way a
// value is shown, so the same loop serves integers, amounts and texts.
void runKindTable(const char* kind, const std::vector<KindCase>& cases,
                  const std::function<std::string(const char*, Rule)>& read) {
    for (const KindCase& c : cases) {
        // A null pointer must not be appended to a string, hence the replacement name for absent
        // members.
        SCOPED_TRACE(std::string(kind) + " member " + (c.member ? c.member : "<absent>"));
        EXPECT_EQ(read(c.member, Rule::required), c.required);
        EXPECT_EQ(read(c.member, Rule::optional), c.optional);
        EXPECT_EQ(read(c.member, Rule::defaulted), c.defaulted);
        EXPECT_EQ(read(c.member, Rule::tolerant), c.tolerant);
    }
}

} // namespace

TEST(CodingKinds, IntegerMemberStates) {
    // 3.0 has no fraction and reads as 3; 88.5 is refused instead of cut. 1e30 and
    // 18446744073709551615 do not fit int64_t and must fail, not wrap around. 9223372036854775807
    // is the largest value that fits and has to come back digit for digit, which a detour through
    // double would spoil by rounding it up.
    runKindTable("integer",
                 {
                     {"5", "5", "5", "5", "5"},
                     {"-12", "-12", "-12", "-12", "-12"},
                     {"3.0", "3", "3", "3", "3"},
                     {"88.5", "fail", "fail", "fail", "7"},
                     {"\"5\"", "fail", "fail", "fail", "7"},
                     {"true", "fail", "fail", "fail", "7"},
                     {"[1]", "fail", "fail", "fail", "7"},
                     {"1e30", "fail", "fail", "fail", "7"},
                     {"9223372036854775807", "9223372036854775807", "9223372036854775807", "9223372036854775807",
                      "9223372036854775807"},
                     {"18446744073709551615", "fail", "fail", "fail", "7"},
                     {"null", "fail", "none", "7", "7"},
                     {nullptr, "fail", "none", "7", "7"},
                 },
                 [](const char* member, Rule rule) { return readAs<int64_t>(member, rule, 7, showInt); });
}

TEST(CodingKinds, AmountAndTextMemberStates) {
    // A whole number is a valid amount, but a number in quotes is not: "5" fails, or gives 7.5
    // under the tolerant rule.
    runKindTable("amount",
                 {
                     {"88.5", "88.5", "88.5", "88.5", "88.5"},
                     {"5", "5.0", "5.0", "5.0", "5.0"},
                     {"\"5\"", "fail", "fail", "fail", "7.5"},
                     {"false", "fail", "fail", "fail", "7.5"},
                     {"null", "fail", "none", "7.5", "7.5"},
                     {nullptr, "fail", "none", "7.5", "7.5"},
                 },
                 [](const char* member, Rule rule) { return readAs<double>(member, rule, 7.5, showAmount); });
    // Empty text is a value in its own right. It stays empty under each rule and does not trigger
    // the fallback.
    runKindTable("text",
                 {
                     {"\"x\"", "x", "x", "x", "x"},
                     {"\"\"", "", "", "", ""},
                     {"42", "fail", "fail", "fail", "dflt"},
                     {"{}", "fail", "fail", "fail", "dflt"},
                     {"null", "fail", "none", "dflt", "dflt"},
                     {nullptr, "fail", "none", "dflt", "dflt"},
                 },
                 [](const char* member, Rule rule) { return readAs<std::string>(member, rule, "dflt", showText); });
}

TEST(CodingKinds, ListsAndMapsReadWhole) {
    struct Case {
        const char* member;
        const char* texts;
    };
    // A single element of the wrong kind refuses the whole list; it is neither skipped nor
    // converted. An empty list does read and shows as empty text, which is distinct from "fail".
    const Case cases[] = {
        {"[\"a\",\"b\"]", "a,b"},
        {"[]", ""},
        {"[\"a\",1]", "fail"},
        {"\"a\"", "fail"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        EXPECT_EQ(readAs<std::vector<std::string>>(c.member, Rule::required, {},
                                                   [](const std::vector<std::string>& v) {
                                                       std::string joined;
                                                       // The comma depends on `joined` having content, so
                                                       // this display only works while the first text is
                                                       // not empty.
                                                       for (const auto& s : v)
                                                           joined += (joined.empty() ? "" : ",") + s;
                                                       return joined;
                                                   }),
                  c.texts);
    }

    // Dictionary payloads keep their keys exactly as sent.
    const nlohmann::json settings =
        nlohmann::json::parse(R"({"system_notification":1,"private_message_notification":0})");
    Decoded<std::map<std::string, int64_t>> map = kindReader<std::map<std::string, int64_t>>()(settings);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->count("system_notification"), 1u);
    EXPECT_EQ(map->count("private_message_notification"), 1u);
    // In a map of booleans 1 is not accepted as true, and the one bad entry refuses the map
    // although "a" is valid. The flag rules tested next do accept 1.
    const auto flags = kindReader<std::map<std::string, bool>>();
    EXPECT_FALSE(flags(nlohmann::json::parse(R"({"a":true,"b":1})")));
}

TEST(CodingFlags, FourRules) {
    struct Case {
        const char* member;
        const char* lenient;    // decodeBoolFromInt
        const char* tolerantNo; // tolerant flag, default no
        const char* strictNo;   // strict flag, default no
        const char* strictNone; // strict flag on an optional field
    };
    // Only 1, 1.0 and true mean yes. Other whole numbers, 2 and -1 included, mean no under each
    // rule and do not fail. The rules part ways on texts, fractions and lists: the lenient flag
    // has no value, the tolerant one takes its default, the strict ones fail the record.
    const Case cases[] = {
        {"1", "yes", "yes", "yes", "yes"},
        {"1.0", "yes", "yes", "yes", "yes"},
        {"0", "no", "no", "no", "no"},
        {"2", "no", "no", "no", "no"},
        {"-1", "no", "no", "no", "no"},
        {"3", "no", "no", "no", "no"},
        {"7", "no", "no", "no", "no"},
        {"true", "yes", "yes", "yes", "yes"},
        {"false", "no", "no", "no", "no"},
        {"\"1\"", "none", "no", "fail", "fail"},
        {"\"true\"", "none", "no", "fail", "fail"},
        {"\"abc\"", "none", "no", "fail", "fail"},
        {"1.5", "none", "no", "fail", "fail"},
        {"[]", "none", "no", "fail", "fail"},
        {"null", "none", "no", "no", "none"},
        {nullptr, "none", "no", "no", "none"},
    };
    auto show = [](std::optional<bool> flag) -> std::string { return flag ? (*flag ? "yes" : "no") : "none"; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member ? c.member : "<absent>");
        const nlohmann::json object = objectWith(c.member);
        {
            // Each rule gets a reader of its own, so a failure recorded under one cannot show up
            // in the check of another.
            JsonObjectReader r(object);
            EXPECT_EQ(show(decodeBoolFromInt(r, "v")), c.lenient);
            EXPECT_FALSE(r.failed()) << "the lenient flag never fails the record";
        }
        {
            JsonObjectReader r(object);
            // Starts as the opposite of the default, so a "no" can only come from the reader
            // having written it.
            bool flag = true;
            r.tolerantFlag("v", flag, false);
            EXPECT_EQ(show(flag), c.tolerantNo);
            EXPECT_FALSE(r.failed());
        }
        {
            JsonObjectReader r(object);
            bool flag = true;
            r.strictFlag("v", flag, false);
            EXPECT_EQ(r.failed() ? "fail" : show(flag), c.strictNo);
        }
        {
            JsonObjectReader r(object);
            // Starts with a value, so "none" for a null or absent member proves that the reader
            // clears what was there before.
            std::optional<bool> flag = true;
            r.strictFlag("v", flag);
            EXPECT_EQ(r.failed() ? "fail" : show(flag), c.strictNone);
        }
    }
}

namespace {

// Holds what the listener was told. The listener is a free function with no object to write to, so
// the list is a static that both it and the test reach through this accessor. It is created on
// first use and keeps its content between calls, so it has to be cleared before each measurement.
std::vector<std::pair<std::string, MemberReads::Rule>>& heardMembers() {
    static std::vector<std::pair<std::string, MemberReads::Rule>> heard;
    return heard;
}

// The entry stores a std::string built from the key, so it stays valid after the call even if the
// viewed text does not.
void hearMember(std::string_view key, MemberReads::Rule rule) { heardMembers().emplace_back(key, rule); }

// Succeeds without reading a member of its own, so the calls that take a record reader can report
// nothing but "v".
Decoded<int64_t> readNothing(JsonObjectReader& r) { return r.finish(int64_t{0}); }

} // namespace

// What each rule tells the member listener: whether a record needs the member, takes its default when
// it is left out, or holds none for it (the value is then not known).
TEST(CodingMemberReads, EachRuleSaysWhatAMemberLeftOutMeans) {
    using Told = MemberReads::Rule;
    struct Case {
        const char* name;
        std::function<void(JsonObjectReader&)> read;
        Told told;
    };
    // Whether a fallback is passed decides what tolerant and the strict flag report: with one it
    // is defaulted, without one optional. Changing which overload a reader calls therefore also
    // changes what the listener hears.
    const Case cases[] = {
        {"required",
         [](JsonObjectReader& r) {
             int64_t v = 0;
             r.required("v", v);
         },
         Told::required},
        {"required record",
         [](JsonObjectReader& r) {
             int64_t v = 0;
             r.required("v", v, readNothing);
         },
         Told::required},
        {"optional",
         [](JsonObjectReader& r) {
             std::optional<int64_t> v;
             r.optional("v", v);
         },
         Told::optional},
        {"optional record",
         [](JsonObjectReader& r) {
             std::optional<int64_t> v;
             r.optional("v", v, readNothing);
         },
         Told::optional},
        {"optional list",
         [](JsonObjectReader& r) {
             std::optional<std::vector<int64_t>> v;
             r.optional("v", v, readNothing);
         },
         Told::optional},
        {"defaulted",
         [](JsonObjectReader& r) {
             int64_t v = 0;
             r.defaulted("v", v, 0);
         },
         Told::defaulted},
        {"defaulted list",
         [](JsonObjectReader& r) {
             std::vector<int64_t> v;
             r.defaulted("v", v, readNothing);
         },
         Told::defaulted},
        {"tolerant with a fallback",
         [](JsonObjectReader& r) {
             int64_t v = 0;
             r.tolerant("v", v, 1);
         },
         Told::defaulted},
        {"tolerant without one",
         [](JsonObjectReader& r) {
             std::optional<int64_t> v;
             r.tolerant("v", v);
         },
         Told::optional},
        {"lenient flag",
         [](JsonObjectReader& r) {
             std::optional<bool> v;
             r.lenientFlag("v", v);
         },
         Told::optional},
        {"tolerant flag",
         [](JsonObjectReader& r) {
             bool v = false;
             r.tolerantFlag("v", v, false);
         },
         Told::defaulted},
        {"strict flag with a default",
         [](JsonObjectReader& r) {
             bool v = false;
             r.strictFlag("v", v, false);
         },
         Told::defaulted},
        {"strict flag without one",
         [](JsonObjectReader& r) {
             std::optional<bool> v;
             r.strictFlag("v", v);
         },
         Told::optional},
    };
    MemberReads::listen(&hearMember);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        heardMembers().clear();
        // The member is absent on purpose: the rule must be reported even when there is nothing to
        // read.
        const nlohmann::json object = objectWith(nullptr);
        JsonObjectReader r(object);
        c.read(r);
        // Exactly one report per call. A rule that is built on top of another must not announce
        // the member twice. Stopping here also protects the [0] accesses below.
        ASSERT_EQ(heardMembers().size(), 1u);
        EXPECT_EQ(heardMembers()[0].first, "v");
        EXPECT_EQ(heardMembers()[0].second, c.told);
    }
    // Ends the reports before the last check, and leaves no listener behind for the tests that
    // follow.
    MemberReads::listen(nullptr);
    heardMembers().clear();
    const nlohmann::json object = objectWith("1");
    JsonObjectReader r(object);
    int64_t v = 0;
    r.required("v", v);
    EXPECT_TRUE(heardMembers().empty()) << "no one is told once the listener stops";
}

// Fixes the current time zone, because a date text without an offset is read as local time and the
// expected seconds would otherwise depend on the machine. Shanghai is eight hours ahead of UTC
// with no summer time on the dates used. TearDown drops the setting after each test, also when a
// test chose another zone itself.
class CodingDates : public ::testing::Test {
protected:
    void SetUp() override { core::TimeZone::setCurrent(core::TimeZone::named("Asia/Shanghai")); }
    void TearDown() override { core::TimeZone::setCurrent(std::nullopt); }
};

TEST_F(CodingDates, FourPatternsInTheDeviceZone) {
    struct Case {
        const char* member;
        const char* required; // seconds since 1970, or "fail"
    };
    // 08:30 at +0800 is 00:30 UTC, or 1714523400; the same clock time at +0000 is 28800 seconds
    // later. A text without an offset gives the +0800 result because of the fixture's zone. The
    // whole text has to match one of the patterns, so missing seconds or trailing words refuse it,
    // and a plain number is no date under these options.
    const Case cases[] = {
        {"\"2024-05-01T08:30:00+0800\"", "1714523400"},
        {"\"2024-05-01T08:30:00+0000\"", "1714552200"},
        {"\"2024-05-01T08:30:00\"", "1714523400"}, // local time of the device
        {"\"2024-05-01 08:30:00\"", "1714523400"},
        {"\"2024-05-01\"", "1714492800"}, // local midnight
        {"\"2024/05/01\"", "fail"},
        {"\"2024-05-01 08:30\"", "fail"},
        {"\"2024-05-01T08:30:00+0800 trailing\"", "fail"},
        {"\"\"", "fail"},
        {"1714523400", "fail"},
        {"null", "fail"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        EXPECT_EQ(readAs<core::Date>(c.member, Rule::required, {}, showDate), c.required);
    }
}

TEST_F(CodingDates, SummerTimeAndCalendarChecks) {
    // Replaces the zone chosen in SetUp, which has already run by now.
    core::TimeZone::setCurrent(core::TimeZone::named("America/New_York"));
    struct Case {
        const char* member;
        const char* required;
    };
    // The offset follows the date and not the present: noon is 16:00 UTC in July and 17:00 UTC in
    // January. An offset in the text overrules the zone, so noon at +0800 is 04:00 UTC. Impossible
    // values are refused and not carried over: February 29 of 2023 does not become March 1, nor
    // 24:00 the next day.
    const Case cases[] = {
        {"\"2024-07-01 12:00:00\"", "1719849600"}, // daylight time, UTC-4
        {"\"2024-01-15 12:00:00\"", "1705338000"}, // standard time, UTC-5
        {"\"2024-07-01T12:00:00+0800\"", "1719806400"},
        {"\"2024-02-29\"", "1709182800"},
        {"\"2023-02-29\"", "fail"},
        {"\"2024-13-01\"", "fail"},
        {"\"2024-05-01 24:00:00\"", "fail"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        EXPECT_EQ(readAs<core::Date>(c.member, Rule::required, {}, showDate), c.required);
    }
}

TEST_F(CodingDates, UnreadableDateNamesTheText) {
    const nlohmann::json object = objectWith("\"2024/05/01\"");
    JsonObjectReader r(object);
    core::Date date;
    r.required("v", date);
    ASSERT_TRUE(r.failed());
    // Searches inside the description instead of comparing it whole, so the message may carry more
    // than this phrase.
    EXPECT_NE(r.failure()->description().find("Cannot decode date: 2024/05/01"), std::string::npos);
}

TEST_F(CodingDates, OverLongDateTextsAreRefusedBeforeAnyFormatter) {
    struct Case {
        const char* name;
        std::string text;
    };
    // The second text starts with a valid date, so accepting a matching beginning would be wrong
    // here. The third shows that 65 characters are already too many; the longest text accepted in
    // the pattern table, with time and offset, has 24.
    const Case cases[] = {
        {"100,000 digits", std::string(100000, '7')},
        {"a date followed by 100,000 digits", "2024-05-01 08:30:00" + std::string(100000, '0')},
        {"65 characters", std::string(65, '1')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const nlohmann::json object = {{"v", c.text}};
        JsonObjectReader r(object);
        core::Date date;
        r.required("v", date);
        ASSERT_TRUE(r.failed());
        const std::string why = r.failure()->description();
        EXPECT_NE(why.find("Cannot decode date: "), std::string::npos) << why;
        // The message has to give the real length, for instance 100019 characters for the second
        // row: 19 of the date and 100000 zeros.
        EXPECT_NE(why.find(std::to_string(c.text.size()) + " characters"), std::string::npos)
            << "the refusal says the text was too long: " << why.substr(0, 200);
        EXPECT_LT(why.size(), 300u) << "the message does not carry the whole text";
    }
    // Calls the formatter directly, without the reader in front of it, so the formatter has to
    // refuse such a text by itself.
    EXPECT_FALSE(core::DateFormatter("yyyy-MM-dd", core::Locale::posix()).parse(std::string(100000, '2')));
}

TEST_F(CodingDates, PlainCodersKeepSecondsSinceTwoThousandOne) {
    // Under the plain options a date is a number of seconds counted from the start of 2001 in UTC,
    // which is 978307200 seconds after 1970. So 0 shows as 978307200, and 100.5 as 978307301 after
    // rounding. Date texts are refused in this mode, the reverse of the default.
    const DecodeOptions plain = DecodeOptions::plain();
    EXPECT_EQ(readAs<core::Date>("0", Rule::required, {}, showDate, plain), "978307200");
    EXPECT_EQ(readAs<core::Date>("100.5", Rule::required, {}, showDate, plain), "978307301");
    EXPECT_EQ(readAs<core::Date>("\"2024-05-01\"", Rule::required, {}, showDate, plain), "fail");

    JsonObjectWriter w(plain);
    w.always("at", core::Date::fromTimeIntervalSinceReferenceDate(42.0));
    // Whole seconds are still written with a decimal point, as 42.0.
    EXPECT_EQ(w.dump(), R"({"at":42.0})");
}

TEST(CodingKeys, ExactKeyThenCamelForm) {
    struct Case {
        const char* declared;
        const char* json;
        bool found;
        KeyMatching keys = KeyMatching::exactThenCamel;
    };
    // A declared name matches a key that is identical or whose camel form is identical. It works
    // in one direction: declared userId finds user_id, but declared user_id does not find userId,
    // because only the JSON key is converted. ID has no underscore, so it stays as it is and does
    // not match id. With KeyMatching::exact the camel form is not tried.
    const Case cases[] = {
        {"refresh_token", R"({"refresh_token":1})", true},
        {"userId", R"({"user_id":1})", true},
        {"userId", R"({"userId":1})", true},
        {"userId", R"({"user_ID":1})", true},
        {"user_id", R"({"userId":1})", false},
        {"id", R"({"ID":1})", false},
        {"_aB_", R"({"_a_b_":1})", true},
        {"isSelected", R"({"is_selected":1})", true},
        {"createdAt", R"({"created__at":1})", true},
        {"userId", R"({"user_id":1})", false, KeyMatching::exact},
        {"user_id", R"({"user_id":1})", true, KeyMatching::exact},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.declared) + " in " + c.json);
        const nlohmann::json object = nlohmann::json::parse(c.json);
        JsonObjectReader r(object, DecodeOptions{c.keys, DateRule::apiText});
        EXPECT_EQ(r.find(c.declared) != nullptr, c.found);
    }

    // Underscores at either end are kept and those between words go, even doubled ones. The first
    // word becomes lower case and later words get one capital, so URL_path gives urlPath and
    // user_ID gives userId. A key with no inner underscore comes back unchanged, which is why
    // isSelected keeps its capital.
    const std::pair<const char*, const char*> camel[] = {
        {"created_at", "createdAt"},  {"user_ID", "userId"},   {"_a_b_", "_aB_"},
        {"isSelected", "isSelected"}, {"___", "___"},          {"a__b", "aB"},
        {"_private", "_private"},     {"URL_path", "urlPath"},
    };
    for (const auto& [key, expected] : camel) EXPECT_EQ(camelCaseKey(key), expected) << key;
}

namespace {

// A small record with one required and one optional member. Leaving out its id is how the tests
// below make a nested record fail.
struct Author {
    int64_t id = 0;
    std::optional<std::string> name;
};

// Reads in a row without checking in between: a failure is remembered by the reader, and finish
// returns that failure in place of the author.
Decoded<Author> readAuthor(JsonObjectReader& r) {
    Author author;
    r.required("id", author.id);
    r.optional("name", author.name);
    return r.finish(std::move(author));
}

void writeAuthor(JsonObjectWriter& w, const Author& author) {
    w.always("id", author.id);
    w.whenPresent("name", author.name);
}

// Puts the different rules side by side in one record, together with a nested record, a list of
// records and a date.
struct Sample {
    int64_t id = 0;
    std::optional<std::string> title;
    std::optional<Author> author;
    std::vector<Author> replies;
    std::optional<bool> isLiked;
    bool isTop = false;
    std::optional<core::Date> createdAt;
};

// Not every bad member refuses a sample. Text in is_top fails it, while the same text in is_liked
// only leaves that flag without a value. Replies that are null or absent become an empty list, but
// one unreadable reply fails the sample.
Decoded<Sample> readSample(JsonObjectReader& r) {
    Sample sample;
    r.required("id", sample.id);
    r.optional("title", sample.title);
    r.optional("author", sample.author, readAuthor);
    r.defaulted("replies", sample.replies, readAuthor);
    r.lenientFlag("is_liked", sample.isLiked);
    r.strictFlag("is_top", sample.isTop, false);
    r.optional("created_at", sample.createdAt);
    return r.finish(std::move(sample));
}

// Optional members are written only when they hold a value. The id, the replies and is_top always
// get a key, so a sample without replies still has a list.
void writeSample(JsonObjectWriter& w, const Sample& sample) {
    w.always("id", sample.id);
    w.whenPresent("title", sample.title);
    w.whenPresent("author", sample.author, writeAuthor);
    w.always("replies", sample.replies, writeAuthor);
    w.whenPresent("is_liked", sample.isLiked);
    w.always("is_top", sample.isTop);
    w.whenPresent("created_at", sample.createdAt);
}

} // namespace

TEST(CodingRecords, FailureSpreadsOutward) {
    struct Case {
        const char* json;
        const char* failurePath; // nullptr: reads
    };
    // The path leads from the outermost record to the member that failed. List positions count
    // from 0, so the third reply without an id gives replies[2].id. If the element is no object at
    // all, as with 7, the path ends at replies[1], and a top level of the wrong kind gives an
    // empty path. Unknown members are ignored.
    const Case cases[] = {
        {R"({"id":1,"extra":{"anything":[1]}})", nullptr},
        {R"({"id":1,"author":null,"replies":null})", nullptr},
        {R"({"id":1,"author":{"name":"no id"}})", "author.id"},
        {R"({"id":1,"author":[]})", "author"},
        {R"({"id":1,"replies":[{"id":1},{"id":2},{"name":"third"}]})", "replies[2].id"},
        {R"({"id":1,"replies":[{"id":1},7]})", "replies[1]"},
        {R"({"id":1,"title":42})", "title"},
        {R"({"id":1,"is_top":"abc"})", "is_top"},
        {R"({"id":1,"is_liked":"abc"})", nullptr},
        {R"({"ID":1})", "id"},
        {R"([1,2])", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Decoded<Sample> sample = decodeJson(c.json, readSample);
        if (!c.failurePath) {
            // The streamed text is evaluated only when the expectation fails, so error() is not
            // called on a sample that was read.
            EXPECT_TRUE(sample) << sample.error().description();
        } else {
            ASSERT_FALSE(sample);
            EXPECT_EQ(sample.error().path, c.failurePath);
        }
    }
    // Text that ends too early is not valid JSON, so it is reported as corrupted data and not as a
    // problem with one member.
    Decoded<Sample> broken = decodeJson("{\"id\":1,", readSample);
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().kind, DecodeError::Kind::dataCorrupted);
}

TEST(CodingRecords, WriterRulesAndPlainRoundTrip) {
    Sample sample;
    sample.id = 9;
    sample.isLiked = true;
    sample.isTop = true;
    sample.replies = {Author{1, "a"}, Author{2, std::nullopt}};
    sample.createdAt = core::Date::fromTimeIntervalSinceReferenceDate(10.0);

    const std::string written = JsonObjectWriter::write(sample, writeSample);
    const nlohmann::json object = nlohmann::json::parse(written);
    EXPECT_FALSE(object.contains("title")) << "none with 'when present' leaves the key out";
    EXPECT_FALSE(object.contains("author"));
    EXPECT_EQ(object["is_liked"], true);
    // The second author has no name, so its object holds just the id: the rule for missing values
    // also applies inside lists.
    EXPECT_EQ(object["replies"][1], nlohmann::json::parse(R"({"id":2})"));
    EXPECT_EQ(object["created_at"], 10.0);

    // The writer's default form of a date is the number 10.0, while the reader's default expects
    // date text. Reading back what was written therefore needs the plain options; without them
    // created_at would fail the sample.
    Decoded<Sample> back = decodeJson(written, readSample, DecodeOptions::plain());
    ASSERT_TRUE(back) << back.error().description();
    EXPECT_EQ(back->id, 9);
    EXPECT_EQ(back->replies.size(), 2u);
    EXPECT_EQ(back->isLiked, std::optional<bool>(true));
    EXPECT_EQ(back->createdAt, sample.createdAt);

    // A flag read from 1 is written back as true; an optional written "always" is null.
    Decoded<Sample> fromOne = decodeJson(R"({"id":1,"is_liked":1})", readSample);
    ASSERT_TRUE(fromOne);
    EXPECT_EQ(nlohmann::json::parse(JsonObjectWriter::write(*fromOne, writeSample))["is_liked"], true);
    JsonObjectWriter w;
    w.always("title", std::optional<std::string>());
    EXPECT_EQ(w.dump(), R"({"title":null})");
}

TEST(CodingPages, PageRecord) {
    struct Case {
        const char* json;
        bool reads;
        size_t count;
    };
    // Both members are required, and a null list does not pass for an empty one. The total may be
    // written as 40.0 but not as 2.5. It is not compared with the list, so two entries and a total
    // of 40 are fine. One entry without an id refuses the whole page.
    const Case cases[] = {
        {R"({"list":[],"total":0})", true, 0},
        {R"({"list":[{"id":1},{"id":2}],"total":40})", true, 2},
        {R"({"list":[{"id":1}],"total":40.0})", true, 1},
        {R"({"list":[]})", false, 0},
        {R"({"list":null,"total":0})", false, 0},
        {R"({"total":3})", false, 0},
        {R"({"list":[],"total":2.5})", false, 0},
        {R"({"list":{},"total":0})", false, 0},
        {R"({"list":[{"id":1},{"id":2},{"name":"x"}],"total":3})", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Decoded<PagedResponse<Author>> page = decodeJson(c.json, pagedReader(readAuthor));
        ASSERT_EQ(page.has_value(), c.reads);
        // The count is looked at only for pages that read; in the other rows its 0 is a filler.
        if (page) {
            EXPECT_EQ(page->list.size(), c.count);
        }
    }
    // One entry with a total of 12: the writer has to pass the total on and not replace it with
    // the length of the list.
    PagedResponse<Author> page{{Author{3, "c"}}, 12};
    JsonObjectWriter w;
    writePagedResponse(w, page, writeAuthor);
    EXPECT_EQ(w.object(), nlohmann::json::parse(R"({"list":[{"id":3,"name":"c"}],"total":12})"));
}

TEST(CodingEnvelope, EnvelopeShapes) {
    struct Case {
        const char* json;
        bool reads;
        bool success;
        bool hasMsg;
        bool hasData;
    };
    // Success depends on the code alone, and both 0 and 200 count. Codes 1, -1 and 500 still give
    // a readable envelope that is not a success. Null data is the same as none, but data that does
    // not fit the record refuses the envelope, even with code 0.
    const Case cases[] = {
        {R"({"code":0})", true, true, false, false},
        {R"({"code":200,"data":null})", true, true, false, false},
        {R"({"code":0,"msg":"ok","data":{"id":4}})", true, true, true, true},
        {R"({"code":1})", true, false, false, false},
        {R"({"code":-1,"msg":"x"})", true, false, true, false},
        {R"({"code":500})", true, false, false, false},
        {R"({"code":"0"})", false, false, false, false},
        {R"({"msg":"no code"})", false, false, false, false},
        {R"({"code":0,"data":[1]})", false, false, false, false},
        {R"({"code":0,"data":{"name":"no id"}})", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Decoded<ApiResponse<Author>> envelope = decodeJson(c.json, envelopeReader<Author>(readAuthor));
        ASSERT_EQ(envelope.has_value(), c.reads);
        // A refused envelope has nothing further to look at, so the last three columns of those
        // rows are not used.
        if (!envelope) continue;
        EXPECT_EQ(envelope->isSuccess(), c.success);
        EXPECT_EQ(envelope->msg.has_value(), c.hasMsg);
        EXPECT_EQ(envelope->data.has_value(), c.hasData);
    }
}
