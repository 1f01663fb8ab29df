#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Models/PostModels.h"
#include "Models/TeamUpModels.h"
#include "Services/Network/Result.h"
#include "ViewModels/PagingViewModel.h"
#include "ViewModels/PagedList.h"

// The Community tab's data: the square's posts with their paging state and the team-up list, which
// is answered on the device and always empty. Publishing a text post and toggling a like are here
// too, for screens that want them.
//
// One page of posts is in flight at a time: asking for a page while one is out sends nothing. A
// refresh supersedes the page that is out, whose reply is then dropped, so no page is appended
// twice or onto the list the refresh emptied.
class CommunityViewModel : public PagingViewModel {
public:
    CommunityViewModel();
    ~CommunityViewModel() override;

    // Every page received since creation or the last refresh, in page order.
    std::vector<Post> posts;
    // Only loadTeamPosts writes it, always empty.
    std::vector<TeamPostItem> teamPosts;
    // The last page that came was full, or none came since creation or the last refresh started.
    bool hasMoreData = true;

    // A refresh empties the list and starts again from page 1 at once; otherwise the next page is
    // asked for, whether or not the last one was full. onLoading(true), then onLoading(false) and
    // onSuccess (the page appended, or replacing the list after a refresh) or onError (nothing
    // changed, so the same page is asked for next time).
    void loadPosts(bool refresh = false);
    // Page 1 again, the posts kept until it replaces them (a failure keeps them): a pull or a
    // quiet read when the screen is shown again. It supersedes a page out.
    void reloadPosts();
    // Empties the team-up list and calls onSuccess directly, within this call. Nothing is sent.
    void loadTeamPosts(bool refresh = false);
    // Sends a post without pictures, topic or game, the texts as given. onLoading around it; the
    // completion gets the outcome before onSuccess or onError arrive. The new post is not listed.
    void createPost(std::string title, std::string content, std::function<void(bool success)> completion = nullptr);
    // Toggles the like of a post. The completion gets the outcome first; then onUpdate when the post
    // is listed (its counts are left as they are), or onError.
    void toggleLike(int64_t postId, std::function<void(bool success)> completion = nullptr);
    // The topics of the community, handed to `completion` while this view model lives.
    void loadTopics(Completion<std::vector<TopicItem>> completion);

private:
    // The page the next non-refreshing load asks for.
    int64_t currentPage = 1;
    PagedList<Post, int64_t> paging{posts, currentPage, hasMoreData};
};
