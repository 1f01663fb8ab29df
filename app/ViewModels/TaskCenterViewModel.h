#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "Models/TaskModels.h"
#include "ViewModels/BaseViewModel.h"
#include "ViewModels/LoadTicket.h"

// What the task centre shows at a glance, worked out from the view model's state on every read.
struct TaskProgress {
    // None while no answer has told it (not read yet, or its read failed).
    std::optional<int64_t> totalPoints;
    // From 1; a level covers 500 points. Worked out from the total, and meaningless without one.
    int64_t currentLevel = 1;
    // The total at which the next level begins.
    int64_t nextLevelPoints = 0;
    // Whether today's check-in state is known (a status or a check-in has answered): until it is,
    // neither a check-in nor the week's marks can be told.
    bool checkInKnown = false;
    // Known, and today not checked in yet.
    bool canCheckInToday = false;
    // What the check-in button advertises: always the same, whatever a check-in pays.
    int64_t todayCheckInReward = 0;
    std::vector<TaskItem> dailyTasks;
    // Shown under the weekly heading: the growth tasks.
    std::vector<TaskItem> weeklyTasks;
};

// The task centre's state: the daily and growth tasks and the check-in state ("/user/check-in"),
// checking in and claiming rewards, and the summary and week marks worked out from them. The newest
// answer wins: a check-in drops any status read still out, and the points a claim answered with
// stand until a read started after it, or a check-in, answers.
class TaskCenterViewModel : public BaseViewModel {
public:
    static constexpr int64_t pointsPerLevel = 500;
    static constexpr int64_t checkInReward = 10;

    TaskCenterViewModel();
    ~TaskCenterViewModel() override;

    std::vector<TaskItem> dailyTasks;
    std::vector<TaskItem> growthTasks;
    std::optional<CheckInResponseItem> checkInStatus;
    // The last load of each list failed (it keeps what it held).
    bool dailyTasksFailed = false;
    bool growthTasksFailed = false;
    // A task list has arrived.
    bool tasksArrived = false;
    // The last status read that counted failed.
    bool checkInStatusFailed = false;

    // Both task lists at once: onLoading(true), then, once both have answered, onLoading(false) and
    // onSuccess and onUpdate; when a list failed, onError with the first failure and onUpdate
    // instead (a failed list keeps what it held).
    void loadTasks();
    // onUpdate, or onError keeping the status. A later read, or a check-in, drops its reply.
    void loadCheckInStatus();
    // The tasks and the check-in state, all three requests at once, as one load: onLoading(true),
    // then, once all three have answered, onLoading(false) and onSuccess and onUpdate, or onError with
    // the first failure and onUpdate (what failed keeps what it held). A later load drops the replies
    // of one still out; a check-in drops its status reply.
    void loadData();
    // Checks in for today. The completion answers first, with the points the check-in paid (0 on
    // failure); onUpdate or onError follows.
    void checkIn(std::function<void(bool success, int64_t pointsEarned)> completion = nullptr);
    // The same check-in with a completion that hears only whether it worked.
    void doCheckIn(std::function<void(bool success)> completion = nullptr);
    // Claims a task's reward. Once claimed the task reads as claimed in its list, so that it offers
    // no second claim, and the total is the balance the claim answered with; the completion answers
    // first, then onUpdate (or onError).
    void claimTaskReward(int64_t taskId, std::function<void(bool success)> completion = nullptr);

    TaskProgress taskProgress() const;
    // Seven marks for this week's days, Sunday first as the week row shows them: the days the
    // current streak covers. The streak ends today when today is checked in, else yesterday, and
    // runs back as many days as it counts; no day after today is ever marked.
    std::array<bool, 7> weeklyCalendar() const;

private:
    void markClaimed(int64_t taskId);

    LoadTicket statusLoad;
    LoadTicket dataLoad;
    // The points a claim answered with, newer than the status held; none once a newer status came.
    std::optional<int64_t> claimedTotal;
    // Claims answered so far: a status read that saw one answered after it began keeps its total.
    uint64_t claimsAnswered = 0;
};
