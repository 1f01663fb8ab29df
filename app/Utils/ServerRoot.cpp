/*
 * Derives the server root by trimming the API base.
 */
#include "Utils/ServerRoot.h"

std::string serverRoot(std::string_view apiBase) {
    // Without a match, find returns npos and substr keeps everything.
    std::string_view root = apiBase.substr(0, apiBase.find("/api/v1"));
    while (root.ends_with('/')) root.remove_suffix(1);
    return std::string(root);
}
