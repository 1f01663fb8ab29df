/*
 * Maps the bodies for sending a danmaku, sending a gift and opening a live room to and from JSON.
 * Readers fill in defaults where a missing member has a natural meaning and require the ids that
 * have none. Writers state the defaulted members outright, so the receiver sees the value in use.
 */
#include "Models/LiveRequestModels.h"

Decoded<SendDanmakuRequest> readSendDanmakuRequest(JsonObjectReader& r) {
    SendDanmakuRequest body;
    r.defaulted("content", body.content, "");
    r.defaulted("type", body.type, 0);
    return r.finish(std::move(body));
}

void writeSendDanmakuRequest(JsonObjectWriter& w, const SendDanmakuRequest& body) {
    w.always("content", body.content);
    w.always("type", body.type);
}

Decoded<SendGiftRequest> readSendGiftRequest(JsonObjectReader& r) {
    SendGiftRequest body;
    r.required("gift_id", body.giftId);
    // A missing count means one gift: {"gift_id": 5} reads as gift 5 with count 1, and is written
    // back with "count" included.
    r.defaulted("count", body.count, 1);
    return r.finish(std::move(body));
}

void writeSendGiftRequest(JsonObjectWriter& w, const SendGiftRequest& body) {
    w.always("gift_id", body.giftId);
    w.always("count", body.count);
}

Decoded<CreateLiveRoomRequest> readCreateLiveRoomRequest(JsonObjectReader& r) {
    CreateLiveRoomRequest body;
    r.defaulted("title", body.title, "");
    r.optional("cover_url", body.coverUrl);
    r.required("category_id", body.categoryId);
    // A room is public unless the body says otherwise; the category has no such fallback and must
    // be given.
    r.defaulted("is_private", body.isPrivate, false);
    return r.finish(std::move(body));
}

void writeCreateLiveRoomRequest(JsonObjectWriter& w, const CreateLiveRoomRequest& body) {
    w.always("title", body.title);
    w.whenPresent("cover_url", body.coverUrl);
    w.always("category_id", body.categoryId);
    w.always("is_private", body.isPrivate);
}
