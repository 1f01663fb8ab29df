/*
 * Builds the task page as one scrolling column: points card, check-in card, then a daily and a
 * weekly task table. viewDidLoad lays the views out, connects the view model and only then starts
 * the load. From there data flows one way: onUpdate runs updateUI, which takes a taskProgress
 * snapshot and redraws the cards, the tables and their notices. Taps go back through
 * checkInButtonTapped and claim, which hold a flag or a task id until the answer comes. The
 * controller is data source and delegate of both tables and tells them apart by address.
 */
#include "Views/Task/TaskCenterViewController.h"

#include <array>
#include <vector>

#include "Constants/AppColors.h"
#include "Constants/EmptyStateStrings.h"
#include "Services/Network/NetworkError.h"
#include "Utils/Saturating.h"
#include "ViewModels/TaskCenterViewModel.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/NeonButton.h"
#include "Views/Common/NeonProgressView.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/ScrollColumn.h"
#include "Views/Common/TechCardView.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Task/ProfileTaskCell.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/ScrollView.h"

namespace {

// Sunday first, whatever the locale's first weekday.
constexpr const char* weekDays[] = {"日", "一", "二", "三", "四", "五", "六"};
// The total and the level while no answer has told the total.
constexpr const char* unknownTotalText = "--";

std::shared_ptr<ui::Label> makeTaskCentreLabel(const std::string& text, double size, ui::FontWeight weight,
                                               const ui::Color& color) {
    auto label = std::make_shared<ui::Label>();
    label->setText(text);
    label->setFont(ui::Font::systemFont(size, weight));
    label->setTextColor(color);
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    return label;
}

} // namespace

// The two tables are not created here, because makeTaskTable calls shared_from_this, which throws
// while no shared_ptr owns the controller yet, and that is so during construction. The empty
// points and level labels get their text from updateUI.
TaskCenterViewController::TaskCenterViewController()
    : viewModel(std::make_unique<TaskCenterViewModel>()),
      scrollView(std::make_shared<ui::ScrollView>()),
      contentView(std::make_shared<ui::View>()),
      pointsCard(std::make_shared<TechCardView>(TechCardView::Style::highlighted)),
      pointsLabel(makeTaskCentreLabel("", 36, ui::FontWeight::Bold, AppColors::cyberCyan())),
      levelLabel(makeTaskCentreLabel("", 14, ui::FontWeight::Regular, AppColors::textSecondary())),
      progressView(std::make_shared<NeonProgressView>()),
      checkInCard(std::make_shared<TechCardView>(TechCardView::Style::normal)),
      weekStackView(std::make_shared<ui::StackView>()),
      checkInButton(std::make_shared<NeonButton>(NeonButton::Style::success)),
      checkInNoticeLabel(
          makeTaskCentreLabel("签到状态加载失败，请稍后再试", 14, ui::FontWeight::Regular, AppColors::textSecondary())),
      dailyTasksLabel(makeTaskCentreLabel("每日任务", 18, ui::FontWeight::Bold, AppColors::textPrimary())),
      weeklyTasksLabel(makeTaskCentreLabel("每周任务", 18, ui::FontWeight::Bold, AppColors::textPrimary())),
      errorView(std::make_shared<ErrorView>()) {}

// Defined here and not in the header because the header only forward-declares TaskCenterViewModel,
// and the unique_ptr holding it can delete it only where the type is complete.
TaskCenterViewController::~TaskCenterViewController() = default;

void TaskCenterViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // The order matters. setupUI creates the tables and height constraints that updateUI uses, and
    // setupViewModel installs the callbacks, so loadData comes last: an update arriving earlier
    // would meet null pointers or find nobody listening.
    setupUI();
    setupViewModel();
    viewModel->loadData();
}

