/*
 * Appends the failing member's path to the message when known.
 */
#include "Models/Coding/DecodeError.h"

std::string DecodeError::description() const {
    if (path.empty()) return message;
    return message + " (" + path + ")";
}
