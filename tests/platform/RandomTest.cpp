/*
 * Pins down the contract of the random source: integer ranges leave out the upper bound, float
 * ranges may reach both ends, and forced draws are used up before the generator is asked. Where
 * hidden state matters, two generators start from the same seed and are compared call by call. An
 * extra draw on one side would put them out of step and fail the comparison.
 */
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>

namespace td {
namespace {

TEST(Random, IntegerRangesExcludeTheUpperBound) {
    struct Row { int lo, hi; };
    for (Row r : {Row{0, 1}, Row{0, 2}, Row{1, 100}, Row{-5, 5}, Row{INT_MIN, INT_MIN + 3}, Row{INT_MAX - 3, INT_MAX}}) {
        Random rng(7);
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            int v = rng.Range(r.lo, r.hi);
            ASSERT_GE(v, r.lo);
            ASSERT_LT(v, r.hi);
            seen.insert(v);
        }
        // The span is widened before subtracting, because hi - lo overflows int for wide rows.
        long long span = (long long)r.hi - r.lo;
        EXPECT_EQ((long long)seen.size(), span) << r.lo << ".." << r.hi;  // small spans: every value turns up
    }
    Random rng(7);
    for (int i = 0; i < 1000; ++i) {
        // The full width, 4294967295 values, does not fit an int. Only the upper end is checked,
        // as no int lies below INT_MIN.
        int v = rng.Range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
    }
}

TEST(Random, AnEmptyIntegerRangeGivesTheLowerBoundAndDrawsNothing) {
    Random a(3), b(3);
    EXPECT_EQ(a.Range(5, 5), 5);
    EXPECT_EQ(a.Range(5, -2), 5);
    // Only a made the two empty calls, so equal results here show they consumed nothing.
    EXPECT_EQ(a.Range(0, 1000), b.Range(0, 1000));
}

TEST(Random, FloatRangesStayWithinBothEnds) {
    struct Row { float lo, hi; };
    // The last row passes its bounds reversed, and {3, 3} leaves 3 as the sole answer.
    for (Row r : {Row{0, 1}, Row{1, 99}, Row{-2.5f, 2.5f}, Row{3, 3}, Row{10, 1}}) {
        Random rng(11);
        float lo = std::min(r.lo, r.hi), hi = std::max(r.lo, r.hi);
        for (int i = 0; i < 2000; ++i) {
            float v = rng.Range(r.lo, r.hi);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
        }
    }
}

TEST(Random, ASeedGivesOneSequence) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 50; ++i) {
        int x = a.Range(0, 1000000);
        EXPECT_EQ(x, b.Range(0, 1000000));
        differs |= x != c.Range(0, 1000000);
    }
    EXPECT_TRUE(differs);
    a.Seed(42);
    b.Seed(42);
    EXPECT_EQ(a.Range(0.0f, 1.0f), b.Range(0.0f, 1.0f));
}

TEST(Random, ForcedDrawsComeFirstInOrderThenTheGeneratorGoesOn) {
    Random forced(9), plain(9);
    forced.PushInts({3, 1});
    // A second push joins the end of the queue: 3, 1, 250.
    forced.PushInts({250});
    forced.PushFloats({0.25f, 7.0f});
    EXPECT_EQ(forced.Range(0, 100), 3);
    EXPECT_EQ(forced.Range(0, 100), 1);
    EXPECT_EQ(forced.Range(0, 100), 99);  // clamped into the asked range
    EXPECT_EQ(forced.Range(0.0f, 1.0f), 0.25f);
    EXPECT_EQ(forced.Range(0.0f, 1.0f), 1.0f);
    // The generator was not touched by the forced draws.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(forced.Range(0, 1000), plain.Range(0, 1000));
    EXPECT_EQ(forced.Range(0.0f, 5.0f), plain.Range(0.0f, 5.0f));
}

}  // namespace
}  // namespace td