void TaskCenterViewController::setupUI() {
    ui::View& root = *view();
    root.setBackgroundColor(AppColors::deepSpaceBlack());
    setTitle("任务中心");
    if (ui::NavigationController* navigation = navigationController())
        navigation->navigationBar().setTintColor(AppColors::navigationTint());

    scrollView->setShowsVerticalScrollIndicator(false);
    pinScrollColumn(root, root.safeAreaLayoutGuide().topAnchor(), *scrollView, *contentView);
    // Each section hangs its top on the bottom of the one before, so the four calls must run in
    // the order of the page. For instance setupWeeklyTasks needs the daily table, which is null
    // until setupDailyTasks has made it.
    setupPointsCard();
    setupCheckInCard();
    setupDailyTasks();
    setupWeeklyTasks();
}

void TaskCenterViewController::setupPointsCard() {
    ui::View& content = *contentView;
    ui::View& card = *pointsCard;
    card.setTranslatesAutoresizingMaskIntoConstraints(false);
    content.addSubview(pointsCard);
    auto titleLabel = makeTaskCentreLabel("我的积分", 16, ui::FontWeight::Semibold, AppColors::textPrimary());
    pointsLabel->setTextAlignment(ui::TextAlignment::Center);
    levelLabel->setTextAlignment(ui::TextAlignment::Center);
    progressView->setTranslatesAutoresizingMaskIntoConstraints(false);
    for (const std::shared_ptr<ui::View>& view :
         std::initializer_list<std::shared_ptr<ui::View>>{titleLabel, pointsLabel, levelLabel, progressView})
        card.addSubview(view);
    // The card has no fixed height: its bottom hangs on the progress bar, so the chain from top to
    // bottom sizes it. The fixed parts add up to 16 + 16 + 8 + 20 + 8 + 20 = 88, and the three
    // labels add their own heights.
    ui::LayoutConstraint::activate({
        card.topAnchor().constraintEqualTo(content.topAnchor(), 16),
        card.leadingAnchor().constraintEqualTo(content.leadingAnchor(), 16),
        card.trailingAnchor().constraintEqualTo(content.trailingAnchor(), -16),
        titleLabel->topAnchor().constraintEqualTo(card.topAnchor(), 16),
        titleLabel->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 16),
        pointsLabel->topAnchor().constraintEqualTo(titleLabel->bottomAnchor(), 16),
        pointsLabel->centerXAnchor().constraintEqualTo(card.centerXAnchor()),
        levelLabel->topAnchor().constraintEqualTo(pointsLabel->bottomAnchor(), 8),
        levelLabel->centerXAnchor().constraintEqualTo(card.centerXAnchor()),
        progressView->topAnchor().constraintEqualTo(levelLabel->bottomAnchor(), 20),
        progressView->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 24),
        progressView->trailingAnchor().constraintEqualTo(card.trailingAnchor(), -24),
        progressView->heightAnchor().constraintEqualToConstant(8),
        card.bottomAnchor().constraintEqualTo(progressView->bottomAnchor(), 20),
    });
}

