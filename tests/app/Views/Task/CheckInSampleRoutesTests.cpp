#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Services/NetworkService.h"
#include "Views/Task/CheckInStatusResponse.h"
#include "support/SampleBackendTest.h"

namespace {

// The monthly check-in's paths on the sample back end read into the screen's records, and a
// check-in shows in the next status.
class CheckInSampleRoutesTest : public testsupport::SampleBackendTest {
protected:
    std::optional<CheckIn::CheckInStatusResponse> status()
    {
        return value<CheckIn::CheckInStatusResponse>([](auto done) {
            NetworkService::request<CheckIn::CheckInStatusResponse>("/task/check-in/status", "GET", std::nullopt,
                                                                    CheckIn::readCheckInStatusResponse, done);
        });
    }
    std::optional<Result<CheckIn::CheckInResponse>> checkIn()
    {
        return call<CheckIn::CheckInResponse>([](auto done) {
            NetworkService::request<CheckIn::CheckInResponse>("/task/check-in", "POST", std::nullopt,
                                                              CheckIn::readCheckInResponse, done);
        });
    }
};

TEST_F(CheckInSampleRoutesTest, ACheckInOnceADayShowsInTheMonth)
{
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
    EXPECT_EQ(after->checkedInDates.size(), before->checkedInDates.size() + 1);

    std::optional<Result<CheckIn::CheckInResponse>> again = checkIn();
    ASSERT_TRUE(again);
    ASSERT_FALSE(*again);
    EXPECT_EQ(again->error().errorDescription(), "今天已经签到过了");
}

} // namespace
