/*
 * Numbers page requests by generation, so that a reply from before a reset fails the ticket check
 * and cannot clear the loading flag of a request begun since.
 */
#include "Views/Live/LivePageState.h"

#include "platform/ui/lists/ScrollView.h"

std::optional<uint64_t> LivePageState::begin()
{
    if (loading || !more)
        return std::nullopt;
    loading = true;
    return generation;
}

bool LivePageState::accept(uint64_t ticket)
{
    if (ticket != generation)
        return false;
    loading = false;
    return true;
}

void LivePageState::pageArrived(std::size_t count)
{
    // 20 entries keep paging open; 19 end it.
    more = count >= fullPage;
    ++page;
}

void LivePageState::reset()
{
    page = 1;
    more = true;
    loading = false;
    ++generation;
}

bool LivePageState::isNearEnd(const ui::ScrollView& scrollView)
{
    return scrollView.contentOffset().y > scrollView.contentSize().height - scrollView.bounds().size.height - 100;
}