void TaskCenterViewController::setupCheckInCard() {
    ui::View& content = *contentView;
    ui::View& card = *checkInCard;
    card.setTranslatesAutoresizingMaskIntoConstraints(false);
    content.addSubview(checkInCard);
    auto titleLabel = makeTaskCentreLabel("每日签到", 18, ui::FontWeight::Bold, AppColors::textPrimary());
    weekStackView->setAxis(ui::LayoutAxis::Horizontal);
    weekStackView->setDistribution(ui::StackView::Distribution::FillEqually);
    weekStackView->setSpacing(8);
    weekStackView->setTranslatesAutoresizingMaskIntoConstraints(false);
    // Seven unmarked cells give the row its height before the first answer. updateCheckInCard
    // throws them away and builds new ones on each update.
    for (const char* day : weekDays) weekStackView->addArrangedSubview(createDayView(day, false));
    // Until the state of today is known, no check-in is offered (see updateCheckInCard).
    checkInButton->setTitle("立即签到 +" + std::to_string(TaskCenterViewModel::checkInReward));
    checkInButton->setEnabled(false);
    checkInButton->setHidden(true);
    weekStackView->setHidden(true);
    checkInButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    checkInNoticeLabel->setTextAlignment(ui::TextAlignment::Center);
    checkInNoticeLabel->setNumberOfLines(0);
    checkInNoticeLabel->setHidden(true);
    // The button gets a weak target so that it does not keep the controller alive; the controller
    // owns the button, and a strong pointer would close a cycle.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    checkInButton->addTarget(
        weakSelf, [this](ui::Control&) { checkInButtonTapped(); }, ui::ControlEvent::TouchUpInside);
    for (const std::shared_ptr<ui::View>& view :
         std::initializer_list<std::shared_ptr<ui::View>>{titleLabel, weekStackView, checkInButton, checkInNoticeLabel})
        card.addSubview(view);
    // Week row and button stay in the height chain even when hidden, so the card keeps its size
    // between the states: 16 + 20 + 56 + 24 + 44 + 16 = 176 plus the title's height. The notice is
    // centred on the week row and takes no part in that chain, so showing it moves nothing below.
    ui::LayoutConstraint::activate({
        card.topAnchor().constraintEqualTo(pointsCard->bottomAnchor(), 16),
        card.leadingAnchor().constraintEqualTo(content.leadingAnchor(), 16),
        card.trailingAnchor().constraintEqualTo(content.trailingAnchor(), -16),
        titleLabel->topAnchor().constraintEqualTo(card.topAnchor(), 16),
        titleLabel->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 16),
        weekStackView->topAnchor().constraintEqualTo(titleLabel->bottomAnchor(), 20),
        weekStackView->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 16),
        weekStackView->trailingAnchor().constraintEqualTo(card.trailingAnchor(), -16),
        checkInButton->topAnchor().constraintEqualTo(weekStackView->bottomAnchor(), 24),
        checkInButton->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 16),
        checkInButton->trailingAnchor().constraintEqualTo(card.trailingAnchor(), -16),
        checkInButton->heightAnchor().constraintEqualToConstant(44),
        card.bottomAnchor().constraintEqualTo(checkInButton->bottomAnchor(), 16),
        checkInNoticeLabel->centerYAnchor().constraintEqualTo(weekStackView->centerYAnchor()),
        checkInNoticeLabel->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 16),
        checkInNoticeLabel->trailingAnchor().constraintEqualTo(card.trailingAnchor(), -16),
    });
}

std::shared_ptr<ui::TableView> TaskCenterViewController::makeTaskTable() {
    auto table = std::make_shared<ui::TableView>();
    table->setBackgroundColor(ui::Color::clear());
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setScrollEnabled(false);
    table->registerClass<TaskCenter::ProfileTaskCell>(TaskCenter::ProfileTaskCell::reuseIdentifier);
    // shared_from_this needs a shared_ptr that already owns the controller, so the tables are made
    // during viewDidLoad. They get weak pointers, because the controller owns them and strong ones
    // would keep both sides alive for good.
    auto self = std::static_pointer_cast<TaskCenterViewController>(shared_from_this());
    table->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    table->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    table->setTranslatesAutoresizingMaskIntoConstraints(false);
    auto notice = std::make_shared<ui::Label>();
    notice->setFont(ui::Font::systemFont(14));
    notice->setTextColor(AppColors::textSecondary());
    notice->setTextAlignment(ui::TextAlignment::Center);
    notice->setHidden(true);
    // updateTaskNotices finds the label again by casting the background view to ui::Label; with
    // another kind of view here the notice would never get its text.
    table->setBackgroundView(notice);
    return table;
}

void TaskCenterViewController::setupDailyTasks() {
    ui::View& content = *contentView;
    dailyTasksTableView = makeTaskTable();
    content.addSubview(dailyTasksLabel);
    content.addSubview(dailyTasksTableView);
    dailyTasksHeight = dailyTasksTableView->heightAnchor().constraintEqualToConstant(0);
    ui::LayoutConstraint::activate({
        dailyTasksLabel->topAnchor().constraintEqualTo(checkInCard->bottomAnchor(), 24),
        dailyTasksLabel->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 16),
        dailyTasksTableView->topAnchor().constraintEqualTo(dailyTasksLabel->bottomAnchor(), 12),
        dailyTasksTableView->leadingAnchor().constraintEqualTo(content.leadingAnchor()),
        dailyTasksTableView->trailingAnchor().constraintEqualTo(content.trailingAnchor()),
        dailyTasksHeight,
    });
}

