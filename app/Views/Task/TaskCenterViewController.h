#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "Views/Common/LoadBinding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

class ErrorView;
class NeonButton;
class NeonProgressView;
class TaskCenterViewModel;
class TechCardView;
struct TaskItem;
struct TaskProgress;

namespace ui {
class Label;
class LayoutConstraint;
class ScrollView;
class StackView;
} // namespace ui

// The task centre, "任务中心": the user's points with the level and the way to the next one, the
// daily check-in ("/user/check-in") with a week row of marks for the streak, and the daily and
// weekly tasks with their claim buttons. Both task lists are shown whole. A check-in, and the
// claim of a task, ignore further taps until answered, and what they answer shows at once (a claim
// answers with the new total). A total not known reads "--", and a check-in state not known offers
// no check-in and marks no day; a list that failed to load says so under its own heading, and loads
// say nothing when they succeed. A load that brought nothing says so with a retry in the page's
// place; shown again, the page is read again quietly.
class TaskCenterViewController : public ui::ViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
public:
    TaskCenterViewController();
    ~TaskCenterViewController() override;

    void viewDidLoad() override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    void setupUI();
    void setupPointsCard();
    void setupCheckInCard();
    void setupDailyTasks();
    void setupWeeklyTasks();
    void setupViewModel();
    void updateUI();
    void updateCheckInCard(const TaskProgress& progress);
    // A task list with nothing in it says why under its heading: none, or a load that failed.
    void updateTaskNotices();
    std::shared_ptr<ui::View> createDayView(const std::string& day, bool checked) const;
    std::shared_ptr<ui::TableView> makeTaskTable();
    void checkInButtonTapped();
    void claim(const TaskItem& task);

    std::unique_ptr<TaskCenterViewModel> viewModel;
    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::View> contentView;
    std::shared_ptr<TechCardView> pointsCard;
    std::shared_ptr<ui::Label> pointsLabel;
    std::shared_ptr<ui::Label> levelLabel;
    std::shared_ptr<NeonProgressView> progressView;
    std::shared_ptr<TechCardView> checkInCard;
    std::shared_ptr<ui::StackView> weekStackView;
    std::shared_ptr<NeonButton> checkInButton;
    // In the week's and the button's place while the check-in state could not be read.
    std::shared_ptr<ui::Label> checkInNoticeLabel;
    std::shared_ptr<ui::Label> dailyTasksLabel;
    std::shared_ptr<ui::TableView> dailyTasksTableView;
    std::shared_ptr<ui::Label> weeklyTasksLabel;
    std::shared_ptr<ui::TableView> weeklyTasksTableView;
    // The tables take the height of all their rows, so that no task is hidden below the fold.
    std::shared_ptr<ui::LayoutConstraint> dailyTasksHeight;
    std::shared_ptr<ui::LayoutConstraint> weeklyTasksHeight;
    std::shared_ptr<ErrorView> errorView;
    LoadBinding load;
    bool isCheckingIn = false;
    std::set<int64_t> claimingTaskIds;
};
