#include "ViewModels/LiveViewModel.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <utility>

#include "Constants/AppConstants.h"
#include "Services/Endpoints/LiveStreamEndpoints.h"

LiveViewModel::LiveViewModel() = default;

LiveViewModel::~LiveViewModel() = default;

void LiveViewModel::loadCategories()
{
    NetworkService::getLiveCategoryNames(
        whileAlive<LiveViewModel>([](LiveViewModel& self, Result<std::vector<std::string>> result) {
            if (!result) {
                self.handleError(result.error());
                return;
            }
            self.categories = std::move(*result);
            self.notifySuccess();
        }));
}

void LiveViewModel::selectCategory(std::optional<std::string> category)
{
    selectedCategory = std::move(category);
    page = 1;
    hasMoreData = true;
    streams.clear();
    ++generation;
    startPage(false);
}

void LiveViewModel::loadStreams(bool refresh)
{
    if (refresh) {
        page = 1;
        hasMoreData = true;
        ++generation;
    } else if (isLoading) {
        return;
    }
    startPage(refresh);
}

void LiveViewModel::startPage(bool replace)
{
    isLoading = true;
    setLoading(true);
    const uint64_t asked = generation;
    NetworkService::getLiveStreams(
        page, AppConstants::pageSize, std::nullopt,
        whileAlive<LiveViewModel>([asked, replace](LiveViewModel& self, Result<std::vector<LiveStreamItem>> result) {
            if (asked != self.generation)
                return;
            self.isLoading = false;
            self.setLoading(false);
            if (!result) {
                self.handleError(result.error());
                return;
            }
            const bool full = static_cast<int64_t>(result->size()) >= AppConstants::pageSize;
            std::vector<LiveStreamItem> kept;
            std::copy_if(std::make_move_iterator(result->begin()), std::make_move_iterator(result->end()),
                         std::back_inserter(kept), [&self](const LiveStreamItem& stream) {
                             return !self.selectedCategory || stream.category == self.selectedCategory;
                         });
            if (replace)
                self.streams = std::move(kept);
            else
                self.streams.insert(self.streams.end(), std::make_move_iterator(kept.begin()),
                                    std::make_move_iterator(kept.end()));
            ++self.page;
            self.hasMoreData = full;
            self.notifySuccess();
        }));
}

void LiveViewModel::likeStream(const LiveStreamItem& stream, std::function<void(bool)> completion)
{
    NetworkService::likeLiveStream(
        stream.id, whileAlive<LiveViewModel>([completion = std::move(completion)](
                                                 LiveViewModel& self, Result<std::map<std::string, bool>> result) {
            if (!result)
                self.handleError(result.error());
            if (completion)
                completion(result.has_value());
        }));
}

void LiveViewModel::followStreamer(const LiveStreamItem& stream, std::function<void(bool)> completion)
{
    NetworkService::followLiveStreamer(
        stream.id, whileAlive<LiveViewModel>([completion = std::move(completion)](
                                                 LiveViewModel& self, Result<std::map<std::string, bool>> result) {
            if (!result)
                self.handleError(result.error());
            if (completion)
                completion(result.has_value());
        }));
}
