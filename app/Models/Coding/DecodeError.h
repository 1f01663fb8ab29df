#pragma once

#include <expected>
#include <string>

// Why a JSON document did not read as the record asked for. `path` names the member that failed
// ("data.list[2].id"); `message` says what was wrong with it.
struct DecodeError {
    enum class Kind { keyNotFound, typeMismatch, valueNotFound, dataCorrupted };

    Kind kind = Kind::dataCorrupted;
    std::string path;
    std::string message;

    // The text that follows "数据解析失败: " in the user-facing message.
    std::string description() const;
};

template <class T>
using Decoded = std::expected<T, DecodeError>;
