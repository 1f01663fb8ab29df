#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Models/LiveModels.h"
#include "ViewModels/LoadTicket.h"
#include "ViewModels/PagingViewModel.h"
#include "ViewModels/PagedList.h"

// The stream list's data: live streams page by page, the category names, and an optional category
// name that each arriving page is narrowed to on the device (the back end never sees it). A like
// or a follow of one stream answers its caller only.
//
// One page is in flight at a time: asking for the next page while one is out sends nothing, and a
// refresh or a category choice supersedes the page that is out, whose reply is then dropped. A
// later read of the category names likewise drops the reply of one still out.
class LiveViewModel : public PagingViewModel {
public:
    LiveViewModel();
    ~LiveViewModel() override;

    std::vector<LiveStreamItem> streams;
    std::vector<std::string> categories;
    std::optional<std::string> selectedCategory;
    // The last page that came held a full page before narrowing (or none came since a refresh).
    bool hasMoreData = true;

    void loadCategories();
    // Empties the list and asks for the first page of that category (none: all of them).
    void selectCategory(std::optional<std::string> category);
    // A refresh asks for page 1 and replaces the list when it comes (the old list stays until
    // then); otherwise the next page is appended. onLoading around it, then onSuccess or onError.
    void loadStreams(bool refresh = false);
    // The completion learns whether the request went through; nothing here changes.
    void likeStream(const LiveStreamItem& stream, std::function<void(bool)> completion = nullptr);
    void followStreamer(const LiveStreamItem& stream, std::function<void(bool)> completion = nullptr);

    int currentPage() const { return page; }

private:
    void startPage(PageLoad load);

    int page = 1;
    PagedList<LiveStreamItem> paging{streams, page, hasMoreData};
    LoadTicket categoriesLoad;
};
