/*
 * Reads the month's check-in status, draws it as a calendar under the streak and the reward rules,
 * and posts today's check-in. Both answers end in renderCalendar, which rebuilds the grid from
 * checkInDays and currentMonth, so those two have to agree before it runs. The reads and the
 * check-in share one LoadBinding, which setupUI attaches before the first read goes out. A
 * check-in is shown from its own answer first, and the status is then read again.
 */
#include "Views/Task/CheckInViewController.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Constants/AppColors.h"
#include "Services/NetworkService.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/Toast.h"
#include "Views/Task/CheckInStatusResponse.h"
#include "platform/core/Calendar.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"

namespace {

constexpr const char* statusPath = "/task/check-in/status";
constexpr const char* checkInPath = "/task/check-in";
// In the page's place while no status is known because its read failed.
constexpr const char* statusUnavailableText = "签到状态加载失败，请稍后再试";
// Cells in a row of the calendar; renderCalendar closes a week when it holds this many.
constexpr int daysInWeek = 7;
// Sunday first, whatever the locale's first weekday.
constexpr const char* weekdaySymbols[daysInWeek] = {"日", "一", "二", "三", "四", "五", "六"};

// The header and the weeks both use this row. Equal widths line their columns up only as long as
// each row holds daysInWeek views.
std::shared_ptr<ui::StackView> makeWeekRow() {
    auto row = std::make_shared<ui::StackView>();
    row->setAxis(ui::LayoutAxis::Horizontal);
    row->setDistribution(ui::StackView::Distribution::FillEqually);
    row->setSpacing(0);
    return row;
}

} // namespace

// currentMonth starts at the present, so the first renderCalendar has a month to lay out before a
// status has come. contentStack is left null until setupUI makes it.
CheckInViewController::CheckInViewController()
    : currentMonth(core::Date::now()),
      streakLabel(std::make_shared<ui::Label>()),
      rewardLabel(std::make_shared<ui::Label>()),
      daysStack(std::make_shared<ui::StackView>()),
      todayButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      errorView(std::make_shared<ErrorView>()) {}

CheckInViewController::~CheckInViewController() = default;

// setupUI comes first because it attaches load, and loadCheckInStatus takes its reply handler from
// load.
void CheckInViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
    loadCheckInStatus();
}

void CheckInViewController::setupUI() {
    setTitle("每日签到");
    ui::View& root = *view();
    root.setBackgroundColor(ui::Color::systemBackground());

    streakLabel->setFont(ui::Font::boldSystemFont(18));
    streakLabel->setTextAlignment(ui::TextAlignment::Center);
    rewardLabel->setFont(ui::Font::systemFont(14));
    rewardLabel->setTextColor(ui::Color::secondaryLabel());
    rewardLabel->setTextAlignment(ui::TextAlignment::Center);
    rewardLabel->setNumberOfLines(0);
    auto summaryStack =
        std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{streakLabel, rewardLabel});
    summaryStack->setAxis(ui::LayoutAxis::Vertical);
    summaryStack->setSpacing(8);

    daysStack->setAxis(ui::LayoutAxis::Vertical);
    daysStack->setSpacing(8);

    todayButton->setTitle("今日签到");
    // Not before the status says whether today is checked in already.
    todayButton->setEnabled(false);
    todayButton->setTitleColor(ui::Color::white());
    todayButton->setBackgroundColor(AppColors::primaryDark());
    todayButton->layer().setCornerRadius(10);
    // The action holds this plainly and is registered against a weak pointer: a strong one
    // captured in it would tie the controller and the button it owns into a cycle. weak_from_this
    // also needs a controller already held by a shared_ptr, so this cannot move to the
    // constructor.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    todayButton->addTarget(
        weakSelf, [this](ui::Control&) { checkIn(); }, ui::ControlEvent::TouchUpInside);

    contentStack =
        std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{summaryStack, daysStack, todayButton});
    contentStack->setAxis(ui::LayoutAxis::Vertical);
    contentStack->setSpacing(20);
    contentStack->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(contentStack);
    ui::LayoutConstraint::activate({
        todayButton->heightAnchor().constraintEqualToConstant(50),
        contentStack->topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor(), 20),
        contentStack->leadingAnchor().constraintEqualTo(root.leadingAnchor(), 20),
        contentStack->trailingAnchor().constraintEqualTo(root.trailingAnchor(), -20),
    });
    // Gives the stack its rows before a reply comes; checkInDays is still empty, so today alone is
    // tinted.
    renderCalendar();

    // The overlay covers the month until the status is known; a status that could not be had says
    // so with a retry in the page's place. Shown again, it is read again quietly.
    errorView->useSystemColours();
    errorView->configure(statusUnavailableText);
    PlaceholderStack::centreOver(root, root, {errorView});
    // hasContent goes by statusKnown, which a check-in's answer sets as well as a status does, so
    // a read that fails after either leaves the page in place.
    load.attach(*this, {.reload = [this] { loadCheckInStatus(); }, .hasContent = [this] { return statusKnown; }},
                {.errorView = errorView, .content = {contentStack}, .failureToast = false, .readAgainWhenShown = true});
}

