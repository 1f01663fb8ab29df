#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Models/Coding/Coding.h"
#include "platform/core/Date.h"

// The game catalogue, a game's own page and one user's rating of a game.

// A game as the catalogue lists it. Only "id" is required; `releaseDate` is text kept as received.
struct GameItem {
    int64_t id = 0;
    std::optional<std::string> name;
    std::optional<std::string> icon;
    std::optional<std::string> description;
    std::optional<std::string> category;
    std::optional<double> rating;
    std::optional<int64_t> ratingCount;
    std::optional<int64_t> downloadCount;
    std::optional<std::vector<std::string>> tags;
    std::optional<std::vector<std::string>> screenshots;
    std::optional<std::string> platform;
    std::optional<core::Date> createdAt;
    std::optional<std::string> coverImage;
    std::optional<std::string> developer;
    std::optional<std::string> publisher;
    std::optional<std::string> genre;
    std::optional<std::string> releaseDate;
};

Decoded<GameItem> readGameItem(JsonObjectReader& r);
void writeGameItem(JsonObjectWriter& w, const GameItem& game);

struct GameRatingItem;

// The page of one game: name, description, rating and both counts are required.
struct GameDetailItem {
    int64_t id = 0;
    std::string name;
    std::optional<std::string> icon;
    std::string description;
    std::optional<std::string> category;
    double rating = 0;
    int64_t ratingCount = 0;
    int64_t downloadCount = 0;
    std::optional<std::vector<std::string>> tags;
    std::optional<std::vector<std::string>> screenshots;
    std::optional<core::Date> createdAt;

    // The rating rows of the game page. The detail reply does not carry them (a "ratings" member
    // is ignored), so the list is always empty.
    std::vector<GameRatingItem> ratings() const;
};

Decoded<GameDetailItem> readGameDetailItem(JsonObjectReader& r);
void writeGameDetailItem(JsonObjectWriter& w, const GameDetailItem& game);

// One user's rating of a game; the score is a whole number here.
struct GameRatingItem {
    int64_t id = 0;
    int64_t userId = 0;
    std::optional<std::string> userName;
    std::optional<std::string> userAvatar;
    int64_t gameId = 0;
    int64_t rating = 0;
    std::optional<std::string> comment;
    core::Date createdAt;
};

Decoded<GameRatingItem> readGameRatingItem(JsonObjectReader& r);
void writeGameRatingItem(JsonObjectWriter& w, const GameRatingItem& rating);
