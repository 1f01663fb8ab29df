/*
 * Converts companion sessions, customer-service sessions and customer-service messages between
 * JSON and records. The readers insist on the ids, while the session details either fall back to a
 * default or stay unset. The writers mirror this key by key, so a defaulted field is written out
 * even if the JSON it came from lacked it.
 */
#include "Models/AISessionModels.h"

// A session that is still running can be read: without "ended_at" the end stays unset, and without
// "duration_minutes" the length is 0. A duration of 0 therefore does not prove that the session
// was measured.
Decoded<AICompanionSessionItem> readAICompanionSessionItem(JsonObjectReader& r) {
    AICompanionSessionItem session;
    r.required("id", session.id);
    r.required("user_id", session.userId);
    r.optional("game_id", session.gameId);
    r.defaulted("companion_type", session.companionType, "");
    r.defaulted("status", session.status, 0);
    r.optional("started_at", session.startedAt);
    r.optional("ended_at", session.endedAt);
    r.defaulted("duration_minutes", session.durationMinutes, 0);
    r.defaulted("cost_points", session.costPoints, 0);
    return r.finish(std::move(session));
}

// A session read without "cost_points" is written with 0, so reading and writing again may add
// keys but keeps the field values.
void writeAICompanionSessionItem(JsonObjectWriter& w, const AICompanionSessionItem& session) {
    w.always("id", session.id);
    w.always("user_id", session.userId);
    w.whenPresent("game_id", session.gameId);
    w.always("companion_type", session.companionType);
    w.always("status", session.status);
    w.whenPresent("started_at", session.startedAt);
    w.whenPresent("ended_at", session.endedAt);
    w.always("duration_minutes", session.durationMinutes);
    w.always("cost_points", session.costPoints);
}

// Only the two ids are required. Both dates are optional, so code that sorts or shows sessions has
// to handle one without "created_at".
Decoded<AICustomerServiceSessionItem> readAICustomerServiceSessionItem(JsonObjectReader& r) {
    AICustomerServiceSessionItem session;
    r.required("id", session.id);
    r.required("user_id", session.userId);
    r.optional("category", session.category);
    r.defaulted("status", session.status, 0);
    r.optional("satisfaction", session.satisfaction);
    r.optional("created_at", session.createdAt);
    r.optional("updated_at", session.updatedAt);
    return r.finish(std::move(session));
}

void writeAICustomerServiceSessionItem(JsonObjectWriter& w, const AICustomerServiceSessionItem& session) {
    w.always("id", session.id);
    w.always("user_id", session.userId);
    w.whenPresent("category", session.category);
    w.always("status", session.status);
    w.whenPresent("satisfaction", session.satisfaction);
    w.whenPresent("created_at", session.createdAt);
    w.whenPresent("updated_at", session.updatedAt);
}

// Stricter than the session readers: sender, text and time are all required, and only
// "attachments" may be missing. No default is given for the sender because an empty one would
// leave the message without a side in the conversation.
Decoded<AICustomerServiceMessageItem> readAICustomerServiceMessageItem(JsonObjectReader& r) {
    AICustomerServiceMessageItem message;
    r.required("id", message.id);
    r.required("session_id", message.sessionId);
    r.required("sender_type", message.senderType);
    r.required("content", message.content);
    r.optional("attachments", message.attachments);
    r.required("created_at", message.createdAt);
    return r.finish(std::move(message));
}

void writeAICustomerServiceMessageItem(JsonObjectWriter& w, const AICustomerServiceMessageItem& message) {
    w.always("id", message.id);
    w.always("session_id", message.sessionId);
    w.always("sender_type", message.senderType);
    w.always("content", message.content);
    w.whenPresent("attachments", message.attachments);
    w.always("created_at", message.createdAt);
}
