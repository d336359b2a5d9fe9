/*
 * Checks how the fake clock moves, rounds and stops at its limits, and that the system clock
 * counts local time. Both report unsigned ticks of a ten-millionth of a second, on the scale
 * TicksFromDate gives.
 */
#include "platform/Clock.h"
#include "shared/Stamps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ctime>

namespace td {
namespace {

TEST(FakeClock, MovesBySignedSecondsRoundedToTicks) {
    struct Row { double seconds; int64_t ticks; };
    // Rounding goes to the nearest tick of 1e-7 s: 1.4e-7 gives 1, 1.6e-7 gives 2 and -2.6e-7
    // gives -3.
    const Row rows[] = {
        {1, 10'000'000}, {-1, -10'000'000}, {0.5, 5'000'000}, {1e-7, 1}, {1.4e-7, 1}, {1.6e-7, 2},
        {-2.6e-7, -3}, {3600.25, 36'002'500'000}, {0, 0},
    };
    const uint64_t start = TicksFromDate(2026, 1, 1, 12);
    for (const Row& r : rows) {
        FakeClock c(start);
        c.AdvanceSeconds(r.seconds);
        // A backward move wraps the unsigned difference; the cast makes it negative again.
        EXPECT_EQ(int64_t(c.NowTicks() - start), r.ticks) << r.seconds;
    }
    FakeClock early(5);
    early.AdvanceSeconds(-1);
    EXPECT_EQ(early.NowTicks(), 0u);
}

TEST(FakeClock, MovesBeyondTheTickRangeStopAtItsEnds) {
    struct Row { uint64_t start; double seconds; uint64_t want; };
    const uint64_t noon = TicksFromDate(2026, 1, 1, 12);
    // 1e300 * 1e300 overflows to infinity and ends at the maximum; NaN does not move the clock.
    const Row rows[] = {
        {noon, 1e30, UINT64_MAX},       {noon, -1e30, 0},
        {UINT64_MAX - 5, 1, UINT64_MAX}, {noon, 1e300 * 1e300, UINT64_MAX},
        {noon, std::nan(""), noon},
    };
    for (const Row& r : rows) {
        FakeClock c(r.start);
        c.AdvanceSeconds(r.seconds);
        EXPECT_EQ(c.NowTicks(), r.want) << r.seconds;
    }
}

// Local time, not universal time: the ticks agree with the calendar fields localtime gives.
TEST(SystemClock, ReadsLocalTimeInTicks) {
    auto clock = MakeSystemClock();
    std::time_t before = std::time(nullptr);
    uint64_t ticks = clock->NowTicks();
    std::time_t after = std::time(nullptr);
    auto local = [](std::time_t t) {
        std::tm tm{};
        localtime_r(&t, &tm);
        return TicksFromDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    };
    EXPECT_GE(ticks, local(before));
    // after is cut to whole seconds, so the bound allows one more.
    EXPECT_LT(ticks, local(after) + kTicksPerSecond);
}

}  // namespace
}  // namespace td
