#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "Models/Coding/DecodeOptions.h"
#include "platform/core/Date.h"

// Kind-exact reads and writes of one JSON value, the building blocks of every record reader.
// A read returns false and says why in `why` when the value is of another kind; it never
// converts: a boolean is not a number, 88.5 is not an integer (3.0 is: a whole number written
// with a fraction), "5" is not a number, a number is not text. Out-of-range numbers fail.
// Lists and maps are read whole: one element of another kind fails the value.
bool readKind(const nlohmann::json& value, int64_t& out, std::string& why, const DecodeOptions& options);
bool readKind(const nlohmann::json& value, int& out, std::string& why, const DecodeOptions& options);
bool readKind(const nlohmann::json& value, double& out, std::string& why, const DecodeOptions& options);
bool readKind(const nlohmann::json& value, bool& out, std::string& why, const DecodeOptions& options);
bool readKind(const nlohmann::json& value, std::string& out, std::string& why, const DecodeOptions& options);
bool readKind(const nlohmann::json& value, std::vector<std::string>& out, std::string& why,
              const DecodeOptions& options);
bool readKind(const nlohmann::json& value, std::vector<int64_t>& out, std::string& why, const DecodeOptions& options);
bool readKind(const nlohmann::json& value, std::vector<double>& out, std::string& why, const DecodeOptions& options);
bool readKind(const nlohmann::json& value, std::map<std::string, std::string>& out, std::string& why,
              const DecodeOptions& options);
bool readKind(const nlohmann::json& value, std::map<std::string, int64_t>& out, std::string& why,
              const DecodeOptions& options);
bool readKind(const nlohmann::json& value, std::map<std::string, double>& out, std::string& why,
              const DecodeOptions& options);
bool readKind(const nlohmann::json& value, std::map<std::string, bool>& out, std::string& why,
              const DecodeOptions& options);
// A date by the options' rule: on API replies a string in one of the four forms
// "yyyy-MM-dd'T'HH:mm:ssZ", "yyyy-MM-dd'T'HH:mm:ss", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd", read in the
// device's time zone (so a time without an offset is local, a bare day is local midnight); under
// the plain coders a number of seconds since 2001-01-01 00:00:00 UTC. An unreadable date fails with
// "Cannot decode date: " followed by the text.
bool readKind(const nlohmann::json& value, core::Date& out, std::string& why, const DecodeOptions& options);
// Any JSON value, kept as it came (for payloads that are passed on untouched).
bool readKind(const nlohmann::json& value, nlohmann::json& out, std::string& why, const DecodeOptions& options);

// The JSON form of each kind, for record writers.
void writeKind(nlohmann::json& out, int64_t value, const DecodeOptions& options);
void writeKind(nlohmann::json& out, int value, const DecodeOptions& options);
void writeKind(nlohmann::json& out, double value, const DecodeOptions& options);
void writeKind(nlohmann::json& out, bool value, const DecodeOptions& options);
void writeKind(nlohmann::json& out, const std::string& value, const DecodeOptions& options);
void writeKind(nlohmann::json& out, const std::vector<std::string>& value, const DecodeOptions& options);
void writeKind(nlohmann::json& out, const std::vector<int64_t>& value, const DecodeOptions& options);
void writeKind(nlohmann::json& out, const std::vector<double>& value, const DecodeOptions& options);
void writeKind(nlohmann::json& out, const std::map<std::string, std::string>& value, const DecodeOptions& options);
void writeKind(nlohmann::json& out, const std::map<std::string, int64_t>& value, const DecodeOptions& options);
void writeKind(nlohmann::json& out, const std::map<std::string, double>& value, const DecodeOptions& options);
void writeKind(nlohmann::json& out, const std::map<std::string, bool>& value, const DecodeOptions& options);
void writeKind(nlohmann::json& out, core::Date value, const DecodeOptions& options);
void writeKind(nlohmann::json& out, const nlohmann::json& value, const DecodeOptions& options);

// Small views of a JSON value for the header templates, so that they need no full JSON header.
namespace jsonkind {
bool isNull(const nlohmann::json& value);
bool isObject(const nlohmann::json& value);
bool isArray(const nlohmann::json& value);
size_t arraySize(const nlohmann::json& value);
const nlohmann::json& arrayElement(const nlohmann::json& value, size_t index);
// Describes the kind of a value ("a string", "null"...) for messages.
const char* kindName(const nlohmann::json& value);
} // namespace jsonkind
