/*
 * Fetches live streams page by page, narrows each page on the device to the chosen category, and
 * sends the like or follow of one stream. A refresh, a next page and a category choice all go
 * through startPage, which hands the rows it keeps to `paging`, bound to the list, the page
 * counter and the "more" flag. Reply handlers run through whileAlive and work on the `self` they
 * are given.
 */
#include "ViewModels/LiveViewModel.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <utility>

#include "Constants/AppConstants.h"
#include "Services/Endpoints/LiveStreamEndpoints.h"

LiveViewModel::LiveViewModel() = default;

LiveViewModel::~LiveViewModel() = default;

void LiveViewModel::loadCategories() {
    NetworkService::getLiveCategoryNames(whileAlive<LiveViewModel>(
        categoriesLoad.begin([](LiveViewModel& self, Result<std::vector<std::string>>&& result) {
            if (!result) {
                self.handleError(result.error());
                return;
            }
            self.categories = std::move(*result);
            self.notifySuccess();
        })));
}

void LiveViewModel::selectCategory(std::optional<std::string> category) {
    // Set before the page is asked for, since the reply handler reads the category when the page
    // comes, not when the request leaves.
    selectedCategory = std::move(category);
    startPage(PageLoad::restart);
}

void LiveViewModel::loadStreams(bool refresh) { startPage(refresh ? PageLoad::refresh : PageLoad::next); }

void LiveViewModel::startPage(PageLoad load) {
    loadPage<LiveViewModel>(
        paging, load,
        [](int page, auto reply) {
            NetworkService::getLiveStreams(page, AppConstants::pageSize, std::nullopt, std::move(reply));
        },
        [](LiveViewModel& self, const PageTicket& ticket, std::vector<LiveStreamItem> streams) {
            // Whether more may exist goes by the pages as they came, before narrowing.
            const bool full = streams.size() >= AppConstants::pageSize * ticket.pageCount();
            std::vector<LiveStreamItem> kept;
            // The test takes each stream by const reference, so only a stream that passes is moved
            // out; `streams` must not be read for its contents after this.
            std::copy_if(std::make_move_iterator(streams.begin()), std::make_move_iterator(streams.end()),
                         std::back_inserter(kept), [&self](const LiveStreamItem& stream) {
                             return !self.selectedCategory || stream.category == self.selectedCategory;
                         });
            // With a page size of 20 and a ticket of one page, 20 streams of which 3 match give 3
            // rows and `full` true, so a thinly matching page does not end the paging.
            self.paging.arrived(ticket, std::move(kept), full);
        });
}

void LiveViewModel::likeStream(const LiveStreamItem& stream, std::function<void(bool)> completion) {
    NetworkService::likeLiveStream(
        stream.id, whileAlive<LiveViewModel>([completion = std::move(completion)](
                                                 LiveViewModel& self, Result<std::map<std::string, bool>>&& result) {
            if (!result) self.handleError(result.error());
            // Tells only that the request succeeded; the map in the reply is not looked at.
            if (completion) completion(result.has_value());
        }));
}

void LiveViewModel::followStreamer(const LiveStreamItem& stream, std::function<void(bool)> completion) {
    NetworkService::followLiveStreamer(
        stream.id, whileAlive<LiveViewModel>([completion = std::move(completion)](
                                                 LiveViewModel& self, Result<std::map<std::string, bool>>&& result) {
            if (!result) self.handleError(result.error());
            if (completion) completion(result.has_value());
        }));
}
