/*
 * Decodes the AI records from JSON and encodes them back, pinning which members take a default,
 * which make the whole read fail and which are dropped on writing. Single readings go through read
 * and are checked before they are dereferenced; written then turns the record back into JSON, so
 * that both directions are held to the same rules. Groups of variations go through expectReadings:
 * a base object that reads, then rows that each name a change to it and say whether the changed
 * object still reads.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Models/AIGenerationModels.h"
#include "Models/AISessionModels.h"
#include "Models/AIToolModels.h"
#include "RecordCases.h"

using nlohmann::json;
using recordcases::expectReadings;
using recordcases::kAbsent;
using recordcases::read;
using recordcases::written;

namespace {

TEST(AIToolModelsTest, ToolKinds) {
    // The raw lookup is exact and case-sensitive: "IMAGE_GEN" yields an empty result, not
    // imageGen.
    EXPECT_EQ(aiToolTypeFromRaw("image_gen"), AIToolType::imageGen);
    EXPECT_EQ(aiToolTypeFromRaw("customer_service"), AIToolType::customerService);
    EXPECT_FALSE(aiToolTypeFromRaw("IMAGE_GEN"));
    EXPECT_STREQ(displayName(AIToolType::dataAnalysis), "AI数据分析");
    EXPECT_STREQ(description(AIToolType::companion), "智能AI陪玩服务");

    // An item keeps its type as plain text and maps it only when asked, so text the lookup refuses
    // still gives a usable kind. Both "IMAGE_GEN" and "" come out as copywriting, and "strategy"
    // shows that a known value does not take that fallback.
    const std::pair<const char*, AIToolType> types[] = {{"image_gen", AIToolType::imageGen},
                                                        {"IMAGE_GEN", AIToolType::copywriting},
                                                        {"", AIToolType::copywriting},
                                                        {"strategy", AIToolType::strategy}};
    for (const auto& [raw, type] : types) {
        AIToolItem item;
        item.type = raw;
        EXPECT_EQ(item.toolType(), type) << raw;
    }
}

TEST(AIToolModelsTest, CatalogueEntriesTakeTheirDefaults) {
    // With only an id given, the rest must come from defaults. The type stays an empty string, and
    // an entry counts as available unless it says otherwise.
    Decoded<AIToolItem> item = read({{"id", 7}}, readAIToolItem);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->type, "");
    EXPECT_TRUE(item->isAvailable);
    EXPECT_FALSE(item->isHot);
    EXPECT_EQ(item->costType, "free");
    EXPECT_EQ(item->costValue, 0);
    const json out = written(*item, writeAIToolItem);
    // One member was read but ten are written: defaulted members are spelled out, while an unset
    // optional such as icon_url is left out instead of being written as null.
    EXPECT_EQ(out.size(), 10u);
    EXPECT_FALSE(out.contains("icon_url"));
    EXPECT_EQ(out["is_available"], true);

    // Null and absent both fall back, but a value of the wrong kind fails the whole entry. The
    // number 0 is not taken as false here, and the text "3" is not converted to a count. The id
    // has no default.
    expectReadings<AIToolItem>({{"id", 7}},
                               {
                                   {"available null", {{"is_available", nullptr}}, true},
                                   {"available 0", {{"is_available", 0}}, false},
                                   {"usage as text", {{"usage_count", "3"}}, false},
                                   {"name as a number", {{"name", 3}}, false},
                                   {"no id", {{"id", kAbsent}, {"name", "x"}}, false},
                               },
                               readAIToolItem);
    // An explicit false has to win over the default of true, which the rows above cannot show
    // because they only check whether the entry reads.
    EXPECT_FALSE(read({{"id", 7}, {"is_available", false}}, readAIToolItem)->isAvailable);

    // A status has no required member, so even an empty object reads, and it is written back with
    // six members.
    Decoded<AIToolStatusItem> status = read(json::object(), readAIToolStatusItem);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->isAvailable);
    EXPECT_EQ(written(*status, writeAIToolStatusItem).size(), 6u);

    // The user is required here, the date is not. A date that is present must still parse: "May 1"
    // fails the whole record instead of leaving the date unset.
    expectReadings<AIToolUsageRecordItem>(
        {{"id", 1}, {"user_id", 2}},
        {
            {"counts default to 0", json::object(), true},
            {"no user", {{"user_id", kAbsent}}, false},
            {"date null", {{"created_at", nullptr}}, true},
            {"date in an accepted form", {{"created_at", "2024-05-01T08:30:00"}}, true},
            {"date in another form", {{"created_at", "May 1"}}, false},
            {"date as a number", {{"created_at", 5}}, false},
        },
        readAIToolUsageRecordItem);
}

TEST(AIToolModelsTest, GenerationRequestsAndResults) {
    // A null length becomes 200, while the text "200" is refused although it spells the same
    // number.
    Decoded<AICopywritingRequest> copy = read({{"length", nullptr}}, readAICopywritingRequest);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->length, 200);
    EXPECT_FALSE(read({{"length", "200"}}, readAICopywritingRequest));

    Decoded<AIImageGenRequest> image = read(json::object(), readAIImageGenRequest);
    ASSERT_TRUE(image);
    // Comparing the whole object, not single members, also proves that no unset optional slips
    // into the request.
    EXPECT_EQ(written(*image, writeAIImageGenRequest), json::parse(R"({"prompt":"","size":"1024x1024"})"));
    EXPECT_FALSE(read({{"size", 1024}}, readAIImageGenRequest));

    // The smallest reply used here that reads; the rows and the empty-list case below each change
    // one member of it.
    const json reply = {{"id", 1}, {"content", "c"}, {"cost_points", 3}};
    expectReadings<AICopywritingResponse>(reply,
                                          {
                                              {"no alternatives", json::object(), true},
                                              {"alternatives null", {{"alternatives", nullptr}}, true},
                                              {"no cost", {{"cost_points", kAbsent}}, false},
                                          },
                                          readAICopywritingResponse);
    // An empty list is not the same as no list: the optional is set and holds nothing, and it is
    // written back as [] instead of being dropped. The assertion checks the outer result first,
    // then the optional inside it.
    Decoded<AICopywritingResponse> empty =
        read(recordcases::patched(reply, {{"alternatives", json::array()}}), readAICopywritingResponse);
    ASSERT_TRUE(empty && empty->alternatives);
    EXPECT_EQ(written(*empty, writeAICopywritingResponse)["alternatives"], json::array());
    expectReadings<AIImageGenResponse>(
        {{"id", 1}, {"image_url", "u"}, {"cost_points", 3}},
        {{"no thumbnail", json::object(), true}, {"no image", {{"image_url", kAbsent}}, false}},
        readAIImageGenResponse);

    // A single bad element spoils the record: in ["a", 1] the number makes the whole response
    // fail, it is not skipped. A cost of 0 is valid, but a missing cost is not.
    expectReadings<AIStrategyResponse>({{"id", 1}, {"title", "t"}, {"content", "c"}, {"cost_points", 0}},
                                       {
                                           {"no images or tags", json::object(), true},
                                           {"an image that is a number", {{"images", json::array({"a", 1})}}, false},
                                           {"no cost", {{"cost_points", kAbsent}}, false},
                                       },
                                       readAIStrategyResponse);
    // Unlike the images and tags of a strategy, both lists are required here, though they may be
    // empty.
    const json analysis = {{"id", 1},
                           {"summary", "s"},
                           {"insights", json::array()},
                           {"recommendations", json::array()},
                           {"cost_points", 1}};
    // Chart values must be text, so a number or a nested object under "a" fails the read.
    expectReadings<AIDataAnalysisResponse>(
        analysis,
        {
            {"empty lists", json::object(), true},
            {"insights null", {{"insights", nullptr}}, false},
            {"no recommendations", {{"recommendations", kAbsent}}, false},
            {"a chart value that is a number", {{"charts_data", {{"a", 1}}}}, false},
            {"a chart value that is an object", {{"charts_data", {{"a", {{"b", "c"}}}}}}, false},
        },
        readAIDataAnalysisResponse);
    // Absent charts stay absent on writing, while the empty object below survives as {}. Merging
    // the two cases would change what is sent back.
    Decoded<AIDataAnalysisResponse> noCharts = read(analysis, readAIDataAnalysisResponse);
    ASSERT_TRUE(noCharts);
    EXPECT_FALSE(written(*noCharts, writeAIDataAnalysisResponse).contains("charts_data"));
    Decoded<AIDataAnalysisResponse> emptyCharts =
        read(recordcases::patched(analysis, {{"charts_data", json::object()}}), readAIDataAnalysisResponse);
    ASSERT_TRUE(emptyCharts && emptyCharts->chartsData);
    EXPECT_EQ(written(*emptyCharts, writeAIDataAnalysisResponse)["charts_data"], json::object());

    // The four unset optionals vanish from the request, leaving the game id as its only member.
    EXPECT_EQ(
        written(AIStrategyRequest{4, std::nullopt, std::nullopt, std::nullopt, std::nullopt}, writeAIStrategyRequest),
        json::parse(R"({"game_id":4})"));
    // The analysis type is required, so a time range alone does not read; the game id may be
    // missing.
    EXPECT_FALSE(read({{"time_range", "week"}}, readAIDataAnalysisRequest));
    Decoded<AIDataAnalysisRequest> request = read({{"analysis_type", "performance"}}, readAIDataAnalysisRequest);
    ASSERT_TRUE(request);
    EXPECT_FALSE(request->gameId);
}

TEST(AIToolModelsTest, Sessions) {
    // A null type reads as an empty string, and the members left out take 0 or stay unset.
    Decoded<AICompanionSessionItem> companion =
        read({{"id", 1}, {"user_id", 2}, {"companion_type", nullptr}}, readAICompanionSessionItem);
    ASSERT_TRUE(companion);
    EXPECT_EQ(companion->companionType, "");
    EXPECT_EQ(companion->durationMinutes, 0);
    EXPECT_FALSE(companion->startedAt);
    // The status was never given, yet its default of 0 is written out.
    EXPECT_EQ(written(*companion, writeAICompanionSessionItem)["status"], 0);
    expectReadings<AICompanionSessionItem>({{"id", 1}, {"user_id", 2}},
                                           {
                                               {"status null", {{"status", nullptr}}, true},
                                               {"status as text", {{"status", "1"}}, false},
                                               {"type as a number", {{"companion_type", 3}}, false},
                                           },
                                           readAICompanionSessionItem);

    // A null satisfaction is read as unset, so writing drops the member instead of repeating the
    // null.
    Decoded<AICustomerServiceSessionItem> service =
        read({{"id", 1}, {"user_id", 2}, {"satisfaction", nullptr}}, readAICustomerServiceSessionItem);
    ASSERT_TRUE(service);
    EXPECT_FALSE(service->category);
    EXPECT_FALSE(written(*service, writeAICustomerServiceSessionItem).contains("satisfaction"));
    EXPECT_FALSE(read({{"id", 1}, {"user_id", 2}, {"status", "1"}}, readAICustomerServiceSessionItem));

    // A date without a time is accepted. The date is required in a message, whereas a usage record
    // may have a null one.
    const json message = {
        {"id", 1}, {"session_id", 2}, {"sender_type", "user"}, {"content", "c"}, {"created_at", "2024-05-01"}};
    expectReadings<AICustomerServiceMessageItem>(
        message,
        {
            {"no attachments", json::object(), true},
            {"no date", {{"created_at", kAbsent}}, false},
            {"an attachment that is a number", {{"attachments", json::array({1})}}, false},
        },
        readAICustomerServiceMessageItem);
    // Attachments follow the same rule as alternatives: an empty list is kept as [], and a missing
    // one is not written at all.
    Decoded<AICustomerServiceMessageItem> withList =
        read(recordcases::patched(message, {{"attachments", json::array()}}), readAICustomerServiceMessageItem);
    ASSERT_TRUE(withList);
    EXPECT_EQ(written(*withList, writeAICustomerServiceMessageItem)["attachments"], json::array());
    EXPECT_FALSE(written(*read(message, readAICustomerServiceMessageItem), writeAICustomerServiceMessageItem)
                     .contains("attachments"));
}

} // namespace