void TaskCenterViewController::setupWeeklyTasks() {
    ui::View& content = *contentView;
    weeklyTasksTableView = makeTaskTable();
    content.addSubview(weeklyTasksLabel);
    content.addSubview(weeklyTasksTableView);
    weeklyTasksHeight = weeklyTasksTableView->heightAnchor().constraintEqualToConstant(0);
    // The last constraint ties the content's bottom 24 below the weekly table. It closes the
    // vertical chain that began at the points card and so gives the scroll view its content
    // height: a table that grows lengthens the page.
    ui::LayoutConstraint::activate({
        weeklyTasksLabel->topAnchor().constraintEqualTo(dailyTasksTableView->bottomAnchor(), 24),
        weeklyTasksLabel->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 16),
        weeklyTasksTableView->topAnchor().constraintEqualTo(weeklyTasksLabel->bottomAnchor(), 12),
        weeklyTasksTableView->leadingAnchor().constraintEqualTo(content.leadingAnchor()),
        weeklyTasksTableView->trailingAnchor().constraintEqualTo(content.trailingAnchor()),
        weeklyTasksHeight,
        content.bottomAnchor().constraintEqualTo(weeklyTasksTableView->bottomAnchor(), 24),
    });
}

std::shared_ptr<ui::View> TaskCenterViewController::createDayView(const std::string& day, bool checked) const {
    auto cell = std::make_shared<ui::View>();
    cell->layer().setCornerRadius(8);
    cell->layer().setBorderWidth(1);
    cell->setBackgroundColor(checked ? AppColors::cyberCyan().withAlphaComponent(0.15) : AppColors::darkSurface());
    cell->layer().setBorderColor(checked ? AppColors::cyberCyan() : AppColors::border());
    auto label = makeTaskCentreLabel(day, 14, ui::FontWeight::Medium,
                                     checked ? AppColors::cyberCyan() : AppColors::textSecondary());
    label->setTextAlignment(ui::TextAlignment::Center);
    cell->addSubview(label);
    // Seven cells share the row: the width gives way to the row's equal shares.
    auto width = cell->widthAnchor().constraintEqualToConstant(44);
    // Seven cells of 44 and six gaps of 8 come to 356. In a row 311 wide the equal shares are (311
    // - 48) / 7, about 37.6, and a required width of 44 would contradict them.
    width->setPriority(ui::ConstraintPriority::high);
    ui::LayoutConstraint::activate({
        width,
        cell->heightAnchor().constraintEqualToConstant(56),
        label->topAnchor().constraintEqualTo(cell->topAnchor(), 8),
        label->centerXAnchor().constraintEqualTo(cell->centerXAnchor()),
    });
    if (checked) {
        auto mark = std::make_shared<ui::ImageView>(ui::Image::systemName("checkmark.circle.fill"));
        mark->setTintColor(AppColors::cyberCyan());
        mark->setContentMode(ui::ContentMode::ScaleAspectFit);
        mark->setTranslatesAutoresizingMaskIntoConstraints(false);
        cell->addSubview(mark);
        ui::LayoutConstraint::activate({
            mark->topAnchor().constraintEqualTo(label->bottomAnchor(), 4),
            mark->centerXAnchor().constraintEqualTo(cell->centerXAnchor()),
            mark->widthAnchor().constraintEqualToConstant(20),
            mark->heightAnchor().constraintEqualToConstant(20),
        });
    }
    return cell;
}

// The overlay covers a load, and its failure says why; a load that brought nothing leaves the
// failure and its retry in the page's place. A load that went through says nothing; only what the
// user did has words of success (the check-in's and the claim's own). Shown again, the page is
// read again quietly.
void TaskCenterViewController::setupViewModel() {
    errorView->configure(EmptyStateStrings::loadingFailed);
    PlaceholderStack::centreOver(*view(), *view(), {errorView});
    load.attach(*this,
                {.reload = [this] { viewModel->loadData(); },
                 .hasContent = [this] { return viewModel->tasksArrived || viewModel->checkInStatus.has_value(); }},
                {.errorView = errorView, .content = {scrollView}, .readAgainWhenShown = true});
    load.bind(*viewModel);
    viewModel->onUpdate = whileAlive(*this, [this] { updateUI(); });
}

