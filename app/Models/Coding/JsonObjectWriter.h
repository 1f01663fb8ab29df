#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "Models/Coding/DecodeOptions.h"
#include "Models/Coding/JsonKinds.h"

class JsonObjectWriter;

// A record's writer: writes the record's members into an object, by the record's table.
template <class T>
using RecordWriter = void (*)(JsonObjectWriter&, const T&);

// Builds one JSON object by a record's table, with the writing rules "always" and "when present".
// Flags are written as true or false whatever rule read them; dates by the options' date rule.
//
//   void writeUserItem(JsonObjectWriter& w, const UserItem& item)
//   {
//       w.always("id", item.id);
//       w.whenPresent("nickname", item.nickname);
//       w.whenPresent("verified_at", item.verifiedAt);
//   }
//   std::string text = JsonObjectWriter::write(user, writeUserItem);
class JsonObjectWriter {
public:
    explicit JsonObjectWriter(DecodeOptions options = DecodeOptions::plain());
    JsonObjectWriter(JsonObjectWriter&&) noexcept;
    ~JsonObjectWriter();

    template <class T>
    void always(std::string_view key, const T& value) {
        writeKind(member(key), value, options_);
    }
    // An optional field holding none is written as null.
    template <class T>
    void always(std::string_view key, const std::optional<T>& value) {
        if (value) writeKind(member(key), *value, options_);
        else writeNull(key);
    }
    template <class T>
    void whenPresent(std::string_view key, const std::optional<T>& value) {
        if (value) writeKind(member(key), *value, options_);
    }

    template <class T>
    void always(std::string_view key, const T& record, RecordWriter<T> write) {
        JsonObjectWriter nested(options_);
        write(nested, record);
        adopt(key, std::move(nested));
    }
    template <class T>
    void whenPresent(std::string_view key, const std::optional<T>& record, RecordWriter<T> write) {
        if (record) always(key, *record, write);
    }
    template <class T>
    void always(std::string_view key, const std::vector<T>& records, RecordWriter<T> write) {
        beginList(key);
        for (const T& record : records) {
            JsonObjectWriter nested(options_);
            write(nested, record);
            append(key, std::move(nested));
        }
    }

    const nlohmann::json& object() const { return *object_; }
    // Compact JSON text of the object.
    std::string dump() const;

    template <class T>
    static std::string write(const T& record, RecordWriter<T> writeRecord,
                             DecodeOptions options = DecodeOptions::plain()) {
        JsonObjectWriter writer(options);
        writeRecord(writer, record);
        return writer.dump();
    }

private:
    nlohmann::json& member(std::string_view key);
    void writeNull(std::string_view key);
    void adopt(std::string_view key, JsonObjectWriter&& nested);
    void beginList(std::string_view key);
    void append(std::string_view key, JsonObjectWriter&& nested);

    DecodeOptions options_;
    std::unique_ptr<nlohmann::json> object_;
};
