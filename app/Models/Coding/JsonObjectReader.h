#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "Models/Coding/DecodeError.h"
#include "Models/Coding/DecodeOptions.h"
#include "Models/Coding/JsonKinds.h"
#include "Models/Coding/MemberReads.h"

class JsonObjectReader;

// A record's reader: builds the record from one JSON object, or says why it cannot.
template <class T>
using RecordReader = Decoded<T> (*)(JsonObjectReader&);

// Reads one JSON value of any shape into T: a record, a list, a kind. Carriers take one of these.
template <class T>
class ValueReader {
public:
    using Function = std::function<Decoded<T>(const nlohmann::json&, const DecodeOptions&, const std::string&)>;

    ValueReader(Function function) : function_(std::move(function)) {}
    // A record, read whole from an object by its own reader.
    ValueReader(RecordReader<T> record);

    Decoded<T> operator()(const nlohmann::json& value, const DecodeOptions& options = {},
                          const std::string& path = {}) const {
        return function_(value, options, path);
    }

private:
    Function function_;
};

// Reads the members of one JSON object into a record, by the record's table. Every read names the
// member's wire key and the rule that applies to it; the first failure is kept, later reads do
// nothing, and finish() then returns that failure instead of the record, so a record is never
// built half-filled. A failure in a nested record or in one element of a list fails the record.
//
// Key matching follows the decoder's options: the exact key, else (API replies) a JSON name whose
// camel form equals the key ("user_id" meets a field declared "userId"; "userId" never meets a
// field declared "user_id").
//
// How a record reads (wire keys in the order of its table):
//
//   Decoded<UserItem> readUserItem(JsonObjectReader& r)
//   {
//       UserItem item;
//       r.required("id", item.id);                         // integer: fails on absent, null, 1.5
//       r.optional("nickname", item.nickname);             // none on absent or null
//       r.defaulted("followers_count", item.followersCount, 0);
//       r.tolerant("level", item.level, 1);               // another kind also gives 1
//       r.lenientFlag("is_liked", item.isLiked);           // decodeBoolFromInt: never fails
//       r.tolerantFlag("is_vip", item.isVip, false);
//       r.strictFlag("is_followed", item.isFollowed, false);
//       r.optional("author", item.author, readAuthorItem); // nested record, read whole
//       r.defaulted("tags", item.tags, readTagItem);       // list of records; absent or null: empty
//       r.optional("verified_at", item.verifiedAt);        // core::Date by the decoder's date rule
//       return r.finish(std::move(item));
//   }
//
// and a reply is decoded with decodeJson<UserItem>(bytes, readUserItem) (JsonDocument.h), or
// handed to a carrier: NetworkService::request<UserItem>("/user/profile", "GET", {}, readUserItem, ...).
class JsonObjectReader {
public:
    JsonObjectReader(const nlohmann::json& object, DecodeOptions options = {}, std::string path = {});
    // A reader for a member (or, with `index`, one element of a list member) of `parent`'s object.
    // The path of a failure is worked out only when one happens.
    JsonObjectReader(const nlohmann::json& object, const JsonObjectReader& parent, std::string_view key,
                     std::optional<size_t> index = std::nullopt);

    // The member matching `key`, or null when the object has none.
    const nlohmann::json* find(std::string_view key) const;
    const nlohmann::json& object() const { return object_; }
    const DecodeOptions& options() const { return options_; }
    std::string path() const;
    std::string pathOf(std::string_view key) const;

    bool failed() const { return failed_.has_value(); }
    const std::optional<DecodeError>& failure() const { return failed_; }
    // Keeps the first failure only.
    void fail(DecodeError error);
    void fail(std::string_view key, DecodeError::Kind kind, std::string message);

    template <class T>
    Decoded<std::decay_t<T>> finish(T&& record) {
        if (failed_) return std::unexpected(*failed_);
        return std::forward<T>(record);
    }

