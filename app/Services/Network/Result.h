#pragma once

#include <expected>
#include <functional>
#include <type_traits>

#include "Services/Network/NetworkError.h"

// What every operation of the API client hands its completion: the value or the error.
template <class T>
using Result = std::expected<T, NetworkError>;

// Completions of the API client run on the main queue.
template <class T>
using Completion = std::function<void(Result<T>)>;

namespace detail {

template <class T>
inline constexpr bool isResult = false;
template <class T>
inline constexpr bool isResult<std::expected<T, NetworkError>> = true;

template <class Arg>
bool saysSessionEnded(const Arg& arg) {
    using Type = std::remove_cvref_t<Arg>;
    if constexpr (isResult<Type>) return !arg && arg.error().kind() == NetworkError::Kind::sessionEnded;
    else if constexpr (std::is_same_v<Type, NetworkError>) return arg.kind() == NetworkError::Kind::sessionEnded;
    else return false;
}

} // namespace detail

// Whether the arguments a reply handler (or a failure callback) is called with are the answer of a
// request whose session ended before it answered: a lone Result or NetworkError that says
// sessionEnded. Such an answer is no one's: the guards of replies (whileAlive) drop it unread.
template <class... Args>
bool answersAnEndedSession(const Args&... args) {
    if constexpr (sizeof...(Args) == 1) return (detail::saysSessionEnded(args) && ...);
    else return false;
}
