#pragma once

// How a decoder meets a document. The API client's shared decoder matches a member by its exact
// key or by the camel form of the JSON name, and reads dates from text; the session store's plain
// coders compare names exactly and keep dates as seconds since 2001-01-01 00:00:00 UTC.
enum class KeyMatching { exactThenCamel, exact };
enum class DateRule { apiText, referenceSeconds };

struct DecodeOptions {
    KeyMatching keys = KeyMatching::exactThenCamel;
    DateRule dates = DateRule::apiText;

    static DecodeOptions api() { return {}; }
    static DecodeOptions plain() { return {KeyMatching::exact, DateRule::referenceSeconds}; }
};
