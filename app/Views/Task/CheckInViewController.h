#pragma once

#include <cstdint>
#include <memory>
#include <set>

#include "Views/Common/LoadBinding.h"
#include "platform/core/Date.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/drawing/Color.h"

class ErrorView;

namespace ui {
class Button;
class Label;
class StackView;
} // namespace ui

namespace CheckIn {
struct CheckInResponse;
struct CheckInStatusResponse;
} // namespace CheckIn

// The monthly check-in, "每日签到": the streak and the reward rules, the month the status was read in
// (or the check-in made in) as a Sunday-first calendar with the days checked in marked green and
// today blue, and the button that checks in for today. It talks to the back end itself ("/task/check-in/..."),
// in the system's own look. No check-in is offered before the status is known. A check-in ignores
// taps while it is on its way; what it answers shows at once (today marked green), then the status
// is asked for again, and a status reply that a later one (or the check-in) supersedes is dropped.
// A status that could not be read says so with a retry in the page's place, rather than showing a
// month with no day checked in; shown again, the status is read again quietly.
class CheckInViewController : public ui::ViewController {
public:
    CheckInViewController();
    ~CheckInViewController() override;

    void viewDidLoad() override;

    // The numbers of a day checked in and of today, over their green and blue tints: the system's
    // green and blue in the dark appearance, deeper shades that read on the tints in the light one.
    static ui::Color checkedInDayColour();
    static ui::Color todayColour();

private:
    void setupUI();
    void loadCheckInStatus();
    void applyStatus(const CheckIn::CheckInStatusResponse& status);
    void checkIn();
    void applyCheckIn(const CheckIn::CheckInResponse& checkIn);
    void renderCalendar();
    std::shared_ptr<ui::View> makeDayCell(int day, int today) const;

    // The days checked in of the month the grid shows, and a moment in that month.
    std::set<int64_t> checkInDays;
    core::Date currentMonth;
    std::shared_ptr<ui::Label> streakLabel;
    std::shared_ptr<ui::Label> rewardLabel;
    std::shared_ptr<ui::StackView> daysStack;
    std::shared_ptr<ui::Button> todayButton;
    std::shared_ptr<ui::StackView> contentStack;
    std::shared_ptr<ErrorView> errorView;
    LoadBinding load;
    // A status or a check-in has answered: the labels and the marks are known.
    bool statusKnown = false;
    bool isCheckingIn = false;
};
