#pragma once

#include <optional>
#include <string>

#include "Services/Network/ParamValue.h"

// Appends the entry only when the value is given: an optional argument of an endpoint operation
// that was left out stays out of the query or body altogether (no key, no null). A given empty
// text or list is still given.
void addIfPresent(Params& params, std::string key, std::optional<ParamValue> value);

// The page and page size of a paged list.
inline Params pageParams(int page, int pageSize) { return Params{{"page", page}, {"page_size", pageSize}}; }
