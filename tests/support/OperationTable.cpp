/*
 * Drives API client operations against a mock back end over loopback and checks both what was sent
 * and what came back. SetUp points NetworkService at a fresh MockBackend and TearDown undoes that.
 * runCases scripts a reply, starts the operation, pumps the main run loop through waitUntil until
 * the completion reports, then has expectSent examine the request.
 */
#include "support/OperationTable.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "Services/CacheService.h"
#include "Services/NetworkService.h"
#include "platform/core/RunLoop.h"

namespace testsupport {

void OperationTable::SetUp() {
    ManualClockTest::SetUp();
    home_ = std::make_unique<TempHome>();
    backend_ = std::make_unique<MockBackend>();
    NetworkService::setBaseURLOverride(backend_->baseURL());
    CacheService::shared().clearUser();
}

// Runs in reverse of SetUp: the URL override goes before the back end it points to, and the cache
// is cleared while the temporary home still exists.
void OperationTable::TearDown() {
    NetworkService::setBaseURLOverride(std::nullopt);
    CacheService::shared().clearUser();
    backend_.reset();
    home_.reset();
    ManualClockTest::TearDown();
}

void OperationTable::signIn(const std::string& token, const std::string& refreshToken) {
    CacheService::shared().setToken(token);
    CacheService::shared().setRefreshToken(refreshToken);
}

bool OperationTable::waitUntil(const std::function<bool()>& done, double timeoutSeconds) {
    const bool finished = core::RunLoop::main().runUntil(done, timeoutSeconds);
    EXPECT_TRUE(finished) << "the operation did not complete within " << timeoutSeconds << " s";
    return finished;
}

// Examines the newest recorded request only, so earlier requests of the same operation go
// unchecked.
void OperationTable::expectSent(const ExpectedCall& expected) {
    const std::vector<RecordedRequest> requests = backend_->requests();
    ASSERT_FALSE(requests.empty()) << "no request reached the backend";
    const RecordedRequest& sent = requests.back();
    EXPECT_EQ(sent.method, expected.method);
    EXPECT_EQ(sent.path, expected.path);
    EXPECT_EQ(sent.query, expected.query) << "query items of " << sent.target;

    if (expected.bodyKeys.empty() && expected.absentBodyKeys.empty() && !expected.bodyJson) return;
    if (expected.bodyJson) {
        // An empty string is not valid JSON, so an expected empty body is compared as raw text.
        if (expected.bodyJson->empty()) {
            EXPECT_TRUE(sent.body.empty()) << "body: " << sent.body;
        } else {
            EXPECT_EQ(nlohmann::json::parse(sent.body, nullptr, false), nlohmann::json::parse(*expected.bodyJson))
                << "body: " << sent.body;
        }
    }
    const nlohmann::json body = sent.json();
    if (!expected.bodyKeys.empty() || !expected.absentBodyKeys.empty()) {
        // Stops here for a non-object body, where contains() is false for every key and the
        // absent-key checks would pass for nothing.
        ASSERT_TRUE(body.is_object()) << "body is not a JSON object: " << sent.body;
    }
    for (const std::string& key : expected.bodyKeys)
        EXPECT_TRUE(body.contains(key)) << "body lacks \"" << key << "\": " << sent.body;
    for (const std::string& key : expected.absentBodyKeys)
        EXPECT_FALSE(body.contains(key)) << "body holds \"" << key << "\": " << sent.body;
}

void OperationTable::runCases(const std::vector<OperationCase>& cases) {
    for (const OperationCase& row : cases) {
        SCOPED_TRACE(row.name);
        backend_->clearRequests();
        backend_->on(row.sent.method, row.sent.path, row.reply);
        // The outer optional tells whether the completion ran, the inner one holds its failure
        // text. Success therefore is an engaged outer with an empty inner. It is shared so that a
        // completion arriving after the timeout still writes to live memory.
        auto outcome = std::make_shared<std::optional<std::optional<std::string>>>();
        row.start([outcome](std::optional<std::string> failure) { *outcome = std::move(failure); });
        // waitUntil has already recorded the timeout as a failure, so the remaining rows still
        // run.
        if (!waitUntil([outcome] { return outcome->has_value(); })) continue;
        EXPECT_FALSE(outcome->value().has_value()) << outcome->value().value_or("");
        expectSent(row.sent);
    }
}

} // namespace testsupport