void TaskCenterViewController::updateUI() {
    const TaskProgress progress = viewModel->taskProgress();
    if (progress.totalPoints) {
        const int64_t total = *progress.totalPoints;
        pointsLabel->setText(std::to_string(total));
        // With a total of 350 and the next level at 500 the label asks for 150 more and the bar
        // stands at 350 / 500 = 0.7. saturatingSub guards the subtraction against integer
        // overflow, and a next level of 0 or less gives an empty bar in place of a division by
        // zero.
        levelLabel->setText("LV." + std::to_string(progress.currentLevel) + " · 下一等级还需 " +
                            std::to_string(saturatingSub(progress.nextLevelPoints, total)) + " 积分");
        progressView->setProgress(
            progress.nextLevelPoints > 0
                ? static_cast<double>(static_cast<float>(total) / static_cast<float>(progress.nextLevelPoints))
                : 0.0);
    } else {
        // A total no answer has told is not known: neither 0 nor the first level.
        pointsLabel->setText(unknownTotalText);
        levelLabel->setText(unknownTotalText);
        progressView->setProgress(0);
    }
    updateCheckInCard(progress);
    dailyTasksTableView->reloadData();
    weeklyTasksTableView->reloadData();
    updateTaskNotices();
}

// A check-in state not known (not read yet, or its read failed) is no "not checked in": no check-in
// is offered and no day is marked; a failed read says so in the week's place.
void TaskCenterViewController::updateCheckInCard(const TaskProgress& progress) {
    // Once the state is known, a later read that fails leaves the week and the button on show.
    // That makes three cases: known shows week and button, unknown after a failure shows the
    // notice alone, unknown without one shows neither.
    const bool failed = !progress.checkInKnown && viewModel->checkInStatusFailed;
    weekStackView->setHidden(!progress.checkInKnown);
    checkInButton->setHidden(!progress.checkInKnown);
    checkInNoticeLabel->setHidden(!failed);
    checkInButton->setEnabled(progress.canCheckInToday);
    // With a reward of 10 an open day reads "立即签到 +10". The unknown state keeps that wording too,
    // but the button is hidden then.
    checkInButton->setTitle(progress.canCheckInToday || !progress.checkInKnown
                                ? "立即签到 +" + std::to_string(progress.todayCheckInReward)
                                : std::string("今日已签到"));

    // The loop runs over a copy, because removeArrangedSubview changes the stack's own list while
    // it is walked. Leaving the arranged list does not take a view off the screen, so
    // removeFromSuperview is needed as well.
    for (const std::shared_ptr<ui::View>& day : std::vector(weekStackView->arrangedSubviews())) {
        weekStackView->removeArrangedSubview(*day);
        day->removeFromSuperview();
    }
    // Marks and names are paired by index, so weeklyCalendar has to answer Sunday first as well:
    // marks[0] belongs to "日" and marks[6] to "六".
    const std::array<bool, 7> marks = viewModel->weeklyCalendar();
    for (std::size_t index = 0; index < std::size(weekDays); ++index)
        weekStackView->addArrangedSubview(createDayView(weekDays[index], marks[index]));
}

// Each list says only its own outcome: a list that loaded stays "暂无任务" whatever else failed.
void TaskCenterViewController::updateTaskNotices() {
    const TaskProgress progress = viewModel->taskProgress();
    // The room a notice takes in place of the rows.
    constexpr double noticeHeight = 44;
    // One rule serves both tables: the rows decide whether the notice shows, failed decides only
    // its wording. A list that still holds rows after a failed read therefore keeps showing them
    // without a notice.
    const auto fill = [](ui::TableView& table, ui::LayoutConstraint& height, std::size_t rows, bool failed) {
        if (auto* notice = dynamic_cast<ui::Label*>(table.backgroundView().get())) {
            notice->setText(failed ? "任务加载失败，请稍后再试" : EmptyStateStrings::noTasks);
            notice->setHidden(rows > 0);
        }
        // Three tasks give 3 × 112 = 336. An empty list gets 44, since 0 × 112 would leave the
        // table no height and the notice no room.
        height.setConstant(rows > 0 ? static_cast<double>(rows) * TaskCenter::ProfileTaskCell::rowHeight
                                    : noticeHeight);
    };
    fill(*dailyTasksTableView, *dailyTasksHeight, progress.dailyTasks.size(), viewModel->dailyTasksFailed);
    fill(*weeklyTasksTableView, *weeklyTasksHeight, progress.weeklyTasks.size(), viewModel->growthTasksFailed);
}

