/*
 * Runs one query over four kinds of hit, a page at a time, and flattens what is held into uniform
 * rows. search() hands loadPage two lambdas: the first prepares the lists and sends the request,
 * the second appends the reply and tells the paging whether more remains. searchResults() and
 * hasResults() only read those lists.
 */
#include "ViewModels/SearchViewModel.h"

#include <utility>

#include "Constants/AppConstants.h"
#include "Services/Endpoints/EngagementEndpoints.h"

namespace {

template <class T>
void append(std::vector<T>& held, std::optional<std::vector<T>>& page) {
    if (page) held.insert(held.end(), std::make_move_iterator(page->begin()), std::make_move_iterator(page->end()));
}

// Presence decides, not content: a nickname that is present but empty is returned as it is, and
// the username is not tried.
std::string firstPresent(const std::optional<std::string>& first, const std::optional<std::string>& second,
                         std::string fallback) {
    if (first) return *first;
    if (second) return *second;
    return fallback;
}

} // namespace

SearchViewModel::SearchViewModel() = default;

SearchViewModel::~SearchViewModel() = default;

void SearchViewModel::search(const std::string& query, bool refresh) {
    if (query.empty()) return;
    // One page fills four lists: the query and the lists held change only when its load starts (a
    // next page refused while one is out leaves them), and the paging counts against the total.
    loadPage<SearchViewModel>(
        paging, refresh ? PageLoad::restart : PageLoad::next,
        [this, &query, refresh](int page, auto reply) {
            // query is captured by reference, so this lambda has to run before search() returns.
            lastQuery = query;
            if (refresh) {
                posts.clear();
                users.clear();
                games.clear();
                topics.clear();
            }
            NetworkService::search(query, std::nullopt, page, AppConstants::pageSize, std::move(reply));
        },
        [](SearchViewModel& self, const PageTicket& ticket, SearchResultItem found) {
            append(self.posts, found.posts);
            append(self.users, found.users);
            append(self.games, found.games);
            append(self.topics, found.topics);
            // The total spans all four kinds, so the held counts are summed: 20 posts and 15 users
            // against a total of 40 leave more to load, while 40 held end the paging.
            const auto held = self.posts.size() + self.users.size() + self.games.size() + self.topics.size();
            self.paging.arrived(ticket, held, static_cast<int64_t>(held) < found.totalCount);
        });
}

std::vector<SearchResultAdapter> SearchViewModel::searchResults() const {
    std::vector<SearchResultAdapter> rows;
    rows.reserve(games.size() + posts.size() + users.size());
    for (const GameItem& game : games)
        rows.push_back({game.id, game.name.value_or(""), game.description.value_or(""), "game"});
    for (const Post& post : posts) {
        const std::string author = post.user ? firstPresent(post.user->nickname, post.user->username, "未知") : "未知";
        rows.push_back({post.id, firstPresent(post.title, post.content, ""), "发帖者: " + author, "post"});
    }
    for (const UserItem& user : users)
        rows.push_back({user.id, firstPresent(user.nickname, user.username, ""), user.bio.value_or(""), "user"});
    return rows;
}

// Topics count here although they give no row, so this can be true while searchResults() is empty.
bool SearchViewModel::hasResults() const {
    return !posts.empty() || !users.empty() || !games.empty() || !topics.empty();
}
