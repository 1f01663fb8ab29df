#pragma once

#include <expected>
#include <functional>

#include "Services/Network/NetworkError.h"

// What every operation of the API client hands its completion: the value or the error.
template <class T>
using Result = std::expected<T, NetworkError>;

// Completions of the API client run on the main queue.
template <class T>
using Completion = std::function<void(Result<T>)>;
