/*
 * Sends the check-in requests to the sample back end through NetworkService and checks that the
 * parsed replies agree with one another. Each case signs in, reads the state, checks in once and
 * reads again, comparing the new reading with the old one rather than with fixed streaks. The
 * first case stays on the month screen's two routes and ends with a refused second check-in. The
 * second checks in through the task centre's call and expects the month's status to follow.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Models/TaskModels.h"
#include "Services/Endpoints/AccountEndpoints.h"
#include "Services/NetworkService.h"
#include "ViewModels/TaskCenterViewModel.h"
#include "Views/Task/CheckInStatusResponse.h"
#include "support/SampleBackendTest.h"

namespace {

// The monthly check-in's paths on the sample back end read into the screen's records, and a
// check-in shows in the next status.
class CheckInSampleRoutesTest : public testsupport::SampleBackendTest {
protected:
    std::optional<CheckIn::CheckInStatusResponse> status() {
        return value<CheckIn::CheckInStatusResponse>([](auto done) {
            NetworkService::request<CheckIn::CheckInStatusResponse>("/task/check-in/status", "GET", std::nullopt,
                                                                    CheckIn::readCheckInStatusResponse, done);
        });
    }
    // Keeps the whole Result, unlike status(), because the text of a refusal is checked too. The
    // outer optional and the Result inside it have to be tested one after the other.
    std::optional<Result<CheckIn::CheckInResponse>> checkIn() {
        return call<CheckIn::CheckInResponse>([](auto done) {
            NetworkService::request<CheckIn::CheckInResponse>("/task/check-in", "POST", std::nullopt,
                                                              CheckIn::readCheckInResponse, done);
        });
    }
};

TEST_F(CheckInSampleRoutesTest, ACheckInOnceADayShowsInTheMonth) {
    signInAsSample();
    std::optional<CheckIn::CheckInStatusResponse> before = status();
    ASSERT_TRUE(before);
    EXPECT_FALSE(before->rewardRules.empty());
    ASSERT_FALSE(before->isCheckedInToday) << "the sample user has not checked in today";

    std::optional<Result<CheckIn::CheckInResponse>> first = checkIn();
    ASSERT_TRUE(first && *first);
    EXPECT_GT((*first)->points, 0);
    EXPECT_EQ((*first)->streak, before->currentStreak + 1);

    std::optional<CheckIn::CheckInStatusResponse> after = status();
    ASSERT_TRUE(after);
    EXPECT_TRUE(after->isCheckedInToday);
    EXPECT_EQ(after->currentStreak, (*first)->streak);
    // Holds because today was not among the dates before, which the check on isCheckedInToday
    // above makes sure of.
    EXPECT_EQ(after->checkedInDates.size(), before->checkedInDates.size() + 1);

    std::optional<Result<CheckIn::CheckInResponse>> again = checkIn();
    ASSERT_TRUE(again);
    // A refusal is still an answer: the optional is filled and the Result in it holds the error.
    ASSERT_FALSE(*again);
    EXPECT_EQ(again->error().errorDescription(), "今天已经签到过了");
}

TEST_F(CheckInSampleRoutesTest, BothCheckInsTellOneStreakAndPayWhatTheTaskCentreAdvertises) {
    signInAsSample();
    // The sample user's last check-in lies days back: the streak it ended is broken by now.
    const auto centreStatus = [this] {
        return value<CheckInResponseItem>([](auto done) { NetworkService::getCheckInStatus(done); });
    };
    std::optional<CheckInResponseItem> centre = centreStatus();
    std::optional<CheckIn::CheckInStatusResponse> month = status();
    ASSERT_TRUE(centre && month);
    EXPECT_EQ(centre->consecutiveDays, month->currentStreak);

    std::optional<CheckInResponseItem> checkedIn =
        value<CheckInResponseItem>([](auto done) { NetworkService::checkIn(done); });
    ASSERT_TRUE(checkedIn);
    EXPECT_EQ(checkedIn->pointsEarned, TaskCenterViewModel::checkInReward) << "what the button's \"+10\" promises";
    // Here month is still the reading taken before the check-in, hence the added day; it is read
    // again just below.
    EXPECT_EQ(checkedIn->consecutiveDays, month->currentStreak + 1);
    centre = centreStatus();
    month = status();
    ASSERT_TRUE(centre && month);
    EXPECT_EQ(centre->consecutiveDays, month->currentStreak);
    EXPECT_TRUE(month->isCheckedInToday);
    EXPECT_NE(month->rewardRules.find(std::to_string(TaskCenterViewModel::checkInReward) + " 积分"), std::string::npos)
        << month->rewardRules;
}

} // namespace