    // ---- values of a kind (integers, amounts, text, booleans, dates, lists and maps of those) ----
    template <class T>
    void required(std::string_view key, T& out) {
        if (const nlohmann::json* value = requiredMember(key)) readInto(key, *value, out);
    }
    template <class T>
    void optional(std::string_view key, std::optional<T>& out) {
        const nlohmann::json* value = presentMember(key, MemberReads::Rule::optional);
        if (!value) {
            out.reset();
            return;
        }
        T read{};
        if (readInto(key, *value, read)) out = std::move(read);
    }
    template <class T>
    void defaulted(std::string_view key, T& out, std::type_identity_t<T> fallback) {
        const nlohmann::json* value = presentMember(key, MemberReads::Rule::defaulted);
        if (!value) {
            out = std::move(fallback);
            return;
        }
        readInto(key, *value, out);
    }
    // Another kind gives the fallback too; this reading never fails the record.
    template <class T>
    void tolerant(std::string_view key, T& out, std::type_identity_t<T> fallback) {
        const nlohmann::json* value = presentMember(key, MemberReads::Rule::defaulted);
        std::string why;
        if (!value || !readKind(*value, out, why, options_)) out = std::move(fallback);
    }
    template <class T>
    void tolerant(std::string_view key, std::optional<T>& out) {
        const nlohmann::json* value = presentMember(key, MemberReads::Rule::optional);
        T read{};
        std::string why;
        if (value && readKind(*value, read, why, options_)) out = std::move(read);
        else out.reset();
    }

    // ---- nested records and lists of records, always read whole ----
    template <class T>
    void required(std::string_view key, T& out, RecordReader<T> read) {
        if (const nlohmann::json* value = requiredMember(key)) readRecordInto(key, *value, out, read);
    }
    template <class T>
    void optional(std::string_view key, std::optional<T>& out, RecordReader<T> read) {
        out.reset();
        if (const nlohmann::json* value = presentMember(key, MemberReads::Rule::optional)) {
            T record{};
            if (readRecordInto(key, *value, record, read)) out = std::move(record);
        }
    }
    template <class T>
    void required(std::string_view key, std::vector<T>& out, RecordReader<T> read) {
        if (const nlohmann::json* value = requiredMember(key)) readListInto(key, *value, out, read);
    }
    template <class T>
    void optional(std::string_view key, std::optional<std::vector<T>>& out, RecordReader<T> read) {
        out.reset();
        if (const nlohmann::json* value = presentMember(key, MemberReads::Rule::optional)) {
            std::vector<T> list;
            if (readListInto(key, *value, list, read)) out = std::move(list);
        }
    }
    // Absent or null gives an empty list; a broken element still fails the record.
    template <class T>
    void defaulted(std::string_view key, std::vector<T>& out, RecordReader<T> read) {
        out.clear();
        if (const nlohmann::json* value = presentMember(key, MemberReads::Rule::defaulted))
            readListInto(key, *value, out, read);
    }

    // ---- any other shape, through a value reader ----
    template <class T>
    void required(std::string_view key, T& out, const ValueReader<T>& read) {
        if (const nlohmann::json* value = requiredMember(key)) take(read(*value, options_, pathOf(key)), out);
    }
    template <class T>
    void optional(std::string_view key, std::optional<T>& out, const ValueReader<T>& read) {
        out.reset();
        if (const nlohmann::json* value = presentMember(key, MemberReads::Rule::optional)) {
            T read_{};
            if (take(read(*value, options_, pathOf(key)), read_)) out = std::move(read_);
        }
    }

    // ---- flags: an integer (1 is yes, any other integer no) or a boolean ----
    // Lenient: anything else, absent or null gives none; never fails the record.
    void lenientFlag(std::string_view key, std::optional<bool>& out) const;
    // Tolerant: anything else, absent or null gives the fallback.
    void tolerantFlag(std::string_view key, bool& out, bool fallback) const;
    // Strict: absent or null give the fallback (none for an optional field); another kind fails.
    void strictFlag(std::string_view key, bool& out, bool fallback);
    void strictFlag(std::string_view key, std::optional<bool>& out);

private:
    // The member, or null after recording keyNotFound / valueNotFound.
    const nlohmann::json* requiredMember(std::string_view key);
    // The member when present and not null; null otherwise (or once the record has failed). `rule`
    // says what the record makes of it when it is left out.
    const nlohmann::json* presentMember(std::string_view key, MemberReads::Rule rule) const;
    void readStrictFlag(std::string_view key, std::optional<bool>& out, MemberReads::Rule rule);
    void failKind(std::string_view key, const std::string& why);

