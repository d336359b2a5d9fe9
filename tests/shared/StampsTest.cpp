/*
 * Checks time stamps kept as 64-bit tick counts that start at year 1. ReadyTest compares a stamp
 * with the current time to tell whether a duration has run out, and Countdown turns the remaining
 * seconds into text. WriteStamp and ReadStamp move ticks through the preferences, and the DateTime
 * tests cover calendar conversion, parsing and spans. The current time is passed in as an
 * argument, so a fixed moment serves the tests and the real clock plays no part.
 */
#include "shared/Stamps.h"

#include "platform/Prefs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace td {
namespace {

// Ten million ticks make a second, so one tick is 100 nanoseconds.
constexpr uint64_t kSecond = 10'000'000ULL;
constexpr uint64_t kMs = 10'000ULL;
const uint64_t kNow = TicksFromDate(2026, 1, 1, 12);

// A remaining time this far below zero stands for "ages ago": the exact figure is noise.
constexpr float kAgesAgo = -1e9f;

// Units differ within a row: the stamp is in ticks, the duration in milliseconds and the remaining
// time in seconds.
struct ReadyCase {
    const char* what;
    uint64_t stamp;
    float durationMs;
    bool over;
    float remaining;
};

TEST(ReadyTest, Table) {
    // Twelve hours are 43,200,000 ms, so with six gone 21,600 s remain. Elapsed time is cut to
    // whole milliseconds, which is why 9,999 extra ticks change nothing. Time is over only once
    // the elapsed milliseconds exceed the duration. In float, 43,200,003 becomes 43,200,004, so
    // that row ends 0.004 s past.
    const ReadyCase cases[] = {
        {"half of 12 h gone", kNow - 6 * 3600 * kSecond, 4.32e7f, false, 21600.0f},
        {"exactly the duration gone is not over", kNow - 43'200'000 * kMs, 4.32e7f, false, 0.0f},
        {"a part of a millisecond more still is not", kNow - 43'200'000 * kMs - (kMs - 1), 4.32e7f, false, 0.0f},
        {"one millisecond more is over", kNow - 1001 * kMs, 1000.0f, true, -0.001f},
        // Elapsed milliseconds pass through float: near 12 h a float steps by 4 ms.
        {"12 h and 1 ms are 12 h in float", kNow - 43'200'001 * kMs, 4.32e7f, false, 0.0f},
        {"12 h and 3 ms round up to 4 ms over", kNow - 43'200'003 * kMs, 4.32e7f, true, -0.004f},
        {"started this very tick", kNow, 1000.0f, false, 1.0f},
        {"no duration, no time gone", kNow, 0.0f, false, 0.0f},
        {"a missing stamp is over", 0, 4.32e7f, true, kAgesAgo},
        {"a clock set back an hour is over", kNow + 3600 * kSecond, 4.32e7f, true, kAgesAgo},
    };
    for (const ReadyCase& c : cases) {
        const ReadyResult r = ReadyTest(kNow, c.stamp, c.durationMs);
        EXPECT_EQ(r.over, c.over) << c.what;
        // Rows marked kAgesAgo are only checked to lie below that mark; the others must match as
        // floats.
        if (c.remaining == kAgesAgo)
            EXPECT_LT(r.remaining, kAgesAgo) << c.what;
        else
            EXPECT_FLOAT_EQ(r.remaining, c.remaining) << c.what;
    }
}

TEST(ReadyTest, ClockSetBackWhileRunningEndsAtOnce) {
    const uint64_t stamp = kNow;
    ASSERT_FALSE(ReadyTest(kNow + 60 * kSecond, stamp, 4.32e7f).over);
    // The clock now stands 59 minutes before the stamp. The wait must end rather than grow longer.
    EXPECT_TRUE(ReadyTest(kNow + 60 * kSecond - 3600 * kSecond, stamp, 4.32e7f).over);
}

// Seconds are rounded after the split into hours and minutes, with no carry: 59.6 gives "0:00:60",
// not "0:01:00". Hours are neither padded nor wrapped at a day, as "100:00:00" shows.
TEST(Countdown, Table) {
    const std::pair<float, const char*> cases[] = {
        {125.4f, "0:02:05"}, {59.6f, "0:00:60"},  {59.4f, "0:00:59"},   {0.0f, "0:00:00"},
        {270.0f, "0:04:30"}, {3600.0f, "1:00:00"}, {43147.0f, "11:59:07"}, {43199.9f, "11:59:60"},
        {360000.0f, "100:00:00"},
    };
    for (const auto& [seconds, expected] : cases) EXPECT_EQ(Countdown(seconds), expected) << seconds;
}

TEST(Stamp, WriteThenRead) {
    auto prefs = MakeMemoryPrefs();
    WriteStamp(*prefs, "ChestTime", kNow);
    // The stamp is stored as decimal text, which keeps all 64 bits.
    EXPECT_EQ(prefs->GetString("ChestTime"), "639028656000000000");
    EXPECT_EQ(ReadStamp(*prefs, "ChestTime"), kNow);
    WriteStamp(*prefs, "Max", UINT64_MAX);
    EXPECT_EQ(ReadStamp(*prefs, "Max"), UINT64_MAX);
}

TEST(Stamp, AnythingButUnsignedDigitsReadsAsZero) {
    auto prefs = MakeMemoryPrefs();
    EXPECT_EQ(ReadStamp(*prefs, "Missing"), 0u);
    // The last text is UINT64_MAX plus one: an overflow must read as zero and not wrap or stick at
    // the maximum.
    const char* bad[] = {"", "abc", "-5", "+5", "12a", " 12", "12 ", "1.5", "1e5", "18446744073709551616"};
    for (const char* text : bad) {
        prefs->SetString("Stamp", text);
        EXPECT_EQ(ReadStamp(*prefs, "Stamp"), 0u) << '"' << text << '"';
    }
    prefs->SetInt("IntStamp", 5);
    // A value stored as an integer is not taken for a stamp. Zero counts as a missing stamp, which
    // ReadyTest reports as over.
    EXPECT_EQ(ReadStamp(*prefs, "IntStamp"), 0u);
}

TEST(DateTime, KnownTicks) {
    EXPECT_EQ(TicksFromDate(1, 1, 1), 0u);
    EXPECT_EQ(TicksFromDate(1970, 1, 1), 621355968000000000u);
    EXPECT_EQ(TicksFromDate(2026, 1, 1), 639028224000000000u);
    EXPECT_EQ(DateTimeText(0), "01/01/0001 00:00:00");
    EXPECT_EQ(DateTimeText(kNow), "01/01/2026 12:00:00");
    // This is the last tick before midnight. The text drops the fraction and does not round up
    // into March.
    EXPECT_EQ(DateTimeText(TicksFromDate(2024, 2, 29, 23, 59, 59) + kSecond - 1), "02/29/2024 23:59:59");
    EXPECT_EQ(DateTimeText(TicksFromDate(9999, 12, 31, 23, 59, 59)), "12/31/9999 23:59:59");
}

TEST(DateTime, EveryDayRoundTrips) {
    // Whole centuries around the leap-year exceptions, plus both ends of the calendar.
    const std::pair<int, int> spans[] = {{1, 3}, {1599, 1601}, {1899, 1901}, {1999, 2101}, {9998, 9999}};
    for (const auto& [first, last] : spans) {
        uint64_t day = TicksFromDate(first, 1, 1);
        const uint64_t end = TicksFromDate(last, 12, 31);
        for (; day <= end; day += 86'400 * kSecond) {
            // 13:07:09 would expose a 12-hour clock as well as missing zero padding.
            const uint64_t ticks = day + (13 * 3600 + 7 * 60 + 9) * kSecond;
            const std::optional<uint64_t> back = ParseDateTimeText(DateTimeText(ticks));
            ASSERT_TRUE(back.has_value()) << DateTimeText(ticks);
            ASSERT_EQ(*back, ticks) << DateTimeText(ticks);
        }
        // The loop leaves day on the first of January after the span, so this shows that the walk
        // hit every year's length. Years below 1000 are padded to four digits, and after 9999 the
        // text is expected to have five.
        std::string year = std::to_string(last + 1);
        if (year.size() < 4) year.insert(0, 4 - year.size(), '0');
        ASSERT_EQ(DateTimeText(day), "01/01/" + year + " 00:00:00");
    }
}

// The layout must match character for character, and then the date must exist: 1900 is no leap
// year, while 2000, checked below, is one.
TEST(DateTime, BadTextsDoNotParse) {
    const char* bad[] = {
        "",
        "1/1/2026 12:00:00",
        "01/01/2026 12:00",
        "01/01/2026 12:00:00 ",
        " 01/01/2026 12:00:00",
        "01-01-2026 12:00:00",
        "01/01/2026T12:00:00",
        "2026-01-01T12:00:00",
        "0a/01/2026 12:00:00",
        "01/01/2026 12:00:0x",
        "13/01/2026 12:00:00",
        "00/01/2026 12:00:00",
        "01/00/2026 12:00:00",
        "01/32/2026 12:00:00",
        "04/31/2026 12:00:00",
        "02/29/2025 12:00:00",
        "02/29/1900 12:00:00",
        "01/01/0000 12:00:00",
        "01/01/2026 24:00:00",
        "01/01/2026 12:60:00",
        "01/01/2026 12:00:60",
        "01/01/2026 -1:00:00",
    };
    for (const char* text : bad) EXPECT_FALSE(ParseDateTimeText(text).has_value()) << '"' << text << '"';
    EXPECT_EQ(ParseDateTimeText("02/29/2000 00:00:00"), TicksFromDate(2000, 2, 29));
}

// The later time comes first. A minute is 600,000,000 ticks, so 90 seconds give 1.5, and swapping
// the arguments flips the sign.
TEST(DateTime, SpanIsSignedAndFractional) {
    EXPECT_DOUBLE_EQ(SpanMinutes(kNow + 90 * kSecond, kNow), 1.5);
    EXPECT_DOUBLE_EQ(SpanMinutes(kNow, kNow + 90 * kSecond), -1.5);
    EXPECT_DOUBLE_EQ(SpanMinutes(kNow, kNow), 0.0);
    EXPECT_DOUBLE_EQ(SpanMinutes(kNow, 0), 639028656000000000.0 / 600000000.0);
    // Parsed texts drop the seconds' fraction, so a span from one counts from the whole second.
    const uint64_t written = *ParseDateTimeText(DateTimeText(kNow + kSecond / 2));
    // The half second is lost in the text, so the span is a full 30 seconds. Had it been kept,
    // 29.5 seconds would remain.
    EXPECT_DOUBLE_EQ(SpanMinutes(kNow + 30 * kSecond, written), 0.5);
}

}  // namespace
}  // namespace td
