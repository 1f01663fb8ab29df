#pragma once

#include <optional>
#include <string_view>

#include "platform/core/URL.h"

// The address of a page, picture or stream from a reply, when it is one the app may open: an
// http or https URL with a host. Any other text (empty, a file path, another scheme) gives none,
// so an address from outside never reaches a local file or another handler.
std::optional<core::URL> webURL(std::string_view text);

// Hands a web address (as webURL reads it) to the system to open; anything else is not opened.
// Says whether it was handed over.
bool openWebLink(std::string_view text);
