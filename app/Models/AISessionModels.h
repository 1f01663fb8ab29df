/*
 * Declares plain records for two kinds of AI session and for the customer-service message, each
 * with a JSON read and write function. A message refers to its session by id alone, so matching
 * the two is up to the caller.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Models/Coding/Coding.h"
#include "platform/core/Date.h"

// Conversations with the AI companion and the AI customer-service agent.

struct AICompanionSessionItem {
    int64_t id = 0;
    int64_t userId = 0;
    std::optional<int64_t> gameId;
    std::string companionType;
    int64_t status = 0;
    std::optional<core::Date> startedAt;
    // Test this before working out a length from the dates; it is unset when the JSON names no
    // end.
    std::optional<core::Date> endedAt;
    int64_t durationMinutes = 0;
    int64_t costPoints = 0;
};

Decoded<AICompanionSessionItem> readAICompanionSessionItem(JsonObjectReader& r);
void writeAICompanionSessionItem(JsonObjectWriter& w, const AICompanionSessionItem& session);

// Unlike the companion's type, `category` has no default text.
struct AICustomerServiceSessionItem {
    int64_t id = 0;
    int64_t userId = 0;
    std::optional<std::string> category;
    int64_t status = 0;
    // Optional so that a session without a rating is not mistaken for one rated 0.
    std::optional<int64_t> satisfaction;
    std::optional<core::Date> createdAt;
    std::optional<core::Date> updatedAt;
};

Decoded<AICustomerServiceSessionItem> readAICustomerServiceSessionItem(JsonObjectReader& r);
void writeAICustomerServiceSessionItem(JsonObjectWriter& w, const AICustomerServiceSessionItem& session);

struct AICustomerServiceMessageItem {
    int64_t id = 0;
    int64_t sessionId = 0;
    std::string senderType;
    std::string content;
    std::optional<std::vector<std::string>> attachments;
    // A plain date, unlike the session dates, because the reader requires "created_at".
    core::Date createdAt;
};

Decoded<AICustomerServiceMessageItem> readAICustomerServiceMessageItem(JsonObjectReader& r);
void writeAICustomerServiceMessageItem(JsonObjectWriter& w, const AICustomerServiceMessageItem& message);
