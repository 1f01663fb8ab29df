/*
 * Appends a parameter if given, without looking for a duplicate key.
 */
#include "Services/Network/OptionalParams.h"

#include <utility>

void addIfPresent(Params& params, std::string key, std::optional<ParamValue> value) {
    if (value) params.emplace_back(std::move(key), std::move(*value));
}
