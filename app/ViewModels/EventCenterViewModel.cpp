/*
 * Both calls run to their end before they return.
 */
#include "ViewModels/EventCenterViewModel.h"

#include <utility>

EventCenterViewModel::EventCenterViewModel() = default;

EventCenterViewModel::~EventCenterViewModel() = default;

void EventCenterViewModel::loadEvents(bool refresh) {
    // The swap also releases the list's storage, which clear() would keep.
    if (refresh) std::vector<EventItem>().swap(events);
    notifyUpdate();
}

void EventCenterViewModel::participateEvent(int64_t, std::function<void(bool)> completion) {
    if (completion) completion(false);
}
