/*
 * Converts the combined search reply by passing each list's elements to that type's own reader or
 * writer, so a change to readPost, for example, changes search too.
 */
#include "Models/SearchModels.h"

#include <utility>

Decoded<SearchResultItem> readSearchResultItem(JsonObjectReader& r) {
    SearchResultItem result;
    r.optional("posts", result.posts, readPost);
    r.optional("users", result.users, readUserItem);
    r.optional("games", result.games, readGameItem);
    r.optional("topics", result.topics, readTopicItem);
    r.required("total_count", result.totalCount);
    return r.finish(std::move(result));
}

void writeSearchResultItem(JsonObjectWriter& w, const SearchResultItem& result) {
    // The test guards the dereference and keeps none apart from empty: an empty list is still
    // written.
    if (result.posts) w.always("posts", *result.posts, writePost);
    if (result.users) w.always("users", *result.users, writeUserItem);
    if (result.games) w.always("games", *result.games, writeGameItem);
    if (result.topics) w.always("topics", *result.topics, writeTopicItem);
    w.always("total_count", result.totalCount);
}