    template <class T>
    bool readInto(std::string_view key, const nlohmann::json& value, T& out) {
        std::string why;
        if (readKind(value, out, why, options_)) return true;
        failKind(key, why);
        return false;
    }
    template <class T>
    bool take(Decoded<T>&& read, T& out) {
        if (!read) {
            fail(std::move(read.error()));
            return false;
        }
        out = std::move(*read);
        return true;
    }
    template <class T>
    bool readRecordInto(std::string_view key, const nlohmann::json& value, T& out, RecordReader<T> read) {
        if (!jsonkind::isObject(value)) {
            failKind(key, std::string("expected an object, found ") + jsonkind::kindName(value));
            return false;
        }
        JsonObjectReader nested(value, *this, key);
        return take(read(nested), out);
    }
    template <class T>
    bool readListInto(std::string_view key, const nlohmann::json& value, std::vector<T>& out, RecordReader<T> read) {
        if (!jsonkind::isArray(value)) {
            failKind(key, std::string("expected an array, found ") + jsonkind::kindName(value));
            return false;
        }
        const size_t count = jsonkind::arraySize(value);
        out.clear();
        out.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            const nlohmann::json& element = jsonkind::arrayElement(value, i);
            if (!jsonkind::isObject(element)) {
                fail(DecodeError{DecodeError::Kind::typeMismatch, pathOf(key) + "[" + std::to_string(i) + "]",
                                 std::string("expected an object, found ") + jsonkind::kindName(element)});
                return false;
            }
            JsonObjectReader nested(element, *this, key, i);
            Decoded<T> record = read(nested);
            if (!record) {
                fail(std::move(record.error()));
                return false;
            }
            out.push_back(std::move(*record));
        }
        return true;
    }

    const nlohmann::json& object_;
    DecodeOptions options_;
    // A root reader names its path; a nested one names its parent and its key (and index).
    std::string path_;
    const JsonObjectReader* parent_ = nullptr;
    std::string_view key_;
    std::optional<size_t> index_;
    std::optional<DecodeError> failed_;
};

// The lenient flag rule as a free function: the integer 1 is yes, any other integer no, a boolean
// itself; absent, null or any other kind gives none. Never fails.
std::optional<bool> decodeBoolFromInt(const JsonObjectReader& in, std::string_view forKey);

// Reads one value as a whole record: an object handed to the record's reader.
template <class T>
Decoded<T> readRecordValue(const nlohmann::json& value, RecordReader<T> read, const DecodeOptions& options = {},
                           const std::string& path = {}) {
    if (!jsonkind::isObject(value))
        return std::unexpected(DecodeError{DecodeError::Kind::typeMismatch, path,
                                           std::string("expected an object, found ") + jsonkind::kindName(value)});
    JsonObjectReader reader(value, options, path);
    return read(reader);
}

template <class T>
ValueReader<T>::ValueReader(RecordReader<T> record)
    : function_([record](const nlohmann::json& value, const DecodeOptions& options, const std::string& path) {
          return readRecordValue(value, record, options, path);
      }) {}

// A value of one of the kinds of JsonKinds.h (int64_t, double, bool, std::string, lists, maps...).
template <class T>
ValueReader<T> kindReader() {
    return ValueReader<T>(
        [](const nlohmann::json& value, const DecodeOptions& options, const std::string& path) -> Decoded<T> {
            T out{};
            std::string why;
            if (!readKind(value, out, why, options))
                return std::unexpected(DecodeError{DecodeError::Kind::typeMismatch, path, why});
            return out;
        });
}

// A list read whole: one element that fails fails the list.
template <class T>
ValueReader<std::vector<T>> listOf(ValueReader<T> element) {
    return ValueReader<std::vector<T>>([element](const nlohmann::json& value, const DecodeOptions& options,
                                                 const std::string& path) -> Decoded<std::vector<T>> {
        if (!jsonkind::isArray(value))
            return std::unexpected(DecodeError{DecodeError::Kind::typeMismatch, path,
                                               std::string("expected an array, found ") + jsonkind::kindName(value)});
        const size_t count = jsonkind::arraySize(value);
        std::vector<T> out;
        out.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            Decoded<T> read = element(jsonkind::arrayElement(value, i), options, path + "[" + std::to_string(i) + "]");
            if (!read) return std::unexpected(std::move(read.error()));
            out.push_back(std::move(*read));
        }
        return out;
    });
}

template <class T>
ValueReader<std::vector<T>> listOf(RecordReader<T> element) {
    return listOf(ValueReader<T>(element));
}
