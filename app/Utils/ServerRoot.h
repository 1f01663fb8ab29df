#pragma once

#include <string>
#include <string_view>

// The server's own root, for its web pages and sockets: the API base up to its "/api/v1" (a
// gateway prefix before it stays), without a trailing slash. A base without an API path is its own
// root.
std::string serverRoot(std::string_view apiBase);
