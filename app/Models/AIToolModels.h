#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Models/Coding/Coding.h"
#include "platform/core/Date.h"

// The AI tools as the back end reports them: the kinds of tool, the catalogue, the state of one
// kind and the user's earlier uses. Absent or null members take their defaults; a member of
// another kind fails the record, defaulted ones included (a flag takes only true or false).

enum class AIToolType { copywriting, imageGen, strategy, dataAnalysis, companion, customerService };

// The case whose raw value is exactly `raw`.
std::optional<AIToolType> aiToolTypeFromRaw(std::string_view raw);
const char* rawValue(AIToolType type);
const char* displayName(AIToolType type);
const char* description(AIToolType type);

struct AIToolItem {
    int64_t id = 0;
    std::string type;
    std::string name;
    std::optional<std::string> description;
    std::optional<std::string> iconUrl;
    bool isAvailable = true;
    bool isNew = false;
    bool isHot = false;
    int64_t usageCount = 0;
    int64_t requiredVipLevel = 0;
    // "free", "points" (costs `costValue` points) or "vip".
    std::string costType = "free";
    int64_t costValue = 0;

    // `copywriting` for a type that names no kind, the empty text included.
    AIToolType toolType() const;
};

Decoded<AIToolItem> readAIToolItem(JsonObjectReader& r);
void writeAIToolItem(JsonObjectWriter& w, const AIToolItem& item);

struct AIToolStatusItem {
    std::string toolType;
    bool isAvailable = true;
    int64_t queueCount = 0;
    int64_t estimatedWaitSeconds = 0;
    int64_t dailyUsageLimit = 0;
    int64_t dailyUsageUsed = 0;
};

Decoded<AIToolStatusItem> readAIToolStatusItem(JsonObjectReader& r);
void writeAIToolStatusItem(JsonObjectWriter& w, const AIToolStatusItem& item);

struct AIToolUsageRecordItem {
    int64_t id = 0;
    int64_t userId = 0;
    std::string toolType;
    std::optional<std::string> inputData;
    std::optional<std::string> outputData;
    int64_t costPoints = 0;
    int64_t status = 0;
    std::optional<core::Date> createdAt;
};

Decoded<AIToolUsageRecordItem> readAIToolUsageRecordItem(JsonObjectReader& r);
void writeAIToolUsageRecordItem(JsonObjectWriter& w, const AIToolUsageRecordItem& item);
