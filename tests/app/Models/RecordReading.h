#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "Models/Coding/Coding.h"

// Helpers for record tests: read a JSON text as the API client reads a reply member, write a
// record as the session store writes one, and run tables of texts that must or must not read.
namespace recordreading {

template <class T>
std::optional<T> readRecord(std::string_view text, RecordReader<T> read) {
    Decoded<T> decoded = decodeJson<T>(text, read, DecodeOptions::api());
    if (!decoded) return std::nullopt;
    return std::move(*decoded);
}

template <class T>
nlohmann::json writtenRecord(const T& record, RecordWriter<T> write) {
    return nlohmann::json::parse(JsonObjectWriter::write(record, write));
}

inline std::set<std::string> keysOf(const nlohmann::json& object) {
    std::set<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it) keys.insert(it.key());
    return keys;
}

struct ReadCase {
    const char* json;
    bool reads;
};

// Every text of the table reads, or fails to read, as its row says.
template <class T>
void expectReadOutcomes(RecordReader<T> read, const std::vector<ReadCase>& cases) {
    for (const ReadCase& row : cases) {
        SCOPED_TRACE(row.json);
        EXPECT_EQ(readRecord<T>(row.json, read).has_value(), row.reads);
    }
}

} // namespace recordreading
