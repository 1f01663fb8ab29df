/*
 * Checks a model that answers from the events it already holds: a plain load reports an update, a
 * refresh empties the list, and joining an event is refused on the spot. The steps run in turn on
 * one model and clear the shared log between them, while the request count at the end covers them
 * all.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ViewModels/EventCenterViewModel.h"
#include "ViewModelTest.h"

namespace {

EventItem namedEvent(int64_t id, const char* title) {
    EventItem event;
    event.id = id;
    event.title = title;
    return event;
}

class EventCenterViewModelTest : public viewmodeltest::ViewModelTest<EventCenterViewModel> {};

TEST_F(EventCenterViewModelTest, AnswersLocallyWithUpdatesOnly) {
    EXPECT_TRUE(model->events.empty());
    model->events = {namedEvent(1, "周末赛"), namedEvent(2, "新人杯")};
    model->loadEvents();
    ASSERT_TRUE(waitForLog(1, 0.1));
    EXPECT_EQ(log, (std::vector<std::string>{"update"}));
    EXPECT_EQ(model->events.size(), 2u) << "a load without refresh changes nothing";

    log.clear();
    model->loadEvents(true);
    EXPECT_TRUE(model->events.empty()) << "a refresh empties the list at once";
    ASSERT_TRUE(waitForLog(1, 0.1));
    EXPECT_EQ(log, (std::vector<std::string>{"update"}));

    log.clear();
    std::vector<bool> answers;
    model->participateEvent(1, [&](bool joined) { answers.push_back(joined); });
    EXPECT_EQ(answers, std::vector<bool>{false}) << "answered before the call returns";
    model->participateEvent(1);
    settle(0.1);
    // The log was cleared before both joins, so this shows that neither form, with or without an
    // answer handler, fires a callback.
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(backend().requestCount(), 0u) << "nothing is sent";
}

} // namespace
