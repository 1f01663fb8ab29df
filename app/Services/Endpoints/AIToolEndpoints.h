#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Models/AIGenerationModels.h"
#include "Models/AISessionModels.h"
#include "Models/AIToolModels.h"
#include "Models/FeedbackModels.h"
#include "Services/NetworkService.h"

// The feedback form and the AI tools: feedback types and submission; the tool catalogue, a tool's
// status and the usage history; the four generators; companion sessions; and AI customer-service
// sessions with their messages.
namespace NetworkService {

void submitFeedback(std::string type, std::string content, std::optional<std::string> contact,
                    std::optional<std::vector<std::string>> images, Completion<bool> completion);
void getFeedbackTypes(Completion<std::vector<FeedbackTypeItem>> completion);

void getAITools(Completion<std::vector<AIToolItem>> completion);
void getAIToolStatus(std::string toolType, Completion<AIToolStatusItem> completion);
void getAIUsageRecords(std::optional<std::string> toolType, int page, int pageSize,
                       Completion<std::vector<AIToolUsageRecordItem>> completion);
// Page 1 of 20.
inline void getAIUsageRecords(std::optional<std::string> toolType,
                              Completion<std::vector<AIToolUsageRecordItem>> completion) {
    getAIUsageRecords(std::move(toolType), 1, 20, std::move(completion));
}

// "keywords" is always sent, also as an empty array.
void generateCopywriting(std::string type, std::vector<std::string> keywords, std::optional<std::string> style,
                         std::optional<int> length, Completion<AICopywritingResponse> completion);
void generateAIImage(std::string prompt, std::optional<std::string> style, std::optional<std::string> size,
                     Completion<AIImageGenResponse> completion);
void generateStrategy(int64_t gameId, std::string type, Completion<AIStrategyResponse> completion);
void analyzeData(std::string dataType, std::optional<std::string> timeRange,
                 Completion<AIDataAnalysisResponse> completion);

void createCompanionSession(std::string companionType, Completion<AICompanionSessionItem> completion);
void endCompanionSession(int64_t sessionId, Completion<bool> completion);
void getCompanionSessions(int page, int pageSize, Completion<std::vector<AICompanionSessionItem>> completion);
// Page 1 of 20.
inline void getCompanionSessions(Completion<std::vector<AICompanionSessionItem>> completion) {
    getCompanionSessions(1, 20, std::move(completion));
}

// Without an issue type the body is an empty JSON object.
void createCustomerServiceSession(std::optional<std::string> issueType,
                                  Completion<AICustomerServiceSessionItem> completion);
// Names the session in the body; reading and completing name it in the path.
void sendCustomerServiceMessage(int64_t sessionId, std::string content,
                                Completion<AICustomerServiceMessageItem> completion);
void getCustomerServiceMessages(int64_t sessionId, int page, int pageSize,
                                Completion<std::vector<AICustomerServiceMessageItem>> completion);
// Page 1 of 50.
inline void getCustomerServiceMessages(int64_t sessionId,
                                       Completion<std::vector<AICustomerServiceMessageItem>> completion) {
    getCustomerServiceMessages(sessionId, 1, 50, std::move(completion));
}
void completeCustomerServiceSession(int64_t sessionId, int rating, Completion<bool> completion);

} // namespace NetworkService
