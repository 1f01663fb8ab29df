/*
 * Declares the request and reply records of four AI tools as plain values, each paired with a free
 * function that reads it from JSON and one that writes it. A field that may be absent is a
 * std::optional; the other fields hold an initial value until a reader or caller fills them. The
 * records check nothing themselves: which keys must be present is decided in the read functions.
 */
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Models/Coding/Coding.h"

// The four generating AI tools (copywriting, images, game strategy, data analysis): the full body
// of each request and the result it returns. The senders build their bodies from dictionaries of
// their own; the request records keep the full shape.

// No key is required; "length" defaults to 200.
struct AICopywritingRequest {
    std::string type;
    // Unset means that no game was named, which a plain integer could not tell apart from an id of
    // 0.
    std::optional<int64_t> gameId;
    std::optional<std::vector<std::string>> keywords;
    std::optional<std::string> style;
    // Must match the fallback in readAICopywritingRequest, since code that builds the record
    // directly gets its length from here.
    int64_t length = 200;
    std::optional<std::string> context;
};

Decoded<AICopywritingRequest> readAICopywritingRequest(JsonObjectReader& r);
void writeAICopywritingRequest(JsonObjectWriter& w, const AICopywritingRequest& body);

struct AICopywritingResponse {
    // The 0 only keeps the field initialised; the read function requires "id", so it does not
    // stand in for a missing one.
    int64_t id = 0;
    std::string content;
    std::optional<std::vector<std::string>> alternatives;
    int64_t costPoints = 0;
};

Decoded<AICopywritingResponse> readAICopywritingResponse(JsonObjectReader& r);
void writeAICopywritingResponse(JsonObjectWriter& w, const AICopywritingResponse& reply);

// No key is required; "size" defaults to "1024x1024".
struct AIImageGenRequest {
    std::string prompt;
    std::optional<int64_t> gameId;
    std::optional<std::string> style;
    // Must match the fallback in readAIImageGenRequest.
    std::string size = "1024x1024";
    std::optional<std::string> negativePrompt;
};

Decoded<AIImageGenRequest> readAIImageGenRequest(JsonObjectReader& r);
void writeAIImageGenRequest(JsonObjectWriter& w, const AIImageGenRequest& body);

struct AIImageGenResponse {
    int64_t id = 0;
    std::string imageUrl;
    std::optional<std::string> thumbnailUrl;
    int64_t costPoints = 0;
};

Decoded<AIImageGenResponse> readAIImageGenResponse(JsonObjectReader& r);
void writeAIImageGenResponse(JsonObjectWriter& w, const AIImageGenResponse& reply);

struct AIStrategyRequest {
    // Set this before writing: the writer emits the value as it is, including the initial 0.
    int64_t gameId = 0;
    std::optional<int64_t> chapterId;
    std::optional<std::string> level;
    std::optional<std::string> type;
    std::optional<int64_t> characterId;
};

Decoded<AIStrategyRequest> readAIStrategyRequest(JsonObjectReader& r);
void writeAIStrategyRequest(JsonObjectWriter& w, const AIStrategyRequest& body);

struct AIStrategyResponse {
    int64_t id = 0;
    std::string title;
    std::string content;
    std::optional<std::vector<std::string>> images;
    std::optional<std::vector<std::string>> tags;
    int64_t costPoints = 0;
};

Decoded<AIStrategyResponse> readAIStrategyResponse(JsonObjectReader& r);
void writeAIStrategyResponse(JsonObjectWriter& w, const AIStrategyResponse& reply);

struct AIDataAnalysisRequest {
    std::optional<int64_t> gameId;
    std::string analysisType;
    std::optional<std::string> timeRange;
    // Held as one piece of text; these functions do not look at any structure inside it.
    std::optional<std::string> userGameData;
};

Decoded<AIDataAnalysisRequest> readAIDataAnalysisRequest(JsonObjectReader& r);
void writeAIDataAnalysisRequest(JsonObjectWriter& w, const AIDataAnalysisRequest& body);

struct AIDataAnalysisResponse {
    int64_t id = 0;
    std::string summary;
    // Not optional, in contrast to the lists of AIStrategyResponse: no insights is an empty
    // vector, and there is no separate unset state to test for.
    std::vector<std::string> insights;
    std::vector<std::string> recommendations;
    // Names and values are both text, so a caller that wants numbers for a chart has to convert
    // them and handle text that is not a number.
    std::optional<std::map<std::string, std::string>> chartsData;
    int64_t costPoints = 0;
};

Decoded<AIDataAnalysisResponse> readAIDataAnalysisResponse(JsonObjectReader& r);
void writeAIDataAnalysisResponse(JsonObjectWriter& w, const AIDataAnalysisResponse& reply);
