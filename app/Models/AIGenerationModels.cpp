/*
 * Converts the requests and replies of four AI generating tools between JSON objects and plain
 * records. Each read function fills a local record key by key and gets its Decoded result from the
 * reader's finish call. Each write function uses the same key names, with `always` for plain
 * fields and `whenPresent` for std::optional ones. A key renamed or added on one side therefore
 * has to change on the other too, or a written record will not read back the same.
 */
#include "Models/AIGenerationModels.h"

// An empty object reads as type "" and length 200 with the other four fields unset, so a caller
// that needs a type has to check for the empty text itself.
Decoded<AICopywritingRequest> readAICopywritingRequest(JsonObjectReader& r) {
    AICopywritingRequest body;
    r.defaulted("type", body.type, "");
    r.optional("game_id", body.gameId);
    r.optional("keywords", body.keywords);
    r.optional("style", body.style);
    // The 200 repeats the member initialiser in the header. Change both together, or a record
    // built in code and one read from JSON will start from different lengths.
    r.defaulted("length", body.length, 200);
    r.optional("context", body.context);
    return r.finish(std::move(body));
}

// An untouched record still writes two keys, an empty "type" and "length" 200; a reader can't tell
// that default from a length chosen on purpose.
void writeAICopywritingRequest(JsonObjectWriter& w, const AICopywritingRequest& body) {
    w.always("type", body.type);
    w.whenPresent("game_id", body.gameId);
    w.whenPresent("keywords", body.keywords);
    w.whenPresent("style", body.style);
    w.always("length", body.length);
    w.whenPresent("context", body.context);
}

Decoded<AICopywritingResponse> readAICopywritingResponse(JsonObjectReader& r) {
    AICopywritingResponse reply;
    r.required("id", reply.id);
    r.required("content", reply.content);
    r.optional("alternatives", reply.alternatives);
    r.required("cost_points", reply.costPoints);
    return r.finish(std::move(reply));
}

void writeAICopywritingResponse(JsonObjectWriter& w, const AICopywritingResponse& reply) {
    w.always("id", reply.id);
    w.always("content", reply.content);
    w.whenPresent("alternatives", reply.alternatives);
    w.always("cost_points", reply.costPoints);
}

Decoded<AIImageGenRequest> readAIImageGenRequest(JsonObjectReader& r) {
    AIImageGenRequest body;
    r.defaulted("prompt", body.prompt, "");
    r.optional("game_id", body.gameId);
    r.optional("style", body.style);
    // This text also stands in the header as the member's initialiser; the two have to stay equal.
    // It is kept as one string, and nothing here splits or checks it.
    r.defaulted("size", body.size, "1024x1024");
    r.optional("negative_prompt", body.negativePrompt);
    return r.finish(std::move(body));
}

void writeAIImageGenRequest(JsonObjectWriter& w, const AIImageGenRequest& body) {
    w.always("prompt", body.prompt);
    w.whenPresent("game_id", body.gameId);
    w.whenPresent("style", body.style);
    w.always("size", body.size);
    w.whenPresent("negative_prompt", body.negativePrompt);
}

// The full image address is required and the thumbnail is not, so code showing a result has to
// cope with an unset thumbnailUrl.
Decoded<AIImageGenResponse> readAIImageGenResponse(JsonObjectReader& r) {
    AIImageGenResponse reply;
    r.required("id", reply.id);
    r.required("image_url", reply.imageUrl);
    r.optional("thumbnail_url", reply.thumbnailUrl);
    r.required("cost_points", reply.costPoints);
    return r.finish(std::move(reply));
}

void writeAIImageGenResponse(JsonObjectWriter& w, const AIImageGenResponse& reply) {
    w.always("id", reply.id);
    w.always("image_url", reply.imageUrl);
    w.whenPresent("thumbnail_url", reply.thumbnailUrl);
    w.always("cost_points", reply.costPoints);
}

// Unlike the copywriting and image requests, this one can't be read without a game: "game_id" is
// required, and the other four keys only narrow the request.
Decoded<AIStrategyRequest> readAIStrategyRequest(JsonObjectReader& r) {
    AIStrategyRequest body;
    r.required("game_id", body.gameId);
    r.optional("chapter_id", body.chapterId);
    r.optional("level", body.level);
    r.optional("type", body.type);
    r.optional("character_id", body.characterId);
    return r.finish(std::move(body));
}

// gameId is a plain integer, so a record whose gameId was never set still writes "game_id" as 0
// instead of dropping the key.
void writeAIStrategyRequest(JsonObjectWriter& w, const AIStrategyRequest& body) {
    w.always("game_id", body.gameId);
    w.whenPresent("chapter_id", body.chapterId);
    w.whenPresent("level", body.level);
    w.whenPresent("type", body.type);
    w.whenPresent("character_id", body.characterId);
}

// "images" and "tags" stay unset when left out, which keeps a reply without the key distinct from
// one that carries an empty list.
Decoded<AIStrategyResponse> readAIStrategyResponse(JsonObjectReader& r) {
    AIStrategyResponse reply;
    r.required("id", reply.id);
    r.required("title", reply.title);
    r.required("content", reply.content);
    r.optional("images", reply.images);
    r.optional("tags", reply.tags);
    r.required("cost_points", reply.costPoints);
    return r.finish(std::move(reply));
}

void writeAIStrategyResponse(JsonObjectWriter& w, const AIStrategyResponse& reply) {
    w.always("id", reply.id);
    w.always("title", reply.title);
    w.always("content", reply.content);
    w.whenPresent("images", reply.images);
    w.whenPresent("tags", reply.tags);
    w.always("cost_points", reply.costPoints);
}

// The required key here is "analysis_type"; the game may be missing, the reverse of the strategy
// request, where the game is required and the type is not.
Decoded<AIDataAnalysisRequest> readAIDataAnalysisRequest(JsonObjectReader& r) {
    AIDataAnalysisRequest body;
    r.optional("game_id", body.gameId);
    r.required("analysis_type", body.analysisType);
    r.optional("time_range", body.timeRange);
    r.optional("user_game_data", body.userGameData);
    return r.finish(std::move(body));
}

void writeAIDataAnalysisRequest(JsonObjectWriter& w, const AIDataAnalysisRequest& body) {
    w.whenPresent("game_id", body.gameId);
    w.always("analysis_type", body.analysisType);
    w.whenPresent("time_range", body.timeRange);
    w.whenPresent("user_game_data", body.userGameData);
}

// Both lists are required, unlike the lists in the strategy reply, so a reply with no insights has
// to carry the key with an empty list.
Decoded<AIDataAnalysisResponse> readAIDataAnalysisResponse(JsonObjectReader& r) {
    AIDataAnalysisResponse reply;
    r.required("id", reply.id);
    r.required("summary", reply.summary);
    r.required("insights", reply.insights);
    r.required("recommendations", reply.recommendations);
    r.optional("charts_data", reply.chartsData);
    r.required("cost_points", reply.costPoints);
    return r.finish(std::move(reply));
}

// The two lists are plain vectors and go through `always`, so empty ones keep their keys and the
// result can be read again by the function above.
void writeAIDataAnalysisResponse(JsonObjectWriter& w, const AIDataAnalysisResponse& reply) {
    w.always("id", reply.id);
    w.always("summary", reply.summary);
    w.always("insights", reply.insights);
    w.always("recommendations", reply.recommendations);
    w.whenPresent("charts_data", reply.chartsData);
    w.always("cost_points", reply.costPoints);
}
