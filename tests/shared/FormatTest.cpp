/*
 * Pins the exact text that numbers turn into, and the way back from text to number. Pattern
 * applies one digit pattern, while Format picks a pattern and unit by the size of the amount and
 * adds a label or suffix. GeneralText and ShortestText write plain numbers, and ParseDecimal reads
 * them. The larger tests are tables of input and expected text walked by a loop, so a new rule
 * mostly needs a new row. Float and double inputs are checked apart, because the same amount can
 * give different text in each.
 */
#include "shared/Format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace td {
namespace {

struct PatternCase {
    double value;
    const char* pattern;
    const char* expected;
};

// Rounding works on decimal digits, not on the binary value. The double nearest 1.005 lies
// slightly below it, yet its 15-digit form is 1.005, a true half, so "#.##" gives 1.01. In the
// scientific rows the exponent is settled after rounding: 9.995 becomes 10.00 and prints as
// "1e+1", not "10e+0".
TEST(Pattern, Table) {
    // Some rows worth tracing: "#%%" scales by 100 for each percent sign, so 0.5 gives 5000.
    // "##0.#e+0" has three integer places, which keeps the exponent a multiple of three: 123456 is
    // 123.456e3 and prints "123.5e+3". In "#-#" the last place takes the 4 of 1234 and the first
    // takes the remaining 123.
    const PatternCase cases[] = {
        // "#" hides an insignificant integer digit, "0" always shows one.
        {0, "#", ""},
        {0, "0", "0"},
        {0.5, "#.#", ".5"},
        {5, "00", "05"},
        {123, "00", "123"},
        {0, "#0", "0"},
        {1.5, "#.##", "1.5"},
        {2, "#.##", "2"},
        {1.5, "0.00", "1.50"},
        {0, "0.00", "0.00"},
        {12.5, "#0.0#", "12.5"},
        // Digits beyond the fifteenth significant one print as zeros.
        {1e17, "#", "100000000000000000"},
        {123456789012345678.0, "#", "123456789012346000"},
        // Halves away from zero, on the 15-digit decimal form.
        {0.125, "#.##", ".13"},
        {1.005, "#.##", "1.01"},
        {0.5, "#", "1"},
        {0.45, "#", ""},
        {12.5, "#", "13"},
        {-12.5, "#", "-13"},
        {0.05, "0.0", "0.1"},
        {999.95, "#.#", "1000"},
        // Negatives: the sign goes first; a value that rounds to nothing has none.
        {-0.5, "#.#", "-.5"},
        {-0.5, ":#", "-:1"},
        {-0.4, "#", ""},
        {-0.004, "0.00", "0.00"},
        // Percent scales before rounding.
        {0.255, "#.#%", "25.5%"},
        {0.3, "#%", "30%"},
        {-0.5, "#%", "-50%"},
        {0.001, "#%", "%"},
        {0.5, "#%%", "5000%%"},
        // Scientific.
        {1.234e18, "0.##e+0", "1.23e+18"},
        {2e20, "0.##e+0", "2e+20"},
        {9.999e18, "0.##e+0", "1e+19"},
        {9.995, "0.##e+0", "1e+1"},
        {1.5e-3, "0.##e+0", "1.5e-3"},
        {-1.5e-3, "0.##e+0", "-1.5e-3"},
        {0, "0.##e+0", "0e+0"},
        {1234567, "0.0E+00", "1.2E+06"},
        {1234567, "0.0e-0", "1.2e6"},
        {1234567, "0.0e0", "1.2e6"},
        {123456, "##0.#e+0", "123.5e+3"},
        // Everything else is literal text, including letters and an "e" without exponent digits.
        {5, ":#", ":5"},
        {7, "Level #", "Level 7"},
        {3, "#e", "3e"},
        {3, "#e+x", "3e+x"},
        {1500, "#.##K", "1500K"},
        {2, "x#y", "x2y"},
        {2, "", ""},
        {2, "abc", "abc"},
        // The integer digits that do not fit the places all go to the first one.
        {12.5, ".##", "12.5"},
        {1234, "#-#", "123-4"},
        // Values without digits.
        {std::numeric_limits<double>::quiet_NaN(), "#", "NaN"},
        {std::numeric_limits<double>::infinity(), "#", "Infinity"},
        {-std::numeric_limits<double>::infinity(), "0.##e+0", "-Infinity"},
    };
    for (const PatternCase& c : cases)
        EXPECT_EQ(Pattern(c.value, c.pattern), c.expected) << c.value << " with \"" << c.pattern << "\"";
}

// A float argument must reach its own overload. Were it widened to double first, the digits beyond
// float precision would take part in the rounding.
TEST(Pattern, FloatReducesToSevenDigits) {
    // 2.675f is 2.67499995...: seven digits make it 2.675, a half that rounds up.
    EXPECT_EQ(Pattern(2.675f, "#.##"), "2.68");
    // The same value as a double keeps 15 digits, 2.67499995..., which is below the half and
    // rounds down.
    EXPECT_EQ(Pattern(static_cast<double>(2.675f), "#.##"), "2.67");
    // With double digits this would end in 1, as 0.1f is 0.10000000149...; after seven digits only
    // zeros are printed.
    EXPECT_EQ(Pattern(0.1f, "0.000000000"), "0.100000000");
    // A float cannot hold 16777217 and stores 16777216. Seven significant digits of that are
    // 1.677722e7, so the last place prints as zero.
    EXPECT_EQ(Pattern(16777217.0f, "#"), "16777220");
    // -0.25 is exact in binary, so this is a real half, and it moves away from zero to -.3 rather
    // than to the even -.2.
    EXPECT_EQ(Pattern(-0.25f, "#.#"), "-.3");
}

TEST(Pattern, IntegersGoThroughTheDoubleForm) {
    EXPECT_EQ(Pattern(42, "#"), "42");
    EXPECT_EQ(Pattern(int64_t{-7}, "00"), "-07");
    // An int works with Format as well: 12345 is 12.345 thousand, and Progress cuts it to 12.
    EXPECT_EQ(Format(Ladder::Progress, 12345), "12K");
}

// The label goes in front in the forms that use one: Offer with "Gold" and 120.456 gives "Gold
// +120.46". With an empty label the space before the plus sign stays, as in " +186".
struct LadderCase {
    Ladder form;
    double value;
    const char* label;
    const char* expected;
};

// The rung is chosen from the amount before rounding. 999999 is below a million, so it is divided
// by 1000 to 999.999 and rounds to "1000K", not "1M". Negative amounts stay off the rungs and
// print in full, as -1234 does. From 1e18 on, Whole turns to scientific form.
TEST(Ladder, EveryForm) {
    // Forms differ in small ways that the rows hold fixed. At 2e18 TapDamage loses its suffix,
    // while DamageGain keeps " DMG" at 3e18. ToThousands stops at K and prints 2e6 as "2000K"; the
    // Millions forms stop at M. Percent picks its rung before scaling by 100, so 2000 is 2K and
    // becomes "200K%". The OfflineGold and OfflineExp rows show "+0" for amounts below 1.
    const LadderCase cases[] = {
        {Ladder::Whole, 0, "", ""},
        {Ladder::Whole, 0.4, "", ""},
        {Ladder::Whole, 999, "", "999"},
        {Ladder::Whole, 999.5, "", "1000"},
        {Ladder::Whole, 1000, "", "1K"},
        {Ladder::Whole, 1234, "", "1.23K"},
        {Ladder::Whole, 1235, "", "1.24K"},
        {Ladder::Whole, 999999, "", "1000K"},
        {Ladder::Whole, 1.5e6, "", "1.5M"},
        {Ladder::Whole, 1.5e9, "", "1.5B"},
        {Ladder::Whole, 2.5e12, "", "2.5T"},
        {Ladder::Whole, 7e15, "", "7q"},
        {Ladder::Whole, 9.99999e17, "", "1000q"},
        {Ladder::Whole, 1e18, "", "1e+18"},
        {Ladder::Whole, 1.234e20, "", "1.23e+20"},
        {Ladder::Whole, 9.999e18, "", "1e+19"},
        {Ladder::Whole, 1e250, "", "1e+250"},
        {Ladder::Whole, -1234, "", "-1234"},
        {Ladder::Whole, -2e20, "", "-200000000000000000000"},

        {Ladder::OneDecimal, 0, "", ""},
        {Ladder::OneDecimal, 12.34, "", "12.3"},
        {Ladder::OneDecimal, 0.05, "", ".1"},
        {Ladder::OneDecimal, -2.25, "", "-2.3"},
        {Ladder::OneDecimal, 1234.5, "", "1.23K"},
        {Ladder::OneDecimal, 1e20, "", "1e+20"},

        {Ladder::TapDamage, 0, "", " Tap Damage"},
        {Ladder::TapDamage, 5, "", "5 Tap Damage"},
        {Ladder::TapDamage, 1500, "", "1.5K Tap Damage"},
        {Ladder::TapDamage, 3e15, "", "3q Tap Damage"},
        {Ladder::TapDamage, 2e18, "", "2e+18"},

        {Ladder::Health, 0, "", " HP"},
        {Ladder::Health, 120, "", "120 HP"},
        {Ladder::Health, 1e15, "", "1q HP"},
        {Ladder::Health, 1e19, "", "1e+19"},

        {Ladder::DamageGain, 0, "", "+ DMG"},
        {Ladder::DamageGain, 0.25, "", "+.3 DMG"},
        {Ladder::DamageGain, 1234, "", "+1.23K DMG"},
        {Ladder::DamageGain, 3e18, "", "+3e+18 DMG"},
        {Ladder::DamageGain, -5, "", "+-5 DMG"},

        {Ladder::BaseDamage, 0, "", "+ Base DMG"},
        {Ladder::BaseDamage, 12.5, "", "+12.5 Base DMG"},
        {Ladder::BaseDamage, 4.5e12, "", "+4.5T Base DMG"},
        {Ladder::BaseDamage, 1e21, "", "+1e+21 Base DMG"},

        {Ladder::Offer, 0, "Gold", "Gold +"},
        {Ladder::Offer, 120.456, "Gold", "Gold +120.46"},
        {Ladder::Offer, 1.5e6, "Gold", "Gold +1.5M"},
        {Ladder::Offer, 1e18, "Gold", "Gold +1e+18"},
        {Ladder::Offer, 186, "", " +186"},

        {Ladder::OfflineGold, 0, "Gold:", "Gold: +0"},
        {Ladder::OfflineGold, 0.99, "", " +0"},
        {Ladder::OfflineGold, -3, "", " +0"},
        {Ladder::OfflineGold, 1, "", " +1"},
        {Ladder::OfflineGold, 2.5e9, "", " +2.5B"},
        {Ladder::OfflineGold, 5e18, "", " +5e+18"},

        {Ladder::ToThousands, 0, "", ""},
        {Ladder::ToThousands, 999.95, "", "1000"},
        {Ladder::ToThousands, 1500, "", "1.5K"},
        {Ladder::ToThousands, 2e6, "", "2000K"},
        {Ladder::ToThousands, 1e20, "", "100000000000000000K"},

        {Ladder::OfflineExp, 0.5, "Exp:", "Exp: +0"},
        {Ladder::OfflineExp, 42.5, "", " +43"},
        {Ladder::OfflineExp, 2500, "", " +2.5K"},
        {Ladder::OfflineExp, 2e6, "", " +2000K"},

        {Ladder::MillionsSpaced, 0, "", " 0"},
        {Ladder::MillionsSpaced, 0.4, "", " "},
        {Ladder::MillionsSpaced, 12, "", " 12"},
        {Ladder::MillionsSpaced, 1234, "", " 1.23K"},
        {Ladder::MillionsSpaced, 5e9, "", " 5000M"},

        {Ladder::Millions, 0, "", "0"},
        {Ladder::Millions, 0.3, "", ""},
        {Ladder::Millions, 1234, "", "1.23K"},
        {Ladder::Millions, 3e6, "", "3M"},
        {Ladder::Millions, 4e9, "", "4000M"},

        {Ladder::Millions2, 0, "", ""},
        {Ladder::Millions2, 1.234, "", "1.23"},
        {Ladder::Millions2, 1.5e6, "", "1.5M"},

        // Progress drops the remainder before formatting.
        {Ladder::Progress, 0, "", "0"},
        {Ladder::Progress, 37, "", "37"},
        {Ladder::Progress, 999, "", "999"},
        {Ladder::Progress, 12345, "", "12K"},
        {Ladder::Progress, 999999, "", "999K"},
        {Ladder::Progress, 1.5e6, "", "1M"},
        {Ladder::Progress, 3e9, "", "3000M"},

        {Ladder::Percent, 0, "", "0%"},
        {Ladder::Percent, 0.5, "", "50%"},
        {Ladder::Percent, 0.255, "", "25.5%"},
        {Ladder::Percent, 999.99, "", "99999%"},
        {Ladder::Percent, 2000, "", "200K%"},
        {Ladder::Percent, 3e6, "", "300M%"},
        {Ladder::Percent, -0.5, "", "-50%"},
    };
    for (const LadderCase& c : cases)
        EXPECT_EQ(Format(c.form, c.value, c.label), c.expected) << c.value << " in form " << static_cast<int>(c.form);
}

// The float field is what selects the float overload of Format. Moved into LadderCase, these
// values would widen to double and test something else.
struct FloatLadderCase {
    Ladder form;
    float value;
    const char* expected;
};

// 1e12f is really 999999995904. Compared in float, the limit 1e12 rounds to that same value, so
// the amount counts as having reached T.
TEST(Ladder, FloatAmountsStayInFloat) {
    const FloatLadderCase cases[] = {
        {Ladder::Whole, 999999.0f, "1000K"},
        // 1e12f and 1e18f are just below 1e12 and 1e18, yet reach their rungs in float.
        {Ladder::Whole, 1e12f, "1T"},
        {Ladder::Whole, 1e18f, "1e+18"},
        {Ladder::Whole, 2.675e3f, "2.68K"},
        {Ladder::ToThousands, 2e6f, "2000K"},
        // City amounts below 1 show " 0" where souls (doubles) only do so at exactly 0.
        {Ladder::MillionsSpaced, 0.5f, " 0"},
        {Ladder::MillionsSpaced, 0.0f, " 0"},
        {Ladder::MillionsSpaced, 1.0f, " 1"},
        {Ladder::MillionsSpaced, 2.5e6f, " 2.5M"},
        {Ladder::Millions, 0.3f, ""},
        {Ladder::Percent, 0.255f, "25.5%"},
        {Ladder::Whole, -1e20f, "-100000000000000000000"},
    };
    for (const FloatLadderCase& c : cases)
        EXPECT_EQ(Format(c.form, c.value), c.expected) << c.value << " in form " << static_cast<int>(c.form);
    // Widened to double, the amount is compared exactly and falls short of 1e12. It stays on the B
    // rung as 999.999995904, which rounds to "1000B".
    EXPECT_EQ(Format(Ladder::Whole, static_cast<double>(1e12f)), "1000B");
    // The same happens at the next limit: 1e18f lies below 1e18 as a double, so it stays on the q
    // rung instead of turning scientific.
    EXPECT_EQ(Format(Ladder::Whole, static_cast<double>(1e18f)), "1000q");
}

TEST(Ladder, NamesMatchForms) {
    // The order matters: a name's position must equal the numeric value of its enum entry. A form
    // added or moved in Ladder needs the same change here.
    const char* names[] = {"whole",        "one-decimal", "tap-damage",      "health",   "damage-gain",
                           "base-damage",  "offer",       "offline-gold",    "to-thousands", "offline-exp",
                           "millions-spaced", "millions", "millions-2",      "progress", "percent"};
    for (int i = 0; i < static_cast<int>(std::size(names)); ++i) {
        // The assert stops the test before an empty optional would be dereferenced in the next
        // check.
        ASSERT_TRUE(LadderByName(names[i]).has_value()) << names[i];
        EXPECT_EQ(static_cast<int>(*LadderByName(names[i])), i) << names[i];
    }
    EXPECT_FALSE(LadderByName("").has_value());
    // Names match by exact case, and an unknown or empty name yields no form instead of a default
    // one.
    EXPECT_FALSE(LadderByName("Whole").has_value());
    EXPECT_FALSE(LadderByName("millions-3").has_value());
}

// The sum 0.1 + 0.2 is 0.30000000000000004 as a double, and fifteen digits bring it back to "0.3".
// 123456789012345 has just fifteen integer digits and prints in full, while 1e15 needs sixteen and
// turns to an exponent. On the small side 0.0001 is still plain and 1e-5 is not. Exponents carry a
// sign and at least two digits, as in "1E-05".
TEST(GeneralText, FifteenDigitsThenExponent) {
    const std::pair<double, const char*> cases[] = {
        {0, "0"},
        {1234, "1234"},
        {0.5, "0.5"},
        {-2.5, "-2.5"},
        {0.1 + 0.2, "0.3"},
        {123456789012345, "123456789012345"},
        {1e15, "1E+15"},
        {1234567890123456789.0, "1.23456789012346E+18"},
        {1e250, "1E+250"},
        {0.0001, "0.0001"},
        {1e-5, "1E-05"},
        {1.5e-6, "1.5E-06"},
        {100, "100"},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(GeneralText(value), expected) << value;
}

// The comparison is exact, so it holds only for values that fifteen digits describe fully, as
// those here do. A value like 1.0 / 3 would come back slightly changed and has no place in this
// list.
TEST(ParseDecimal, ReadsWhatGeneralTextWrites) {
    const double values[] = {0, 1, -1.5, 1234.5678, 1e250, 1e-300, 123456789012345, 0.3, 5.5e17};
    for (double v : values) {
        const std::optional<double> back = ParseDecimal(GeneralText(v));
        ASSERT_TRUE(back.has_value()) << GeneralText(v);
        EXPECT_EQ(*back, v) << GeneralText(v);
    }
    // The lowercase exponent that Pattern and ShortestText write is read as well, not only the "E"
    // from GeneralText.
    EXPECT_EQ(ParseDecimal("1e+250"), 1e250);
    EXPECT_EQ(ParseDecimal("1.5e-3"), 1.5e-3);
    // Minus zero equals zero in this comparison, so the sign of the result is not checked.
    EXPECT_EQ(ParseDecimal("-0"), 0.0);
}

// The whole text has to be one finite number: a trailing letter, a space on either side, hex or a
// comma makes it fail. "1e400" is well formed but beyond the range of a double, and it fails too
// instead of becoming infinity. "NaN" and "Infinity", which Pattern can write, are not read back.
TEST(ParseDecimal, RejectsWhatIsNotADecimal) {
    const char* bad[] = {"",    "abc", "1,5",  "nan",  "NaN",   "inf",  "Infinity", "-inf", "1.5x",
                         " 1",  "1 ",  "-",    "e5",   "1e",    "1e400", "0x10",   "1.2.3", "--1"};
    for (const char* text : bad) EXPECT_FALSE(ParseDecimal(text).has_value()) << '"' << text << '"';
}

// The text holds just enough digits to read back as the same value of its own type, so the type of
// the argument decides the length.
TEST(ShortestText, RoundTripForm) {
    EXPECT_EQ(ShortestText(1.55), "1.55");
    EXPECT_EQ(ShortestText(1e250), "1e+250");
    EXPECT_EQ(ShortestText(3.0), "3");
    EXPECT_EQ(ShortestText(0.1), "0.1");
    EXPECT_EQ(ShortestText(-0.5), "-0.5");
    EXPECT_EQ(ShortestText(1.55f), "1.55");
    // 1.55f as a double is a different number from 1.55 and needs seventeen digits to be told
    // apart from its neighbours.
    EXPECT_EQ(ShortestText(static_cast<double>(1.55f)), "1.5499999523162842");
    EXPECT_EQ(ShortestText(7), "7");
}

}  // namespace
}  // namespace td
