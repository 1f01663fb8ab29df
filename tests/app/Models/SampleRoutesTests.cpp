/*
 * Checks the JSON bodies served by the sample back end against the record readers the client uses.
 * Each table row names a route file, a method, a path and a check; routeBody finds the body on
 * disk, and the check runs a typed reader over it. The reads helpers hide the record type behind
 * one function type, so readers of unrelated records can share a table. No server runs: the route
 * files are read straight from the source tree.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "Models/CreatorRevenueModels.h"
#include "Models/DashboardModels.h"

using nlohmann::json;

// The sample back end's replies must read as the records the client asks for, or the program shows
// nothing on a fresh machine.
namespace {

std::filesystem::path sourceDir() {
    // The environment variable wins, which lets the tests find the route files when the
    // compiled-in path does not lead to the sources.
    if (const char* dir = std::getenv("ORV_SOURCE_DIR")) return dir;
    // Four steps up from this file: Models, app, tests, then the source root. Moving the file to
    // another depth changes the count needed.
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
}

json routeBody(const std::string& file, const std::string& method, const std::string& path) {
    std::ifstream in(sourceDir() / "tools/sample-backend/routes" / file);
    EXPECT_TRUE(in) << file;
    const json routes = json::parse(in)["routes"];
    // The first route matching both method and path is taken; a route that names no method counts
    // as GET.
    for (const json& route : routes)
        if (route.value("method", "GET") == method && route["path"] == "/api/v1" + path) return route["body"];
    ADD_FAILURE() << "no route " << method << " " << path << " in " << file;
    // The null body lets the caller go on, so the table's remaining rows still run.
    return nullptr;
}

using Check = std::function<std::optional<std::string>(const json&)>;

template <class T>
Check reads(ValueReader<T> reader) {
    // An empty result means the body read; otherwise it carries the decoder's description for the
    // failure message.
    return [reader](const json& body) -> std::optional<std::string> {
        Decoded<T> read = reader(body);
        if (!read) return read.error().description();
        return std::nullopt;
    };
}

template <class T>
Check readsRecord(RecordReader<T> reader) {
    return reads(ValueReader<T>(reader));
}

template <class T>
Check readsList(RecordReader<T> reader) {
    return reads(listOf(reader));
}

template <class T>
Check readsPage(RecordReader<T> reader) {
    return reads(pagedReader(reader));
}

TEST(SampleRoutesTest, RepliesReadAsTheirRecords) {
    struct Case {
        const char* file;
        const char* method;
        const char* path;
        Check check;
    };
    // The revenue route stands twice because one body has to read as two different records.
    const Case cases[] = {
        {"sms.json", "POST", "/sms/verify", reads(kindReader<std::map<std::string, bool>>())},
        {"dashboard.json", "GET", "/dashboard/overview", readsRecord(readDataDashboardOverviewItem)},
        {"dashboard.json", "GET", "/dashboard/activity", readsRecord(readActivityDataItem)},
        {"dashboard.json", "POST", "/dashboard/activity/detail", readsList(readActivityDataItem)},
        {"dashboard.json", "GET", "/dashboard/content", readsRecord(readContentDataItem)},
        {"dashboard.json", "GET", "/dashboard/interaction", readsRecord(readInteractionDataItem)},
        {"dashboard.json", "GET", "/dashboard/revenue", readsRecord(readRevenueDataItem)},
        {"dashboard.json", "GET", "/dashboard/revenue", readsRecord(readCreatorRevenueData)},
        {"dashboard.json", "POST", "/dashboard/revenue/detail", readsList(readRevenueDataItem)},
        {"dashboard.json", "GET", "/dashboard/suggestions", readsList(readAISuggestionItem)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        const json body = routeBody(c.file, c.method, c.path);
        const std::optional<std::string> failure = c.check(body);
        EXPECT_FALSE(failure) << failure.value_or("");
    }
}

} // namespace