void TaskCenterViewController::checkInButtonTapped() {
    // isCheckingIn lets one request run at a time. It is cleared before success is looked at, so a
    // failed check-in can be tried again; clearing it only on success would leave the button
    // without effect from then on.
    if (isCheckingIn) return;
    isCheckingIn = true;
    viewModel->checkIn(whileAlive(*this, [this](bool success, int64_t pointsEarned) {
        isCheckingIn = false;
        if (!success) return;
        Toast::showSuccess("签到成功！获得 " + std::to_string(pointsEarned) + " 积分", *view());
        // The check-in moved the daily check-in task on the server: the lists are read again, quietly,
        // so that the task shows as the server has it now.
        load.readAgain();
    }));
}

void TaskCenterViewController::claim(const TaskItem& task) {
    // insert reports false when the id is already in the set, so a second tap on the same task is
    // dropped while other tasks can still be claimed.
    if (!claimingTaskIds.insert(task.id).second) return;
    // The answer comes later, when a reload may have replaced the list the task belongs to, so the
    // lambda copies the id and the points rather than the reference. The id is erased on success
    // and failure alike, so a refused claim can be tapped again.
    viewModel->claimTaskReward(task.id, whileAlive(*this, [this, taskId = task.id, points = task.points](bool success) {
                                   claimingTaskIds.erase(taskId);
                                   if (success)
                                       Toast::showSuccess("领取成功！获得 " + std::to_string(points) + " 积分",
                                                          *view());
                               }));
}

// ---- Tables --------------------------------------------------------------------------------------

int TaskCenterViewController::numberOfRowsInSection(ui::TableView& table, int) {
    const TaskProgress progress = viewModel->taskProgress();
    return static_cast<int>(&table == dailyTasksTableView.get() ? progress.dailyTasks.size()
                                                                : progress.weeklyTasks.size());
}

std::shared_ptr<ui::TableViewCell> TaskCenterViewController::cellForRowAt(ui::TableView& table,
                                                                          ui::IndexPath indexPath) {
    // The static cast holds because makeTaskTable registered ProfileTaskCell under this
    // identifier; registering another class there would make it undefined behaviour.
    auto cell = std::static_pointer_cast<TaskCenter::ProfileTaskCell>(
        table.dequeueReusableCell(TaskCenter::ProfileTaskCell::reuseIdentifier, indexPath));
    const std::vector<TaskItem>& tasks =
        &table == dailyTasksTableView.get() ? viewModel->dailyTasks : viewModel->growthTasks;
    // The row count came from taskProgress while the row itself is read from the view model's
    // lists, so the index is checked against the list at hand. The cell may be a reused one, and
    // clearing onClaim keeps it from claiming its former task.
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= tasks.size()) {
        cell->onClaim = nullptr;
        return cell;
    }
    const TaskItem& task = tasks[static_cast<std::size_t>(indexPath.row)];
    cell->configure(task);
    // The task is captured by value: the reference points into a vector that the next load may
    // refill while the cell is still on screen.
    cell->onClaim = whileAlive(*this, [this, task] { claim(task); });
    return cell;
}

double TaskCenterViewController::heightForRowAt(ui::TableView&, ui::IndexPath) {
    // Has to stay the value that updateTaskNotices multiplies by; with taller rows than that the
    // last ones would be cut off, as the table cannot scroll.
    return TaskCenter::ProfileTaskCell::rowHeight;
}
