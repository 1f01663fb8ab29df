/*
 * Checks that the wall clock behind Date can be replaced, and that dates convert to and from the
 * 2001 reference date. The clock is shared by the whole process, so the test that fixes it also
 * restores it.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "platform/core/Date.h"

using core::Date;

namespace {

TEST(DateTest, TestsCanFixTheWallClockAndRestoreIt) {
    Date::setWallClock([] { return 1'700'000'000.5; });
    EXPECT_EQ(Date::now().timeIntervalSince1970, 1'700'000'000.5);
    // The fixed clock makes this exact: 1700000060.5 - 1700000000.5 = 60.
    EXPECT_EQ(Date{1'700'000'060.5}.timeIntervalSinceNow(), 60.0);
    Date::setWallClock(nullptr);
    const double system = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    // The two clock readings are taken one after the other, so a few seconds of difference are
    // allowed.
    EXPECT_NEAR(Date::now().timeIntervalSince1970, system, 5.0);
}

TEST(DateTest, ReferenceDateIsTheStartOf2001) {
    EXPECT_EQ(Date::fromTimeIntervalSinceReferenceDate(0).timeIntervalSince1970, 978307200.0);
    // A quarter second has an exact binary form, so the round trip can be compared for equality.
    const Date date{1709647629.25};
    EXPECT_EQ(Date::fromTimeIntervalSinceReferenceDate(date.timeIntervalSinceReferenceDate()), date);
    EXPECT_LT(Date{1}, Date{2});
    EXPECT_EQ(Date{10}.addingTimeInterval(-4).timeIntervalSince(Date{1}), 5.0);
}

} // namespace