// A failed status leaves what is known; with nothing known yet the failure page says so.
void CheckInViewController::loadCheckInStatus() {
    // applyStatus gets only a status that was read in full; a failure stays with the binding and
    // does not reach this handler.
    NetworkService::request<CheckIn::CheckInStatusResponse>(
        statusPath, "GET", std::nullopt, CheckIn::readCheckInStatusResponse,
        load.read([this](CheckIn::CheckInStatusResponse status) { applyStatus(status); }));
}

// Takes the reply as the whole truth: the days are replaced, not merged, so a mark made by
// applyCheckIn lasts only if the reply lists that day too.
void CheckInViewController::applyStatus(const CheckIn::CheckInStatusResponse& status) {
    statusKnown = true;
    // The days are those of the month the status is read in: the grid shows that month.
    currentMonth = core::Date::now();
    // The set drops repeated days, and a number outside the month matches no cell: 3, 3 and 31 in
    // a month of 30 days mark the 3 alone.
    checkInDays = std::set<int64_t>(status.checkedInDates.begin(), status.checkedInDates.end());
    streakLabel->setText("连续签到 " + std::to_string(status.currentStreak) + " 天");
    rewardLabel->setText(status.rewardRules);
    // The button follows the reply's own flag, not whether today's number is among the days.
    todayButton->setEnabled(!status.isCheckedInToday);
    todayButton->setTitle(status.isCheckedInToday ? "今日已签到" : "今日签到");
    renderCalendar();
}

// Posts the check-in with no body. The button is left enabled meanwhile, so isCheckingIn is what
// turns a second tap away. It is lowered before the result is looked at, so a failed attempt can
// be tapped again.
void CheckInViewController::checkIn() {
    if (isCheckingIn) return;
    isCheckingIn = true;
    // Its answer drops a status read still out, which cannot know of it.
    NetworkService::request<CheckIn::CheckInResponse>(checkInPath, "POST", std::nullopt, CheckIn::readCheckInResponse,
                                                      load.write([this](Result<CheckIn::CheckInResponse> result) {
                                                          isCheckingIn = false;
                                                          // A failure shows its message and leaves the streak,
                                                          // the marks and the button as they were.
                                                          if (!result) {
                                                              Toast::showError(result.error().localizedDescription(),
                                                                               *view());
                                                              return;
                                                          }
                                                          applyCheckIn(*result);
                                                      }));
}

// Shows the answer without waiting for a status. A streak of 5 that paid 10 points reads "连续签到 5 天
// +10 积分"; the points go when applyStatus next rewrites the label.
void CheckInViewController::applyCheckIn(const CheckIn::CheckInResponse& checkIn) {
    streakLabel->setText("连续签到 " + std::to_string(checkIn.streak) + " 天 +" + std::to_string(checkIn.points) +
                         " 积分");
    todayButton->setEnabled(false);
    todayButton->setTitle("今日已签到");
    // Today is checked in now, whatever the status read next says or fails to say. Today may be in
    // a month after the one shown (the screen left open past midnight at a month's end): the grid
    // turns to today's month, whose days checked in the status read next tells.
    statusKnown = true;
    const core::Calendar calendar = core::Calendar::current();
    const core::Date now = core::Date::now();
    const core::DateComponents today = calendar.components(now);
    const core::DateComponents shown = calendar.components(currentMonth);
    // The year is compared too, so the same month a year later counts as another one. With January
    // shown and 1 February today, January's marks are cleared and only the 1 goes in; kept, they
    // would mark the same numbers in February.
    if (today.year != shown.year || today.month != shown.month) {
        currentMonth = now;
        checkInDays.clear();
    }
    if (today.day) checkInDays.insert(*today.day);
    renderCalendar();
    // Comes last, once the answer is on screen; the status it brings then replaces the marks set
    // here.
    load.readAgain();
}

