/*
 * Decodes three game records of differing strictness and checks what they write back. A catalogue
 * game can consist of its id alone, a detail needs all its figures, and a rating needs its score
 * and date. Optional members left out of the input are also left out of the output.
 */
#include <gtest/gtest.h>

#include "Models/GameModels.h"
#include "RecordReading.h"

using namespace recordreading;
using nlohmann::json;

namespace {

TEST(GameModelsTest, ACatalogueGameNeedsOnlyItsId) {
    auto game = readRecord<GameItem>(R"({"id":7})", readGameItem);
    ASSERT_TRUE(game);
    EXPECT_FALSE(game->name || game->rating || game->tags || game->releaseDate);
    // Absent members get no default value, so the output holds the id and nothing else.
    EXPECT_EQ(writtenRecord(*game, writeGameItem), json({{"id", 7}}));

    auto dated = readRecord<GameItem>(R"({"id":7,"release_date":"2015-11-26","rating":4})", readGameItem);
    ASSERT_TRUE(dated);
    EXPECT_EQ(dated->releaseDate, "2015-11-26") << "kept as text, no date rule";
    EXPECT_EQ(dated->rating, 4.0) << "an amount takes any number";

    // Being optional excuses a missing or null member, not one of the wrong kind: a rating in
    // quotes or a single string for the tags fails the game.
    expectReadOutcomes<GameItem>(readGameItem, {
                                                   {R"({"name":"原神","rating":4.5})", false},
                                                   {R"({"id":7,"rating":"4.5"})", false},
                                                   {R"({"id":7,"tags":"RPG"})", false},
                                                   {R"({"id":7,"rating":null})", true},
                                               });
}

// The input carries a ratings list, yet ratings() is empty and the key is not written back, so a
// read and write drops those rows.
TEST(GameModelsTest, AGameDetailNeedsItsFiguresAndHasNoRatingRows) {
    const char* full = R"({"id":5,"name":"原神","description":"开放世界","rating":4.5,"rating_count":100,
        "download_count":5000,"ratings":[{"id":1}]})";
    auto game = readRecord<GameDetailItem>(full, readGameDetailItem);
    ASSERT_TRUE(game);
    EXPECT_TRUE(game->ratings().empty());
    EXPECT_EQ(keysOf(writtenRecord(*game, writeGameDetailItem)),
              (std::set<std::string>{"id", "name", "description", "rating", "rating_count", "download_count"}));

    // The first row lacks the download count; the second has a null rating, which a catalogue game
    // would accept but a detail does not.
    expectReadOutcomes<GameDetailItem>(
        readGameDetailItem,
        {
            {R"({"id":5,"name":"原神","description":"d","rating":4.5,"rating_count":100})", false},
            {R"({"id":5,"name":"原神","description":"d","rating":null,"rating_count":1,"download_count":1})", false},
        });
}

// A user's score is whole, so 4.5 fails here although the same value is fine as a game's rating.
// The comment may be null.
TEST(GameModelsTest, ARatingNeedsItsDateAndScore) {
    expectReadOutcomes<GameRatingItem>(
        readGameRatingItem,
        {
            {R"({"id":1,"user_id":7,"game_id":5,"rating":4,"comment":null,"created_at":"2024-05-01"})", true},
            {R"({"id":1,"user_id":7,"game_id":5,"rating":4})", false},
            {R"({"id":1,"user_id":7,"game_id":5,"rating":4.5,"created_at":"2024-05-01"})", false},
        });
}

} // namespace
