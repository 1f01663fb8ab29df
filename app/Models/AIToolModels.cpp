/*
 * Maps the kinds of AI tool to their wire names and Chinese display texts, and converts the
 * catalogue, status and usage records to and from JSON. The records keep the tool kind as the text
 * received, so an unknown kind does not stop a record from being read. A catalogue item turns that
 * text into an enum case only when toolType() is called, through aiToolTypeFromRaw and the names
 * in rawValue.
 */
#include "Models/AIToolModels.h"

namespace {

// The lookup below searches only this list. A new enum case has to be added here as well as in the
// switches, or its wire name will not be recognised.
constexpr AIToolType allToolTypes[] = {AIToolType::copywriting,  AIToolType::imageGen,  AIToolType::strategy,
                                       AIToolType::dataAnalysis, AIToolType::companion, AIToolType::customerService};

} // namespace

// Compares `raw` with the rawValue of each case, so the wire names are spelled in one place.
// "image_gen" matches the second entry; "Image_Gen" and "" match none and give nullopt, because
// the comparison is exact.
std::optional<AIToolType> aiToolTypeFromRaw(std::string_view raw) {
    for (AIToolType type : allToolTypes)
        if (raw == rawValue(type)) return type;
    return std::nullopt;
}

// These names are also what the lookup above matches against, so changing one changes both
// directions at once.
const char* rawValue(AIToolType type) {
    switch (type) {
    case AIToolType::copywriting: return "copywriting";
    case AIToolType::imageGen: return "image_gen";
    case AIToolType::strategy: return "strategy";
    case AIToolType::dataAnalysis: return "data_analysis";
    case AIToolType::companion: return "companion";
    case AIToolType::customerService: return "customer_service";
    }
    // Reached only by a value outside the named cases, such as one made by a cast. The switch has
    // no default label, which lets a compiler warn when a new case is not handled.
    return "copywriting";
}

const char* displayName(AIToolType type) {
    switch (type) {
    case AIToolType::copywriting: return "AI文案创作";
    case AIToolType::imageGen: return "AI作图";
    case AIToolType::strategy: return "AI攻略生成";
    case AIToolType::dataAnalysis: return "AI数据分析";
    case AIToolType::companion: return "AI陪玩";
    case AIToolType::customerService: return "智能客服";
    }
    return "AI文案创作";
}

// Fixed text for a kind of tool, separate from AIToolItem::description, which comes from the JSON
// and may be unset.
const char* description(AIToolType type) {
    switch (type) {
    case AIToolType::copywriting: return "帮助用户生成游戏攻略、社区帖子等文案";
    case AIToolType::imageGen: return "AI生成游戏相关图片";
    case AIToolType::strategy: return "自动生成游戏攻略";
    case AIToolType::dataAnalysis: return "分析用户游戏数据";
    case AIToolType::companion: return "智能AI陪玩服务";
    case AIToolType::customerService: return "AI客服支持";
    }
    return "帮助用户生成游戏攻略、社区帖子等文案";
}

// A type of "strategy" gives strategy, while "video" gives copywriting. The `type` field itself is
// not changed, so the writer still emits "video".
AIToolType AIToolItem::toolType() const { return aiToolTypeFromRaw(type).value_or(AIToolType::copywriting); }

Decoded<AIToolItem> readAIToolItem(JsonObjectReader& r) {
    AIToolItem item;
    r.required("id", item.id);
    r.defaulted("type", item.type, "");
    r.defaulted("name", item.name, "");
    r.optional("description", item.description);
    r.optional("icon_url", item.iconUrl);
    // Availability falls back to true and the two marks below to false, so an item that says
    // nothing about them is a usable tool without a badge.
    r.defaulted("is_available", item.isAvailable, true);
    r.defaulted("is_new", item.isNew, false);
    r.defaulted("is_hot", item.isHot, false);
    r.defaulted("usage_count", item.usageCount, 0);
    r.defaulted("required_vip_level", item.requiredVipLevel, 0);
    // With both cost keys missing the item reads as "free" with a value of 0. The text is not
    // checked against the known cost types, so callers need a branch for others.
    r.defaulted("cost_type", item.costType, "free");
    r.defaulted("cost_value", item.costValue, 0);
    return r.finish(std::move(item));
}

void writeAIToolItem(JsonObjectWriter& w, const AIToolItem& item) {
    w.always("id", item.id);
    w.always("type", item.type);
    w.always("name", item.name);
    w.whenPresent("description", item.description);
    w.whenPresent("icon_url", item.iconUrl);
    w.always("is_available", item.isAvailable);
    w.always("is_new", item.isNew);
    w.always("is_hot", item.isHot);
    w.always("usage_count", item.usageCount);
    w.always("required_vip_level", item.requiredVipLevel);
    w.always("cost_type", item.costType);
    w.always("cost_value", item.costValue);
}

// No key is required, so an empty object reads as an available tool with no queue and a daily
// limit of 0. A limit of 0 can thus mean that none was sent; check for it before subtracting the
// used count.
Decoded<AIToolStatusItem> readAIToolStatusItem(JsonObjectReader& r) {
    AIToolStatusItem item;
    r.defaulted("tool_type", item.toolType, "");
    r.defaulted("is_available", item.isAvailable, true);
    r.defaulted("queue_count", item.queueCount, 0);
    r.defaulted("estimated_wait_seconds", item.estimatedWaitSeconds, 0);
    r.defaulted("daily_usage_limit", item.dailyUsageLimit, 0);
    r.defaulted("daily_usage_used", item.dailyUsageUsed, 0);
    return r.finish(std::move(item));
}

void writeAIToolStatusItem(JsonObjectWriter& w, const AIToolStatusItem& item) {
    w.always("tool_type", item.toolType);
    w.always("is_available", item.isAvailable);
    w.always("queue_count", item.queueCount);
    w.always("estimated_wait_seconds", item.estimatedWaitSeconds);
    w.always("daily_usage_limit", item.dailyUsageLimit);
    w.always("daily_usage_used", item.dailyUsageUsed);
}

// Input and output are optional texts, so a use that has no output yet can still be listed; cost
// and status fall back to 0.
Decoded<AIToolUsageRecordItem> readAIToolUsageRecordItem(JsonObjectReader& r) {
    AIToolUsageRecordItem item;
    r.required("id", item.id);
    r.required("user_id", item.userId);
    r.defaulted("tool_type", item.toolType, "");
    r.optional("input_data", item.inputData);
    r.optional("output_data", item.outputData);
    r.defaulted("cost_points", item.costPoints, 0);
    r.defaulted("status", item.status, 0);
    r.optional("created_at", item.createdAt);
    return r.finish(std::move(item));
}

void writeAIToolUsageRecordItem(JsonObjectWriter& w, const AIToolUsageRecordItem& item) {
    w.always("id", item.id);
    w.always("user_id", item.userId);
    w.always("tool_type", item.toolType);
    w.whenPresent("input_data", item.inputData);
    w.whenPresent("output_data", item.outputData);
    w.always("cost_points", item.costPoints);
    w.always("status", item.status);
    w.whenPresent("created_at", item.createdAt);
}
