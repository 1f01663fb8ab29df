/*
 * Loads the task lists and the check-in state, applies check-ins and claims to them, and derives
 * the summary and week marks on request. loadTasks() waits for its two replies with a dispatch
 * group, while loadData() counts its three by hand and checks each against a ticket. statusLoad is
 * shared by loadData(), loadCheckInStatus() and checkIn(), which is how one makes another's status
 * reply stale. claimedTotal overrides the total in checkInStatus until a check-in, or a status
 * read with no claim answered meanwhile, clears it.
 */
#include "ViewModels/TaskCenterViewModel.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "Services/Endpoints/AccountEndpoints.h"
#include "Services/Endpoints/EngagementEndpoints.h"
#include "Services/Network/NetworkError.h"
#include "Utils/Saturating.h"
#include "platform/core/Calendar.h"
#include "platform/core/Date.h"
#include "platform/core/DispatchGroup.h"
#include "platform/core/DispatchQueue.h"

TaskCenterViewModel::TaskCenterViewModel() = default;

TaskCenterViewModel::~TaskCenterViewModel() = default;

void TaskCenterViewModel::loadTasks() {
    setLoading(true);
    auto group = std::make_shared<core::DispatchGroup>();
    auto firstFailure = std::make_shared<std::optional<NetworkError>>();
    // Pointers to members let one builder serve both lists; the two handlers it makes share the
    // group and the failure slot.
    const auto storing = [this, group, firstFailure](std::vector<TaskItem> TaskCenterViewModel::*list,
                                                     bool TaskCenterViewModel::*failed) {
        return [group, firstFailure,
                handler = whileAlive<TaskCenterViewModel>(
                    [list, failed](TaskCenterViewModel& self, Result<std::vector<TaskItem>>& result) {
                        self.*failed = !result;
                        if (!result) return;
                        self.*list = std::move(*result);
                        self.tasksArrived = true;
                    })](Result<std::vector<TaskItem>> result) mutable {
            // First means first to answer, not first requested: if the growth tasks fail before
            // the daily ones, theirs is the error reported.
            if (!result && !*firstFailure) *firstFailure = result.error();
            handler(result);
            // This stands outside the whileAlive handler, so it is reached even when that handler
            // does nothing; a missed leave() would keep notify() from firing.
            group->leave();
        };
    };
    // Each enter() precedes its request, and notify() is registered after both, so a quick first
    // reply cannot end the load early.
    group->enter();
    NetworkService::getDailyTasks(storing(&TaskCenterViewModel::dailyTasks, &TaskCenterViewModel::dailyTasksFailed));
    group->enter();
    NetworkService::getGrowthTasks(storing(&TaskCenterViewModel::growthTasks, &TaskCenterViewModel::growthTasksFailed));
    group->notify(core::DispatchQueue::main(),
                  whileAlive<TaskCenterViewModel>([firstFailure](TaskCenterViewModel& self) {
                      self.setLoading(false);
                      if (!*firstFailure) {
                          self.notifySuccess();
                          return;
                      }
                      self.handleError(**firstFailure);
                      self.notifyUpdate();
                  }));
}

void TaskCenterViewModel::loadCheckInStatus() {
    // claimsBefore is taken as the request goes out. With 2 claims answered then and 3 when the
    // reply lands, the counts differ and claimedTotal survives the new status.
    NetworkService::getCheckInStatus(whileAlive<TaskCenterViewModel>(statusLoad.begin(
        [claimsBefore = claimsAnswered](TaskCenterViewModel& self, Result<CheckInResponseItem> result) {
            self.checkInStatusFailed = !result;
            if (!result) {
                self.handleError(result.error());
                return;
            }
            self.checkInStatus = std::move(*result);
            // A claim answered while this read was out may have come after it: its total stands.
            if (self.claimsAnswered == claimsBefore) self.claimedTotal.reset();
            self.notifyUpdate();
        })));
}

void TaskCenterViewModel::loadData() {
    setLoading(true);
    // The two tickets go stale separately: a check-in cancels only the status one, and the task
    // lists of the same load still count.
    const uint64_t ticket = dataLoad.begin();
    const uint64_t statusTicket = statusLoad.begin();
    struct Outcome {
        int remaining = 3;
        std::optional<NetworkError> firstFailure;
    };
    auto outcome = std::make_shared<Outcome>();
    // Each reply counts towards the load's one outcome, told once all three are in.
    const auto answered = [ticket, outcome](TaskCenterViewModel& self, const NetworkError* failure) {
        if (failure && !outcome->firstFailure) outcome->firstFailure = *failure;
        // The decrement comes first so that each reply counts, 3 to 2 to 1 to 0, even one whose
        // result was dropped. Only the last reaches accept(), and if a newer load has begun it
        // stops there, leaving that load to end the loading and report.
        if (--outcome->remaining > 0 || !self.dataLoad.accept(ticket)) return;
        self.setLoading(false);
        if (!outcome->firstFailure) {
            self.notifySuccess();
            return;
        }
        self.handleError(*outcome->firstFailure);
        self.notifyUpdate();
    };
    const auto storing = [ticket, answered](std::vector<TaskItem> TaskCenterViewModel::*list,
                                            bool TaskCenterViewModel::*failed) {
        return [ticket, answered, list, failed](TaskCenterViewModel& self, Result<std::vector<TaskItem>> result) {
            // A stale list reply stores nothing and passes no failure on, but it still goes
            // through answered, or the count would not reach 0.
            const bool counts = self.dataLoad.isCurrent(ticket);
            if (counts) {
                self.*failed = !result;
                if (result) {
                    self.*list = std::move(*result);
                    self.tasksArrived = true;
                }
            }
            answered(self, counts && !result ? &result.error() : nullptr);
        };
    };
    NetworkService::getDailyTasks(whileAlive<TaskCenterViewModel>(
        storing(&TaskCenterViewModel::dailyTasks, &TaskCenterViewModel::dailyTasksFailed)));
    NetworkService::getGrowthTasks(whileAlive<TaskCenterViewModel>(
        storing(&TaskCenterViewModel::growthTasks, &TaskCenterViewModel::growthTasksFailed)));
    NetworkService::getCheckInStatus(
        whileAlive<TaskCenterViewModel>([statusTicket, answered, claimsBefore = claimsAnswered](
                                            TaskCenterViewModel& self, Result<CheckInResponseItem> result) {
            // A check-in answered since (or a later load) holds a newer state: this reply is dropped.
            const bool counts = self.statusLoad.accept(statusTicket);
            if (counts) {
                self.checkInStatusFailed = !result;
                if (result) {
                    self.checkInStatus = std::move(*result);
                    // A claim answered while this read was out may have come after it: its total stands.
                    if (self.claimsAnswered == claimsBefore) self.claimedTotal.reset();
                }
            }
            // When a check-in has cancelled the ticket, this passes null: the reply completes the
            // count without adding a failure.
            answered(self, counts && !result ? &result.error() : nullptr);
        }));
}

