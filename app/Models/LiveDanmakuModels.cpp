/*
 * Translates live room messages, gifts, rankings and sent gifts between JSON and structs. Each
 * reader works alone on the object it is given: it fills a local item and passes it to finish(),
 * with no state kept between calls. The matching writer sends the required members unconditionally
 * and the optional ones only when set. Two danmaku shapes live side by side, with different keys
 * and types for the sender and the kind, so an object must go to the reader made for its shape.
 */
#include "Models/LiveDanmakuModels.h"

Decoded<LiveDanmakuItem> readLiveDanmakuItem(JsonObjectReader& r) {
    LiveDanmakuItem item;
    r.required("id", item.id);
    r.required("user_id", item.userId);
    r.required("username", item.username);
    r.required("content", item.content);
    // The kind is required text here, while DanmakuItem below takes an optional integer under the
    // same key.
    r.required("type", item.type);
    r.optional("color", item.color);
    r.required("created_at", item.createdAt);
    return r.finish(std::move(item));
}

void writeLiveDanmakuItem(JsonObjectWriter& w, const LiveDanmakuItem& item) {
    w.always("id", item.id);
    w.always("user_id", item.userId);
    w.always("username", item.username);
    w.always("content", item.content);
    w.always("type", item.type);
    w.whenPresent("color", item.color);
    w.always("created_at", item.createdAt);
}

Decoded<LiveGiftItem> readLiveGiftItem(JsonObjectReader& r) {
    LiveGiftItem item;
    r.required("id", item.id);
    r.required("name", item.name);
    r.optional("icon_url", item.iconUrl);
    // Both prices are required and read separately; neither is worked out from the other, so a
    // gift priced in one way still has to state the other, for instance as 0.
    r.required("price", item.price);
    r.required("points_price", item.pointsPrice);
    r.required("effect_type", item.effectType);
    r.optional("animation", item.animation);
    return r.finish(std::move(item));
}

void writeLiveGiftItem(JsonObjectWriter& w, const LiveGiftItem& item) {
    w.always("id", item.id);
    w.always("name", item.name);
    w.whenPresent("icon_url", item.iconUrl);
    w.always("price", item.price);
    w.always("points_price", item.pointsPrice);
    w.always("effect_type", item.effectType);
    w.whenPresent("animation", item.animation);
}

Decoded<LiveRankingItem> readLiveRankingItem(JsonObjectReader& r) {
    LiveRankingItem item;
    r.required("id", item.id);
    r.required("user_id", item.userId);
    r.required("username", item.username);
    r.optional("avatar", item.avatar);
    r.required("score", item.score);
    // The rank is taken as received and not derived from the score, and nothing here sorts or
    // checks the two against each other.
    r.required("rank", item.rank);
    r.required("type", item.type);
    return r.finish(std::move(item));
}

void writeLiveRankingItem(JsonObjectWriter& w, const LiveRankingItem& item) {
    w.always("id", item.id);
    w.always("user_id", item.userId);
    w.always("username", item.username);
    w.whenPresent("avatar", item.avatar);
    w.always("score", item.score);
    w.always("rank", item.rank);
    w.always("type", item.type);
}

Decoded<LiveGiftSendItem> readLiveGiftSendItem(JsonObjectReader& r) {
    LiveGiftSendItem item;
    r.required("id", item.id);
    r.required("gift_id", item.giftId);
    r.required("gift_name", item.giftName);
    r.optional("gift_icon", item.giftIcon);
    r.required("sender_id", item.senderId);
    r.required("sender_name", item.senderName);
    r.optional("sender_avatar", item.senderAvatar);
    r.required("count", item.count);
    // This is already the sum for all gifts of the send: with count 3 at 2.5 each it would be 7.5.
    // It is not recomputed or compared with count, so multiplying it by count again would
    // overstate the price.
    r.required("total_price", item.totalPrice);
    r.required("created_at", item.createdAt);
    return r.finish(std::move(item));
}

void writeLiveGiftSendItem(JsonObjectWriter& w, const LiveGiftSendItem& item) {
    w.always("id", item.id);
    w.always("gift_id", item.giftId);
    w.always("gift_name", item.giftName);
    w.whenPresent("gift_icon", item.giftIcon);
    w.always("sender_id", item.senderId);
    w.always("sender_name", item.senderName);
    w.whenPresent("sender_avatar", item.senderAvatar);
    w.always("count", item.count);
    w.always("total_price", item.totalPrice);
    w.always("created_at", item.createdAt);
}

Decoded<DanmakuItem> readDanmakuItem(JsonObjectReader& r) {
    DanmakuItem item;
    r.required("id", item.id);
    r.optional("user_id", item.userId);
    // The sender's name travels as "nickname" here, not "username", and may be missing together
    // with the user id and avatar; only the id and the content are needed.
    r.optional("nickname", item.nickname);
    r.optional("avatar", item.avatar);
    r.required("content", item.content);
    r.optional("type", item.type);
    r.optional("created_at", item.createdAt);
    return r.finish(std::move(item));
}

void writeDanmakuItem(JsonObjectWriter& w, const DanmakuItem& item) {
    w.always("id", item.id);
    w.whenPresent("user_id", item.userId);
    w.whenPresent("nickname", item.nickname);
    w.whenPresent("avatar", item.avatar);
    w.always("content", item.content);
    // A kind of 0 is a set value and gets written, whereas an empty one leaves the key out, so the
    // difference survives a round trip.
    w.whenPresent("type", item.type);
    w.whenPresent("created_at", item.createdAt);
}
