/*
 * Maps the catalogue entry, the single game page and a user's rating to and from JSON. The three
 * structs are read independently and share no state, although the first two use many of the same
 * keys. They differ in strictness: a catalogue entry stands on its id alone, while the page also
 * needs its texts and figures. In each pair the required members are the ones written
 * unconditionally, so an object that was read in full can be written and read again by the same
 * pair.
 */
#include "Models/GameModels.h"

#include <utility>

Decoded<GameItem> readGameItem(JsonObjectReader& r) {
    GameItem game;
    // With just {"id": 7} the entry is complete: every other member stays without a value, so
    // users of the struct must test each one before showing it.
    r.required("id", game.id);
    r.optional("name", game.name);
    r.optional("icon", game.icon);
    r.optional("description", game.description);
    r.optional("category", game.category);
    r.optional("rating", game.rating);
    r.optional("rating_count", game.ratingCount);
    r.optional("download_count", game.downloadCount);
    r.optional("tags", game.tags);
    r.optional("screenshots", game.screenshots);
    r.optional("platform", game.platform);
    r.optional("created_at", game.createdAt);
    r.optional("cover_image", game.coverImage);
    r.optional("developer", game.developer);
    r.optional("publisher", game.publisher);
    r.optional("genre", game.genre);
    r.optional("release_date", game.releaseDate);
    return r.finish(std::move(game));
}

void writeGameItem(JsonObjectWriter& w, const GameItem& game) {
    // Members without a value are skipped rather than written as zero or empty text, which keeps
    // an unknown rating_count apart from a count of 0.
    w.always("id", game.id);
    w.whenPresent("name", game.name);
    w.whenPresent("icon", game.icon);
    w.whenPresent("description", game.description);
    w.whenPresent("category", game.category);
    w.whenPresent("rating", game.rating);
    w.whenPresent("rating_count", game.ratingCount);
    w.whenPresent("download_count", game.downloadCount);
    w.whenPresent("tags", game.tags);
    w.whenPresent("screenshots", game.screenshots);
    w.whenPresent("platform", game.platform);
    w.whenPresent("created_at", game.createdAt);
    w.whenPresent("cover_image", game.coverImage);
    w.whenPresent("developer", game.developer);
    w.whenPresent("publisher", game.publisher);
    w.whenPresent("genre", game.genre);
    w.whenPresent("release_date", game.releaseDate);
}

// Builds a fresh empty vector on each call and reads no member. It is defined here because
// GameRatingItem is only forward declared at the point where the header declares this method.
std::vector<GameRatingItem> GameDetailItem::ratings() const { return {}; }

Decoded<GameDetailItem> readGameDetailItem(JsonObjectReader& r) {
    GameDetailItem game;
    r.required("id", game.id);
    // From here the rules part from readGameItem: an entry without name, description, rating or
    // either count passes there but not here, so a catalogue object can't simply be passed to this
    // reader. Platform, cover_image, developer, publisher, genre and release_date are not read for
    // the page at all.
    r.required("name", game.name);
    r.optional("icon", game.icon);
    r.required("description", game.description);
    r.optional("category", game.category);
    r.required("rating", game.rating);
    r.required("rating_count", game.ratingCount);
    r.required("download_count", game.downloadCount);
    r.optional("tags", game.tags);
    r.optional("screenshots", game.screenshots);
    r.optional("created_at", game.createdAt);
    return r.finish(std::move(game));
}

void writeGameDetailItem(JsonObjectWriter& w, const GameDetailItem& game) {
    w.always("id", game.id);
    w.always("name", game.name);
    w.whenPresent("icon", game.icon);
    w.always("description", game.description);
    w.whenPresent("category", game.category);
    w.always("rating", game.rating);
    w.always("rating_count", game.ratingCount);
    w.always("download_count", game.downloadCount);
    w.whenPresent("tags", game.tags);
    w.whenPresent("screenshots", game.screenshots);
    w.whenPresent("created_at", game.createdAt);
}

Decoded<GameRatingItem> readGameRatingItem(JsonObjectReader& r) {
    GameRatingItem rating;
    r.required("id", rating.id);
    r.required("user_id", rating.userId);
    r.optional("user_name", rating.userName);
    r.optional("user_avatar", rating.userAvatar);
    r.required("game_id", rating.gameId);
    // The score lands in an int64_t, whereas the rating of a game in the two structs above is a
    // double, such as an average of 4.5.
    r.required("rating", rating.rating);
    r.optional("comment", rating.comment);
    r.required("created_at", rating.createdAt);
    return r.finish(std::move(rating));
}

void writeGameRatingItem(JsonObjectWriter& w, const GameRatingItem& rating) {
    w.always("id", rating.id);
    w.always("user_id", rating.userId);
    w.whenPresent("user_name", rating.userName);
    w.whenPresent("user_avatar", rating.userAvatar);
    w.always("game_id", rating.gameId);
    w.always("rating", rating.rating);
    w.whenPresent("comment", rating.comment);
    w.always("created_at", rating.createdAt);
}
