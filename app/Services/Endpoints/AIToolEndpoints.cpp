/*
 * Turns feedback and AI-tool operations into single back-end calls. Each function packs its
 * arguments into named parameters or into the path, then hands them with an HTTP method, a reader
 * and the caller's completion to request or requestSimple. The first decodes the reply into a
 * typed item or list, while the second is used where the caller gets just a bool. The functions
 * keep no state between calls and return nothing, so a result reaches the caller through the
 * completion, which is moved onward and must not be used here afterwards.
 */
#include "Services/Endpoints/AIToolEndpoints.h"

#include "Services/Network/OptionalParams.h"

namespace NetworkService {

// The type and content are sent whatever they hold, an empty string included. The contact and
// images are left out when absent, so an absent contact and an empty one are different inputs.
void submitFeedback(std::string type, std::string content, std::optional<std::string> contact,
                    std::optional<std::vector<std::string>> images, Completion<bool> completion) {
    Params params{{"type", std::move(type)}, {"content", std::move(content)}};
    addIfPresent(params, "contact", std::move(contact));
    addIfPresent(params, "images", std::move(images));
    requestSimple("/feedback", "POST", std::move(params), std::move(completion));
}

// The template argument and the reader have to agree: listOf lifts the reader of one item to a
// reader of the whole vector. Changing the item type means changing both.
void getFeedbackTypes(Completion<std::vector<FeedbackTypeItem>> completion) {
    request<std::vector<FeedbackTypeItem>>("/feedback/types", "GET", std::nullopt, listOf(readFeedbackTypeItem),
                                           std::move(completion));
}

void getAITools(Completion<std::vector<AIToolItem>> completion) {
    request<std::vector<AIToolItem>>("/ai-tools/list", "GET", std::nullopt, listOf(readAIToolItem),
                                     std::move(completion));
}

void getAIToolStatus(std::string toolType, Completion<AIToolStatusItem> completion) {
    // The tool is named by the tool_type parameter rather than by a path segment, so the path
    // stays the same for every tool and the text needs no joining into it.
    request<AIToolStatusItem>("/ai-tools/status", "GET", Params{{"tool_type", std::move(toolType)}},
                              readAIToolStatusItem, std::move(completion));
}

// The page numbers are passed on as given, with no range check here. For example, page 2 with
// pageSize 20 and no toolType sends page=2 and page_size=20, and no tool_type key at all.
void getAIUsageRecords(std::optional<std::string> toolType, int page, int pageSize,
                       Completion<std::vector<AIToolUsageRecordItem>> completion) {
    Params params{{"page", page}, {"page_size", pageSize}};
    // An absent filter must leave the key out, since sending it empty would be a different request
    // from not filtering.
    addIfPresent(params, "tool_type", std::move(toolType));
    request<std::vector<AIToolUsageRecordItem>>("/ai-tools/usage-records", "GET", std::move(params),
                                                listOf(readAIToolUsageRecordItem), std::move(completion));
}

void generateCopywriting(std::string type, std::vector<std::string> keywords, std::optional<std::string> style,
                         std::optional<int> length, Completion<AICopywritingResponse> completion) {
    // The keywords are wrapped as one parameter value, so the whole list sits under a single key.
    // They bypass addIfPresent because the key has to be there even when the list is empty.
    Params params{{"type", std::move(type)}, {"keywords", ParamValue(keywords)}};
    addIfPresent(params, "style", std::move(style));
    // An optional int is cheap to copy, so it is passed without a move, unlike the strings. A
    // present 0 still counts as present and is not the same as no length.
    addIfPresent(params, "length", length);
    request<AICopywritingResponse>("/ai-tools/copywriting/generate", "POST", std::move(params),
                                   readAICopywritingResponse, std::move(completion));
}

void generateAIImage(std::string prompt, std::optional<std::string> style, std::optional<std::string> size,
                     Completion<AIImageGenResponse> completion) {
    // The prompt is the one required value. The style and size are independent, so either can be
    // given without the other.
    Params params{{"prompt", std::move(prompt)}};
    addIfPresent(params, "style", std::move(style));
    addIfPresent(params, "size", std::move(size));
    request<AIImageGenResponse>("/ai-tools/image/generate", "POST", std::move(params), readAIImageGenResponse,
                                std::move(completion));
}

// Both values are required, so the parameters are built in place. The game id stays a 64-bit
// integer and is not turned into text, as ids placed in a path are.
void generateStrategy(int64_t gameId, std::string type, Completion<AIStrategyResponse> completion) {
    request<AIStrategyResponse>("/ai-tools/strategy/generate", "POST",
                                Params{{"game_id", gameId}, {"type", std::move(type)}}, readAIStrategyResponse,
                                std::move(completion));
}

void analyzeData(std::string dataType, std::optional<std::string> timeRange,
                 Completion<AIDataAnalysisResponse> completion) {
    // With dataType "sales" and no timeRange, the parameters hold just data_type=sales, which
    // leaves the choice of range to the back end.
    Params params{{"data_type", std::move(dataType)}};
    addIfPresent(params, "time_range", std::move(timeRange));
    request<AIDataAnalysisResponse>("/ai-tools/data-analysis/analyze", "POST", std::move(params),
                                    readAIDataAnalysisResponse, std::move(completion));
}

// The reply is decoded as a session item, whereas ending a session reports a bool.
void createCompanionSession(std::string companionType, Completion<AICompanionSessionItem> completion) {
    request<AICompanionSessionItem>("/ai-tools/companion/session/create", "POST",
                                    Params{{"companion_type", std::move(companionType)}}, readAICompanionSessionItem,
                                    std::move(completion));
}

void endCompanionSession(int64_t sessionId, Completion<bool> completion) {
    // The id is part of the path, so session 7 gives "/ai-tools/companion/session/7/end". Nothing
    // else needs saying, hence no parameters are passed.
    requestSimple("/ai-tools/companion/session/" + std::to_string(sessionId) + "/end", "POST", std::nullopt,
                  std::move(completion));
}

void getCompanionSessions(int page, int pageSize, Completion<std::vector<AICompanionSessionItem>> completion) {
    request<std::vector<AICompanionSessionItem>>("/ai-tools/companion/sessions", "GET",
                                                 Params{{"page", page}, {"page_size", pageSize}},
                                                 listOf(readAICompanionSessionItem), std::move(completion));
}

void createCustomerServiceSession(std::optional<std::string> issueType,
                                  Completion<AICustomerServiceSessionItem> completion) {
    // The set is created unconditionally and passed on even when nothing is added. Passing
    // std::nullopt instead, as calls without parameters do, would not express the empty object.
    Params params;
    addIfPresent(params, "issue_type", std::move(issueType));
    request<AICustomerServiceSessionItem>("/ai-tools/customer-service/session/create", "POST", std::move(params),
                                          readAICustomerServiceSessionItem, std::move(completion));
}

void sendCustomerServiceMessage(int64_t sessionId, std::string content,
                                Completion<AICustomerServiceMessageItem> completion) {
    // One message is decoded from the reply, not a list, so the reader is used without listOf.
    request<AICustomerServiceMessageItem>("/ai-tools/customer-service/message/send", "POST",
                                          Params{{"session_id", sessionId}, {"content", std::move(content)}},
                                          readAICustomerServiceMessageItem, std::move(completion));
}

// The session goes into the path and the paging into the parameters: session 7, page 2, pageSize
// 50 asks "/ai-tools/customer-service/session/7/messages" with page=2 and page_size=50.
void getCustomerServiceMessages(int64_t sessionId, int page, int pageSize,
                                Completion<std::vector<AICustomerServiceMessageItem>> completion) {
    request<std::vector<AICustomerServiceMessageItem>>("/ai-tools/customer-service/session/" +
                                                           std::to_string(sessionId) + "/messages",
                                                       "GET", Params{{"page", page}, {"page_size", pageSize}},
                                                       listOf(readAICustomerServiceMessageItem), std::move(completion));
}

// A rating is a required argument, so this call cannot complete a session without one. The number
// is passed on as given.
void completeCustomerServiceSession(int64_t sessionId, int rating, Completion<bool> completion) {
    requestSimple("/ai-tools/customer-service/session/" + std::to_string(sessionId) + "/complete", "POST",
                  Params{{"rating", rating}}, std::move(completion));
}

} // namespace NetworkService
