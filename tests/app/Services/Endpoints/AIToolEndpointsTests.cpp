/*
 * Checks the AI tool and feedback calls of NetworkService from both ends: the request each one
 * sends and the value it makes of the reply. A case gives a name, the expected method, path and
 * query or body, a mock reply, a lambda that starts the call with the completion it is handed, and
 * sometimes a check on the decoded value. The fixture's runCases takes these in a table, one table
 * per test. The last test expects a decoding error in place of a value.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "RequestShapes.h"
#include "Services/Endpoints/AIToolEndpoints.h"
#include "support/OperationTable.h"

using nlohmann::json;
using requestshapes::noBody;
using requestshapes::withBody;
using testsupport::MockReply;

namespace {

// Adds nothing to the table fixture; it gives these tests their own suite name.
class AIToolEndpointsTest : public testsupport::OperationTable {};

// A message with all the fields these tests use. It serves as the whole reply to a send and as the
// one entry of a message list, while the broken message in the last test lacks sender_type.
const json kMessage = {
    {"id", 1}, {"session_id", 7}, {"sender_type", "ai"}, {"content", "您好"}, {"created_at", "2024-05-01T08:30:00"}};

// Pins the difference between an absent argument and an empty one. With std::nullopt the contact
// and images keys are left out of the body, while an empty contact is sent as "". For usage
// records, std::nullopt likewise drops tool_type from the query, and page and page_size are sent
// in both cases.
TEST_F(AIToolEndpointsTest, FeedbackAndCatalogue) {
    // The lambdas take the completion as auto because each case decodes a different type. Calls
    // that report only success expect bool and are answered with a null payload, which must count
    // as success and not as a missing value.
    runCases({
        expectValue<bool>(
            "feedback with text only", withBody("POST", "/feedback", R"({"type":"bug","content":"闪退"})"),
            MockReply::envelope(nullptr),
            [](auto done) { NetworkService::submitFeedback("bug", "闪退", std::nullopt, std::nullopt, done); }),
        expectValue<bool>(
            "feedback with an empty contact and images",
            withBody("POST", "/feedback", R"({"type":"bug","content":"c","contact":"","images":["a.png"]})"),
            MockReply::envelope(nullptr),
            [](auto done) { NetworkService::submitFeedback("bug", "c", "", std::vector<std::string>{"a.png"}, done); }),
        expectValue<std::vector<FeedbackTypeItem>>("feedback types", noBody("GET", "/feedback/types"),
                                                   MockReply::envelope(json::array()),
                                                   [](auto done) { NetworkService::getFeedbackTypes(done); }),
        expectValue<std::vector<AIToolItem>>(
            "catalogue", noBody("GET", "/ai-tools/list"),
            MockReply::envelope(
                json::array({{{"id", 7}, {"type", "image_gen"}, {"cost_type", "points"}, {"cost_value", 20}}})),
            [](auto done) { NetworkService::getAITools(done); },
            [](const std::vector<AIToolItem>& list) {
                // Guards the indexing below: with an empty list the check returns here instead of
                // reading past the end.
                ASSERT_EQ(list.size(), 1u);
                // The reply carries the kind as the text "image_gen", and toolType() maps it to
                // the enum.
                EXPECT_EQ(list[0].toolType(), AIToolType::imageGen);
                // The reply has no is_available key, so this shows that a missing availability
                // reads as true. The last test shows the other side: a key that is present with
                // the wrong type is an error.
                EXPECT_TRUE(list[0].isAvailable);
                EXPECT_EQ(list[0].costValue, 20);
            }),
        expectValue<AIToolStatusItem>(
            "status of a kind", noBody("GET", "/ai-tools/status", {{"tool_type", "image_gen"}}),
            MockReply::envelope({{"queue_count", 3}}),
            [](auto done) { NetworkService::getAIToolStatus("image_gen", done); },
            [](const AIToolStatusItem& status) { EXPECT_EQ(status.queueCount, 3); }),
        expectValue<std::vector<AIToolUsageRecordItem>>(
            "usage of every kind", noBody("GET", "/ai-tools/usage-records", {{"page", "1"}, {"page_size", "20"}}),
            MockReply::envelope(json::array({{{"id", 1}, {"user_id", 2}}})),
            [](auto done) { NetworkService::getAIUsageRecords(std::nullopt, done); }),
        expectValue<std::vector<AIToolUsageRecordItem>>(
            "usage of one kind",
            noBody("GET", "/ai-tools/usage-records", {{"page", "1"}, {"page_size", "20"}, {"tool_type", "strategy"}}),
            MockReply::envelope(json::array()), [](auto done) { NetworkService::getAIUsageRecords("strategy", done); }),
    });
}

// Optional arguments such as style, size, length and time range appear in the body only when
// given. Keywords differ: an empty list is still sent as [], so leaving the key out when there are
// no keywords would break the first case.
TEST_F(AIToolEndpointsTest, Generators) {
    // The two copywriting replies cover both forms of alternatives. The first leaves the key out
    // and must give an absent value, and the second sends an empty array, which must decode as
    // well. In the analysis cases, insights is an empty array in both replies, so an empty list
    // there is a valid result.
    runCases({
        expectValue<AICopywritingResponse>(
            "copywriting with no keywords still sends the list",
            withBody("POST", "/ai-tools/copywriting/generate", R"({"type":"post","keywords":[]})"),
            MockReply::envelope({{"id", 1}, {"content", "文案"}, {"cost_points", 10}}),
            [](auto done) { NetworkService::generateCopywriting("post", {}, std::nullopt, std::nullopt, done); },
            [](const AICopywritingResponse& reply) { EXPECT_FALSE(reply.alternatives); }),
        expectValue<AICopywritingResponse>(
            "copywriting with style and length",
            withBody("POST", "/ai-tools/copywriting/generate",
                     R"({"type":"guide","keywords":["上分","英雄"],"style":"幽默","length":300})"),
            MockReply::envelope({{"id", 1}, {"content", "x"}, {"alternatives", json::array()}, {"cost_points", 10}}),
            [](auto done) {
                // The length goes out as the JSON number 300, not as text, while the keywords keep
                // the order in which they are given here.
                NetworkService::generateCopywriting("guide", {"上分", "英雄"}, "幽默", 300, done);
            }),
        expectValue<AIImageGenResponse>(
            "image with a prompt alone", withBody("POST", "/ai-tools/image/generate", R"({"prompt":"龙"})"),
            MockReply::envelope({{"id", 2}, {"image_url", "u"}, {"cost_points", 5}}),
            [](auto done) { NetworkService::generateAIImage("龙", std::nullopt, std::nullopt, done); }),
        expectValue<AIImageGenResponse>(
            "image with style and size",
            withBody("POST", "/ai-tools/image/generate", R"({"prompt":"p","style":"anime","size":"512x512"})"),
            MockReply::envelope({{"id", 2}, {"image_url", "u"}, {"cost_points", 5}}),
            [](auto done) { NetworkService::generateAIImage("p", "anime", "512x512", done); }),
        expectValue<AIStrategyResponse>(
            "strategy", withBody("POST", "/ai-tools/strategy/generate", R"({"game_id":4,"type":"boss"})"),
            MockReply::envelope({{"id", 3}, {"title", "t"}, {"content", "c"}, {"cost_points", 0}}),
            [](auto done) { NetworkService::generateStrategy(4, "boss", done); }),
        expectValue<AIDataAnalysisResponse>(
            "analysis without a range", withBody("POST", "/ai-tools/data-analysis/analyze", R"({"data_type":"match"})"),
            MockReply::envelope({{"id", 4},
                                 {"summary", "s"},
                                 {"insights", json::array()},
                                 {"recommendations", json::array({"多练"})},
                                 {"cost_points", 1}}),
            [](auto done) { NetworkService::analyzeData("match", std::nullopt, done); }),
        expectValue<AIDataAnalysisResponse>(
            "analysis of a week",
            withBody("POST", "/ai-tools/data-analysis/analyze", R"({"data_type":"match","time_range":"week"})"),
            MockReply::envelope({{"id", 4},
                                 {"summary", "s"},
                                 {"insights", json::array()},
                                 {"recommendations", json::array()},
                                 {"cost_points", 1}}),
            [](auto done) { NetworkService::analyzeData("match", "week", done); }),
    });
}

// Follows the session calls, where the place of the session id differs. Ending, listing messages
// and completing put it in the path, as in /session/7/messages, while sending a message puts it in
// the body as session_id and uses a fixed path.
TEST_F(AIToolEndpointsTest, Sessions) {
    // The two session records treat missing text differently: without its key the companion type
    // reads as an empty string, while the customer service category stays absent. Starting
    // customer service without an issue type must still send {} and not an empty body. Lists ask
    // for page 1, with 20 sessions or 50 messages to a page, and the query values are compared as
    // text.
    runCases({
        expectValue<AICompanionSessionItem>(
            "start a companion session",
            withBody("POST", "/ai-tools/companion/session/create", R"({"companion_type":"game_expert"})"),
            MockReply::envelope({{"id", 5}, {"user_id", 2}}),
            [](auto done) { NetworkService::createCompanionSession("game_expert", done); },
            [](const AICompanionSessionItem& session) { EXPECT_EQ(session.companionType, ""); }),
        expectValue<bool>("end a companion session", noBody("POST", "/ai-tools/companion/session/5/end"),
                          MockReply::envelope(nullptr),
                          [](auto done) { NetworkService::endCompanionSession(5, done); }),
        expectValue<std::vector<AICompanionSessionItem>>(
            "companion sessions", noBody("GET", "/ai-tools/companion/sessions", {{"page", "1"}, {"page_size", "20"}}),
            MockReply::envelope(json::array()), [](auto done) { NetworkService::getCompanionSessions(done); }),
        expectValue<AICustomerServiceSessionItem>(
            "customer service without an issue type sends an empty object",
            withBody("POST", "/ai-tools/customer-service/session/create", "{}"),
            MockReply::envelope({{"id", 7}, {"user_id", 2}}),
            [](auto done) { NetworkService::createCustomerServiceSession(std::nullopt, done); },
            [](const AICustomerServiceSessionItem& session) { EXPECT_FALSE(session.category); }),
        expectValue<AICustomerServiceSessionItem>(
            "customer service about an order",
            withBody("POST", "/ai-tools/customer-service/session/create", R"({"issue_type":"order"})"),
            MockReply::envelope({{"id", 7}, {"user_id", 2}}),
            [](auto done) { NetworkService::createCustomerServiceSession("order", done); }),
        expectValue<AICustomerServiceMessageItem>(
            "send names the session in the body",
            withBody("POST", "/ai-tools/customer-service/message/send", R"({"session_id":7,"content":"在吗"})"),
            MockReply::envelope(kMessage),
            [](auto done) { NetworkService::sendCustomerServiceMessage(7, "在吗", done); },
            [](const AICustomerServiceMessageItem& message) { EXPECT_EQ(message.content, "您好"); }),
        expectValue<std::vector<AICustomerServiceMessageItem>>(
            "messages page by 50",
            noBody("GET", "/ai-tools/customer-service/session/7/messages", {{"page", "1"}, {"page_size", "50"}}),
            MockReply::envelope(json::array({kMessage})),
            [](auto done) { NetworkService::getCustomerServiceMessages(7, done); }),
        expectValue<bool>("complete with a rating",
                          withBody("POST", "/ai-tools/customer-service/session/7/complete", R"({"rating":5})"),
                          MockReply::envelope(nullptr),
                          [](auto done) { NetworkService::completeCustomerServiceSession(7, 5, done); }),
    });
}

// One bad record must fail the whole list; dropping it and returning the rest would hide the
// problem from the caller. In the catalogue case the second entry has is_available set to 0, and
// the number is refused, not read as false.
TEST_F(AIToolEndpointsTest, BrokenRecordsFailTheReply) {
    // expectError takes the expected error kind where expectValue takes its optional check. The
    // requests are the same as in the passing cases above, so only the reply differs. Both replies
    // are well-formed JSON in a normal envelope, which means the failure has to come from decoding
    // the records.
    runCases({
        expectError<std::vector<AIToolItem>>(
            "a catalogue entry whose availability is a number", noBody("GET", "/ai-tools/list"),
            MockReply::envelope(json::array({{{"id", 1}}, {{"id", 2}, {"is_available", 0}}})),
            NetworkError::Kind::decodingError, [](auto done) { NetworkService::getAITools(done); }),
        expectError<std::vector<AICustomerServiceMessageItem>>(
            "a message without its sender type",
            noBody("GET", "/ai-tools/customer-service/session/7/messages", {{"page", "1"}, {"page_size", "50"}}),
            MockReply::envelope(
                json::array({{{"id", 1}, {"session_id", 7}, {"content", "x"}, {"created_at", "2024-05-01"}}})),
            NetworkError::Kind::decodingError, [](auto done) { NetworkService::getCustomerServiceMessages(7, done); }),
    });
}

} // namespace
