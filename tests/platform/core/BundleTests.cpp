/*
 * Checks how a resource folder's Info.json is read, how resource paths are resolved, and how
 * environment variables replace the folder and single entries. The cases use either the resources
 * in the source tree or a temporary home filled by the test. Environment changes go through a
 * scope guard that puts the old value back, so one test does not leak into the next.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "platform/core/Bundle.h"
#include "support/TempHome.h"

using core::Bundle;

namespace {

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    // An empty optional removes the variable for the scope. The old value is copied into a string
    // because the pointer from getenv may no longer hold after setenv.
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) previous_ = old;
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    // A variable that was not set before is removed again, not left as an empty text.
    ~ScopedEnv() {
        if (previous_) {
            ::setenv(name_, previous_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    // Only the pointer is kept, so the name must outlive the guard; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> previous_;
};

// Without ORV_SOURCE_DIR the path is relative, so the tests must then run from the root of the
// source tree.
std::filesystem::path sourceResources() {
    const char* source = std::getenv("ORV_SOURCE_DIR");
    return std::filesystem::path(source ? source : ".") / "app" / "Resources";
}

TEST(BundleTest, TheShippedDictionaryHoldsTheConfigurationKeys) {
    const Bundle bundle(sourceResources());
    EXPECT_EQ(bundle.string("BASE_URL"), "https://api.quenvaro.example/api/v1");
    EXPECT_EQ(bundle.string("CFBundleShortVersionString"), "1.0.0");
    EXPECT_EQ(bundle.string("CFBundleVersion"), "1");
    EXPECT_TRUE(bundle.string("STEAM_OAUTH_REDIRECT"));
    const std::optional<std::string> key = bundle.string("STEAM_API_KEY");
    ASSERT_TRUE(key);
    EXPECT_NE(key->find("REPLACE"), std::string::npos) << "no real key ships with the program";
}

TEST(BundleTest, TypedReadsAndResourcePaths) {
    testsupport::TempHome home;
    {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the Bundle is made.
        std::ofstream(home.path() / "Info.json") << R"({"text": "v", "number": 3})";
        std::ofstream(home.path() / "icons.json") << "{}";
    }
    const Bundle bundle(home.path());
    EXPECT_EQ(bundle.string("text"), "v");
    EXPECT_FALSE(bundle.string("number")) << "a number is not a text";
    EXPECT_EQ(bundle.object("number"), nlohmann::json(3));
    EXPECT_FALSE(bundle.object("missing"));

    EXPECT_EQ(bundle.pathForResource("icons", "json"), home.path() / "icons.json");
    EXPECT_FALSE(bundle.pathForResource("absent", "json"));
    EXPECT_FALSE(bundle.pathForResource("../Info", "json")) << "no escape from the folder";
    // Joining a folder with an absolute path yields the absolute path alone, so this needs
    // refusing separately from "..".
    EXPECT_FALSE(bundle.pathForResource("/etc/passwd"));
}

TEST(BundleTest, AMissingOrBrokenDictionaryReadsEmpty) {
    testsupport::TempHome home;
    EXPECT_TRUE(Bundle(home.path()).infoDictionary().empty());
    std::ofstream(home.path() / "Info.json") << "{ broken";
    // Broken JSON reads like a missing file: an empty dictionary and no exception.
    EXPECT_TRUE(Bundle(home.path()).infoDictionary().empty());
}

TEST(BundleTest, EnvironmentChoosesTheFolderAndOverridesTheBaseUrl) {
    const ScopedEnv resources("ORV_RESOURCES_DIR", sourceResources().string());
    {
        const ScopedEnv base("ORV_BASE_URL", std::string("http://127.0.0.1:8765/api/v1"));
        EXPECT_EQ(Bundle::fromEnvironment().string("BASE_URL"), "http://127.0.0.1:8765/api/v1");
    }
    // Removes the variable explicitly, so that a value set in the shell running the tests cannot
    // decide the result.
    const ScopedEnv noBase("ORV_BASE_URL", std::nullopt);
    EXPECT_EQ(Bundle::fromEnvironment().string("BASE_URL"), "https://api.quenvaro.example/api/v1");
    {
        const ScopedEnv endpoint("ORV_STEAM_OPENID_ENDPOINT", std::string("http://127.0.0.1:8765/openid/login"));
        const ScopedEnv key("ORV_STEAM_API_KEY", std::string("SAMPLE"));
        const Bundle bundle = Bundle::fromEnvironment();
        EXPECT_EQ(bundle.string("STEAM_OPENID_ENDPOINT"), "http://127.0.0.1:8765/openid/login");
        EXPECT_EQ(bundle.string("STEAM_API_KEY"), "SAMPLE");
    }
    const ScopedEnv noKey("ORV_STEAM_API_KEY", std::nullopt);
    EXPECT_NE(Bundle::fromEnvironment().string("STEAM_API_KEY"), "SAMPLE");
}

} // namespace
