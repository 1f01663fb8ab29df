#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "Models/ActivityModels.h"
#include "ViewModels/BaseViewModel.h"

// The events of the event centre. It answers locally and sends nothing: no reply of the back end
// carries events, so the list starts empty and only its owner fills it, and joining is answered
// "no" at once.
class EventCenterViewModel : public BaseViewModel {
public:
    EventCenterViewModel();
    ~EventCenterViewModel() override;

    std::vector<EventItem> events;

    // A refresh empties the list; either way onUpdate follows (and only onUpdate).
    void loadEvents(bool refresh = false);
    // Calls `completion` with false before it returns; changes nothing and reports nothing else.
    void participateEvent(int64_t eventId, std::function<void(bool joined)> completion = nullptr);
};
