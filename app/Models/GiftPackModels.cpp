/*
 * Converts gift packs and claimed codes to and from JSON. A pack can carry a whole game inside it,
 * which is handed to the reader and writer of GameItem, so a change to those also changes what a
 * pack accepts and sends. A claimed code instead holds the game flat, as an id and a name. The two
 * structs are not linked in code.
 */
#include "Models/GiftPackModels.h"

#include <utility>

Decoded<GiftItem> readGiftItem(JsonObjectReader& r) {
    GiftItem gift;
    r.required("id", gift.id);
    r.optional("game_id", gift.gameId);
    r.optional("name", gift.name);
    r.optional("title", gift.title);
    r.optional("description", gift.description);
    // Key and field names differ here and for expire_at, so the writer must keep the same pairing.
    // For example, codes_count 100 with used_count 30 gives totalCount 100 and usedCount 30, which
    // leaves 70 codes; with either one missing there is no such figure.
    r.optional("codes_count", gift.totalCount);
    r.optional("used_count", gift.usedCount);
    r.optional("start_time", gift.startTime);
    r.optional("expire_at", gift.expireTime);
    r.optional("created_at", gift.createdAt);
    // The nested object goes through readGameItem and so needs an id of its own; a pack without a
    // game leaves the optional empty.
    r.optional("game", gift.game, readGameItem);
    r.optional("cover_image", gift.coverImage);
    return r.finish(std::move(gift));
}

void writeGiftItem(JsonObjectWriter& w, const GiftItem& gift) {
    w.always("id", gift.id);
    w.whenPresent("game_id", gift.gameId);
    w.whenPresent("name", gift.name);
    w.whenPresent("title", gift.title);
    w.whenPresent("description", gift.description);
    w.whenPresent("codes_count", gift.totalCount);
    w.whenPresent("used_count", gift.usedCount);
    w.whenPresent("start_time", gift.startTime);
    w.whenPresent("expire_at", gift.expireTime);
    w.whenPresent("created_at", gift.createdAt);
    w.whenPresent("game", gift.game, writeGameItem);
    w.whenPresent("cover_image", gift.coverImage);
}

Decoded<MyGiftItem> readMyGiftItem(JsonObjectReader& r) {
    MyGiftItem gift;
    r.required("id", gift.id);
    r.optional("gift_id", gift.giftId);
    r.required("gift_name", gift.giftName);
    r.optional("gift_icon", gift.giftIcon);
    r.required("code", gift.code);
    r.optional("game_id", gift.gameId);
    r.optional("game_name", gift.gameName);
    // The number is stored without a range check, so code that switches on it needs a branch for
    // values other than 0, 1 and 2.
    r.required("status", gift.status);
    r.required("received_at", gift.receivedAt);
    r.optional("expire_at", gift.expireAt);
    r.optional("description", gift.description);
    return r.finish(std::move(gift));
}

void writeMyGiftItem(JsonObjectWriter& w, const MyGiftItem& gift) {
    w.always("id", gift.id);
    w.whenPresent("gift_id", gift.giftId);
    w.always("gift_name", gift.giftName);
    w.whenPresent("gift_icon", gift.giftIcon);
    w.always("code", gift.code);
    w.whenPresent("game_id", gift.gameId);
    w.whenPresent("game_name", gift.gameName);
    w.always("status", gift.status);
    w.always("received_at", gift.receivedAt);
    w.whenPresent("expire_at", gift.expireAt);
    w.whenPresent("description", gift.description);
}