void TaskCenterViewModel::checkIn(std::function<void(bool, int64_t)> completion) {
    NetworkService::checkIn(whileAlive<TaskCenterViewModel>(
        [completion = std::move(completion)](TaskCenterViewModel& self, Result<CheckInResponseItem> result) {
            if (!result) {
                self.handleError(result.error());
                if (completion) completion(false, 0);
                return;
            }
            // The whole state as it stands after the check-in: newer than a read still out, or the
            // total of an earlier claim.
            self.statusLoad.cancel();
            self.checkInStatus = std::move(*result);
            self.checkInStatusFailed = false;
            self.claimedTotal.reset();
            self.notifyUpdate();
            // result was moved from above, so the points are read from the stored state.
            if (completion) completion(true, self.checkInStatus->pointsEarned);
        }));
}

void TaskCenterViewModel::doCheckIn(std::function<void(bool)> completion) {
    checkIn([completion = std::move(completion)](bool success, int64_t) {
        if (completion) completion(success);
    });
}

void TaskCenterViewModel::claimTaskReward(int64_t taskId, std::function<void(bool)> completion) {
    NetworkService::claimTaskReward(
        taskId, whileAlive<TaskCenterViewModel>([taskId, completion = std::move(completion)](
                                                    TaskCenterViewModel& self, Result<PointRecordItem> result) {
            if (!result) {
                self.handleError(result.error());
                if (completion) completion(false);
                return;
            }
            self.markClaimed(taskId);
            // The balance replaces the total rather than adding to it, and raising claimsAnswered
            // makes status reads already out leave it in place.
            self.claimedTotal = result->balance;
            ++self.claimsAnswered;
            self.notifyUpdate();
            if (completion) completion(true);
        }));
}

// Both lists are searched to the end, so a task held in each is marked in each; an id in neither
// changes nothing.
void TaskCenterViewModel::markClaimed(int64_t taskId) {
    for (std::vector<TaskItem>* list : {&dailyTasks, &growthTasks})
        for (TaskItem& task : *list)
            if (task.id == taskId) task.isClaimed = true;
}

TaskProgress TaskCenterViewModel::taskProgress() const {
    TaskProgress progress;
    if (claimedTotal) progress.totalPoints = claimedTotal;
    else if (checkInStatus) progress.totalPoints = checkInStatus->totalPoints;
    // A total below 0 (a broken reply) is still level 1; a huge one caps the next level's total.
    progress.currentLevel = std::max<int64_t>(progress.totalPoints.value_or(0), 0) / pointsPerLevel + 1;
    // Level times 500 is where the next level begins: a total of 1250 gives 1250 / 500 + 1 = level
    // 3 and 1500 here, and exactly 500 is already level 2.
    progress.nextLevelPoints = saturatingMul(progress.currentLevel, pointsPerLevel);
    progress.checkInKnown = checkInStatus.has_value();
    progress.canCheckInToday = checkInStatus && !checkInStatus->checkedIn;
    progress.todayCheckInReward = checkInReward;
    progress.dailyTasks = dailyTasks;
    progress.weeklyTasks = growthTasks;
    return progress;
}

std::array<bool, 7> TaskCenterViewModel::weeklyCalendar() const {
    std::array<bool, 7> marks{};
    if (!checkInStatus) return marks;
    // The week row's cells are Sunday to Saturday; weekday() counts 1 for Sunday.
    const int64_t today = core::Calendar::current().weekday(core::Date::now()) - 1;
    const int64_t last = checkInStatus->checkedIn ? today : today - 1;
    const int64_t streak = std::max<int64_t>(checkInStatus->consecutiveDays, 0);
    // On a Wednesday today is 3: checked in with a streak of 2 marks 3 and 2, while the same
    // streak without today's check-in marks 2 and 1. On a Sunday without a check-in last is -1 and
    // nothing is marked. The day >= 0 test cuts a streak begun last week at Sunday.
    for (int64_t day = last; day >= 0 && last - day < streak; --day) marks[static_cast<std::size_t>(day)] = true;
    return marks;
}
