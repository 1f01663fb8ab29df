#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Services/Network/Result.h"
#include "support/ManualClockTest.h"
#include "support/MockBackend.h"
#include "support/TempHome.h"

namespace testsupport {

// What an operation should have put on the wire.
struct ExpectedCall {
    std::string method;
    // Below the API prefix, as MockBackend decodes it ("/content/posts/5").
    std::string path;
    // Exactly these query items, in this order (empty: no query items).
    std::vector<std::pair<std::string, std::string>> query;
    // Members that must be in the JSON body object, and members that must not.
    std::vector<std::string> bodyKeys;
    std::vector<std::string> absentBodyKeys;
    // The whole body compared as JSON, when given ("" for an empty body).
    std::optional<std::string> bodyJson;
};

// One row of an operation table: the call, the scripted reply, what must have been sent, and what
// the completion must receive (a check of the value, or an error kind).
struct OperationCase {
    std::string name;
    ExpectedCall sent;
    MockReply reply;
    // Starts the operation; `finished` receives a failure text, or nullopt when the result is right.
    std::function<void(std::function<void(std::optional<std::string>)> finished)> start;
};

// A fixture for API client tests: a private ORV_HOME (so the session store and caches are the
// test's own), a MockBackend the client is pointed at, and the manual clock. Operations run
// through the real road over loopback; the helpers pump the main queue until the completion ran.
//
//   TEST_F(ContentEndpointsTest, Table)
//   {
//       runCases({
//           expectValue<Post>("post detail", {"GET", "/content/posts/7"},
//                             MockReply::envelope({{"id", 7}}),
//                             [](auto done) { NetworkService::getPostDetail(7, done); },
//                             [](const Post& post) { EXPECT_EQ(post.id, 7); }),
//           expectError<bool>("like refused", {"POST", "/content/posts/7/like"},
//                             MockReply::envelope(nullptr, 1, "no"), NetworkError::Kind::serverError,
//                             [](auto done) { NetworkService::likePost(7, done); }),
//       });
//   }
class OperationTable : public ManualClockTest {
protected:
    void SetUp() override;
    void TearDown() override;

    MockBackend& backend() { return *backend_; }
    // Stores a session so that requests carry "Bearer <token>".
    void signIn(const std::string& token = "test-token", const std::string& refreshToken = "test-refresh");

    // Runs the operation and waits (bounded, real time for loopback) until its completion ran.
    template <class T>
    std::optional<Result<T>> call(const std::function<void(Completion<T>)>& operation, double timeoutSeconds = 5.0) {
        auto result = std::make_shared<std::optional<Result<T>>>();
        operation([result](Result<T> value) { *result = std::move(value); });
        waitUntil([result] { return result->has_value(); }, timeoutSeconds);
        return *result;
    }

    // Checks the last request the backend received against `expected`.
    void expectSent(const ExpectedCall& expected);
    // Routes each case's reply, runs it, and checks the request and the result.
    void runCases(const std::vector<OperationCase>& cases);

    template <class T>
    static OperationCase expectValue(std::string name, ExpectedCall sent, MockReply reply,
                                     std::function<void(Completion<T>)> operation,
                                     std::function<void(const T&)> check = {}) {
        OperationCase row{std::move(name), std::move(sent), std::move(reply), {}};
        row.start = [operation = std::move(operation),
                     check = std::move(check)](std::function<void(std::optional<std::string>)> finished) {
            operation([finished, check](Result<T> result) {
                if (!result) {
                    finished("expected a value, got the error \"" + result.error().errorDescription() + "\"");
                    return;
                }
                if (check) check(*result);
                finished(std::nullopt);
            });
        };
        return row;
    }

    template <class T>
    static OperationCase expectError(std::string name, ExpectedCall sent, MockReply reply, NetworkError::Kind kind,
                                     std::function<void(Completion<T>)> operation) {
        OperationCase row{std::move(name), std::move(sent), std::move(reply), {}};
        row.start = [operation = std::move(operation), kind](std::function<void(std::optional<std::string>)> finished) {
            operation([finished, kind](Result<T> result) {
                if (result) finished("expected an error, got a value");
                else if (result.error().kind() != kind)
                    finished("unexpected error \"" + result.error().errorDescription() + "\"");
                else finished(std::nullopt);
            });
        };
        return row;
    }

    // Pumps the main queue until `done` or the (real-time) timeout.
    bool waitUntil(const std::function<bool()>& done, double timeoutSeconds = 5.0);

private:
    std::unique_ptr<TempHome> home_;
    std::unique_ptr<MockBackend> backend_;
};

} // namespace testsupport
