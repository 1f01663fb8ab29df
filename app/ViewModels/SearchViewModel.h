#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Models/GameModels.h"
#include "Models/PostModels.h"
#include "Models/TeamUpModels.h"
#include "Models/UserModels.h"
#include "ViewModels/PagingViewModel.h"
#include "ViewModels/PagedList.h"

// One listed search hit, whatever its kind.
struct SearchResultAdapter {
    int64_t id = 0;
    std::string title;
    std::string subtitle;
    // "game", "post" or "user".
    std::string type;

    bool operator==(const SearchResultAdapter&) const = default;
};

// The combined search over posts, users, games and topics, page after page, and its hits as
// uniform rows. A search with refresh starts again at page 1 with empty lists and supersedes any
// search still out, whose reply is then dropped; a further page is not asked for while one is out.
class SearchViewModel : public PagingViewModel {
public:
    SearchViewModel();
    ~SearchViewModel() override;

    std::vector<Post> posts;
    // Nothing fills it.
    std::vector<TeamPostItem> teamPosts;
    std::vector<UserItem> users;
    std::vector<GameItem> games;
    std::vector<TopicItem> topics;
    int currentPage = 1;
    // More hits exist than are held, by the last reply's total.
    bool hasMoreData = true;
    std::string lastQuery;

    // Nothing for an empty query. onLoading(true); on the reply onLoading(false), then onSuccess
    // with the hits appended, or onError with everything kept. Without refresh the next page is
    // asked for and appended, whatever the query.
    void search(const std::string& query, bool refresh = false);
    // Games, then posts, then users, each in the order held; topics give no rows. Built anew on
    // every call.
    std::vector<SearchResultAdapter> searchResults() const;
    // Any posts, users, games or topics held.
    bool hasResults() const;

private:
    // One page fills the four lists.
    PageCursor<> paging{currentPage, hasMoreData};
};
