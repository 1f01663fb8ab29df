#include "ViewModels/SearchViewModel.h"

#include <utility>

#include "Constants/AppConstants.h"
#include "Services/Endpoints/EngagementEndpoints.h"

namespace {

template <class T>
void append(std::vector<T>& held, std::optional<std::vector<T>>& page)
{
    if (page)
        held.insert(held.end(), std::make_move_iterator(page->begin()), std::make_move_iterator(page->end()));
}

std::string firstPresent(const std::optional<std::string>& first, const std::optional<std::string>& second,
                         std::string fallback)
{
    if (first)
        return *first;
    if (second)
        return *second;
    return fallback;
}

} // namespace

SearchViewModel::SearchViewModel() = default;

SearchViewModel::~SearchViewModel() = default;

void SearchViewModel::search(const std::string& query, bool refresh)
{
    if (query.empty())
        return;
    const std::optional<PageTicket> ticket = paging.begin(refresh ? PageLoad::restart : PageLoad::next);
    if (!ticket)
        return;
    lastQuery = query;
    if (refresh) {
        posts.clear();
        users.clear();
        games.clear();
        topics.clear();
    }
    setLoading(true);
    NetworkService::search(
        query, std::nullopt, static_cast<int>(ticket->page), AppConstants::pageSize,
        whileAlive<SearchViewModel>([ticket = *ticket](SearchViewModel& self, Result<SearchResultItem> result) {
            if (!self.paging.accept(ticket))
                return;
            self.setLoading(false);
            if (!result) {
                self.handleError(result.error());
                return;
            }
            append(self.posts, result->posts);
            append(self.users, result->users);
            append(self.games, result->games);
            append(self.topics, result->topics);
            const auto held = self.posts.size() + self.users.size() + self.games.size() + self.topics.size();
            self.paging.arrived(ticket, held, static_cast<int64_t>(held) < result->totalCount);
            self.notifySuccess();
        }));
}

std::vector<SearchResultAdapter> SearchViewModel::searchResults() const
{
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

bool SearchViewModel::hasResults() const
{
    return !posts.empty() || !users.empty() || !games.empty() || !topics.empty();
}
