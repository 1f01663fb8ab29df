#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Models/Coding/Coding.h"

// Tables of reading cases for records: each case patches a base object (a member set, set to
// null, or removed with kAbsent) and says whether the record still reads.
namespace recordcases {

// Stands for a member that the case removes.
inline const nlohmann::json kAbsent = "<absent>";

struct Case {
    std::string name;
    nlohmann::json patch;
    bool reads;
};

inline nlohmann::json patched(nlohmann::json base, const nlohmann::json& patch) {
    for (const auto& [key, value] : patch.items()) {
        if (value == kAbsent) base.erase(key);
        else base[key] = value;
    }
    return base;
}

template <class T>
Decoded<T> read(const nlohmann::json& object, RecordReader<T> reader) {
    return decodeJson<T>(object.dump(), reader);
}

template <class T>
void expectReadings(const nlohmann::json& base, const std::vector<Case>& cases, RecordReader<T> reader) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded<T> record = read(patched(base, c.patch), reader);
        EXPECT_EQ(record.has_value(), c.reads) << (record ? std::string() : record.error().description());
    }
}

// What a record's writer puts into an object.
template <class T>
nlohmann::json written(const T& record, RecordWriter<T> writer) {
    return nlohmann::json::parse(JsonObjectWriter::write(record, writer));
}

} // namespace recordcases
