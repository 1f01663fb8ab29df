/*
 * Checks that a server's root is its base address cut before the API path, with no slash left at
 * the end.
 */
#include <gtest/gtest.h>

#include "Utils/ServerRoot.h"

namespace {

TEST(ServerRootTest, TheApiPathAndWhatFollowsItAreCutAGatewayPrefixStays) {
    struct Case {
        const char* base;
        const char* root;
    };
    // The cut is at the first /api/v1, so a doubled path goes whole. What stands before it, such
    // as /gw, stays, and /api alone is not enough to cut.
    const Case cases[] = {
        {"https://api.quenvaro.example/api/v1", "https://api.quenvaro.example"},
        {"http://127.0.0.1:8080/api/v1/", "http://127.0.0.1:8080"},
        {"http://127.0.0.1:8080/api/v1/api/v1", "http://127.0.0.1:8080"},
        {"https://h.example:8443/gw/api/v1", "https://h.example:8443/gw"},
        {"https://h.example/gateway/", "https://h.example/gateway"},
        {"https://h.example/api", "https://h.example/api"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(serverRoot(c.base), c.root) << c.base;
}

} // namespace
