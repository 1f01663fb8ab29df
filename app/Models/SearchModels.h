#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "Models/Coding/Coding.h"
#include "Models/GameModels.h"
#include "Models/PostModels.h"
#include "Models/UserModels.h"

// The combined reply of a search: matching posts, users, games and topics, and the number of hits
// over all four lists and all pages. A missing list (none) differs from an empty one; one broken
// element fails the whole result.
struct SearchResultItem {
    std::optional<std::vector<Post>> posts;
    std::optional<std::vector<UserItem>> users;
    std::optional<std::vector<GameItem>> games;
    std::optional<std::vector<TopicItem>> topics;
    int64_t totalCount = 0;
};

Decoded<SearchResultItem> readSearchResultItem(JsonObjectReader& r);
void writeSearchResultItem(JsonObjectWriter& w, const SearchResultItem& result);