// Builds the header and the grid from scratch, clearing the old rows first so that repeated calls
// do not pile them up.
void CheckInViewController::renderCalendar() {
    // Walks a copy of the list, so taking rows out does not disturb the loop. Each row leaves both
    // the arrangement and the view tree.
    for (const std::shared_ptr<ui::View>& row : std::vector(daysStack->arrangedSubviews())) {
        daysStack->removeArrangedSubview(*row);
        row->removeFromSuperview();
    }
    const core::Calendar calendar = core::Calendar::current();
    const int numberOfDays = calendar.numberOfDaysInMonth(currentMonth);
    // weekday counts from 1 for Sunday, so one less is the number of empty cells before day 1: a
    // month starting on a Wednesday (4) gets 3.
    const int leadingBlanks = calendar.weekday(calendar.startOfMonth(currentMonth)) - 1;
    // Only a day number, so the tint is right while currentMonth lies in the present month, which
    // applyStatus and applyCheckIn see to before drawing. The fallback 0 matches no cell, as days
    // start at 1.
    const int today = calendar.components(core::Date::now()).day.value_or(0);

    auto header = makeWeekRow();
    for (const char* symbol : weekdaySymbols) {
        auto label = std::make_shared<ui::Label>();
        label->setText(symbol);
        label->setFont(ui::Font::systemFont(12));
        label->setTextColor(ui::Color::secondaryLabel());
        label->setTextAlignment(ui::TextAlignment::Center);
        header->addArrangedSubview(label);
    }
    daysStack->addArrangedSubview(header);

    auto grid = std::make_shared<ui::StackView>();
    grid->setAxis(ui::LayoutAxis::Vertical);
    grid->setSpacing(4);
    grid->setAccessibilityIdentifier("checkIn.grid");
    auto week = makeWeekRow();
    for (int blank = 0; blank < leadingBlanks; ++blank) week->addArrangedSubview(std::make_shared<ui::View>());
    for (int day = 1; day <= numberOfDays; ++day) {
        week->addArrangedSubview(makeDayCell(day, today));
        // A full week goes into the grid and a new one is begun. With 3 blanks, days 1 to 4 fill
        // the first row, and a month of 30 days makes 33 cells: four full rows and 5 cells over.
        if (static_cast<int>(week->arrangedSubviews().size()) == daysInWeek) {
            grid->addArrangedSubview(week);
            week = makeWeekRow();
        }
    }
    // The last week is padded so its cells keep the width of those above: 5 cells get 2 blanks.
    // When the month ends on a Saturday the row just begun is empty, and it is left out.
    if (!week->arrangedSubviews().empty()) {
        while (static_cast<int>(week->arrangedSubviews().size()) < daysInWeek)
            week->addArrangedSubview(std::make_shared<ui::View>());
        grid->addArrangedSubview(week);
    }
    daysStack->addArrangedSubview(grid);
}

ui::Color CheckInViewController::checkedInDayColour() {
    return ui::Color::dynamic(ui::Color::fromHex(0x155E2A), ui::Color::fromHex(0x30D158));
}

ui::Color CheckInViewController::todayColour() {
    return ui::Color::dynamic(ui::Color::fromHex(0x004C99), ui::Color::fromHex(0x409CFF));
}

// A day checked in is tested before today, so today turns from blue to green once it is checked
// in. The remaining days, past or to come, are grey.
std::shared_ptr<ui::View> CheckInViewController::makeDayCell(int day, int today) const {
    auto label = std::make_shared<ui::Label>();
    label->setText(std::to_string(day));
    label->setFont(ui::Font::systemFont(14));
    label->setTextAlignment(ui::TextAlignment::Center);
    label->layer().setCornerRadius(16);
    label->setClipsToBounds(true);
    if (checkInDays.contains(day)) {
        label->setBackgroundColor(ui::Color::systemGreen().withAlphaComponent(0.3));
        label->setTextColor(checkedInDayColour());
    } else if (day == today) {
        label->setBackgroundColor(ui::Color::systemBlue().withAlphaComponent(0.2));
        label->setTextColor(todayColour());
    } else {
        label->setBackgroundColor(ui::Color::systemGray5());
        label->setTextColor(ui::Color::label());
    }
    return label;
}
