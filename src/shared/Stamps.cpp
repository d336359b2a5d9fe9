/*
 * Keeps moments as 64-bit tick counts in preferences, tests waits against them, and turns ticks
 * into calendar text and back. A stamp from ReadStamp can go straight into ReadyTest, and the
 * seconds left from there into Countdown. DateTimeText and ParseDateTimeText rest on a pair of
 * inverse day conversions that both count from 0001-01-01. No state is held here; what lasts is in
 * the Prefs passed in.
 */
#include "shared/Stamps.h"

#include "platform/Clock.h"
#include "platform/Prefs.h"
#include "shared/Format.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace td {

namespace {

constexpr uint64_t kTicksPerDay = 86'400ULL * kTicksPerSecond;

// Days from 0001-01-01 of a proleptic Gregorian date, counted in 400-year eras from March so
// that the leap day falls at the end of a year.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // January and February count as months 10 and 11 of the year before: 0001-01-01 becomes year 0
    // with doy 306, and the final -306 makes it day 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // From March on, month lengths follow 153 days per five months: the term gives 0, 31 and 61
    // for March, April and May.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 306 days run from 0000-03-01 to 0001-01-01.
    return era * 146097 + static_cast<int64_t>(doe) - 306;
}

struct Civil {
    int64_t year;
    unsigned month, day;
};

Civil CivilFromDays(int64_t days) {
    days += 306;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(days - era * 146097);
    // Takes out the leap days before dividing by 365. The last day of an era, 146096, gives 145999
    // / 365 = 399; without the final term it would be 400, one year too far.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must be 1 to 12, as it indexes the table; ParseDateTimeText tests the month before it calls
// this.
int DaysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

void PutDigits(std::string& out, uint64_t v, int width) {
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    for (int pad = width - static_cast<int>(res.ptr - buf); pad > 0; --pad) out += '0';
    out.append(buf, res.ptr);
}

// Exactly `width` decimal digits at text[pos].
bool TakeDigits(std::string_view text, size_t pos, int width, int& value) {
    value = 0;
    for (int i = 0; i < width; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

}  // namespace

uint64_t ReadStamp(const Prefs& prefs, const std::string& key) {
    const std::optional<std::string> text = prefs.String(key);
    if (!text) return 0;
    // An unsigned parse takes no sign and no space, so only plain digits get through.
    uint64_t ticks = 0;
    const char* end = text->data() + text->size();
    const auto res = std::from_chars(text->data(), end, ticks);
    // Trailing characters, empty text and numbers beyond 64 bits also give 0, so a caller can't
    // tell them from a stored 0.
    return res.ec == std::errc() && res.ptr == end ? ticks : 0;
}

void WriteStamp(Prefs& prefs, const std::string& key, uint64_t ticks) {
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, ticks);
    prefs.SetString(key, std::string(buf, res.ptr));
}

ReadyResult ReadyTest(uint64_t nowTicks, uint64_t stampTicks, float durationMs) {
    const uint64_t elapsedTicks = nowTicks - stampTicks;  // wraps when the clock went back
    const uint64_t elapsedMs = elapsedTicks / 10000;
    // Exactly 0 left is not over yet. A float holds whole milliseconds exactly up to 16,777,216,
    // about 4.7 hours; longer elapsed times are rounded.
    const float remaining = (durationMs - static_cast<float>(elapsedMs)) / 1000.0f;
    return {remaining < 0.0f, remaining};
}

std::string Countdown(float remainingSeconds) {
    float r = std::isnan(remainingSeconds) ? 0.0f : remainingSeconds;
    // Truncation as the game does it, kept inside the range where the cast is defined.
    constexpr float kLimit = 9.0e18f;
    const int64_t whole = static_cast<int64_t>(std::fmax(-kLimit, std::fmin(kLimit, r)));
    const int64_t hours = whole / 3600;
    // 3725.5 gives 1 hour and leaves 125.5, which is 2 minutes and 5.5 seconds; the pattern rounds
    // the seconds to 06, so the text is 1:02:06.
    r -= static_cast<float>(hours * 3600);
    const int64_t minutes = static_cast<int64_t>(std::fmax(-kLimit, std::fmin(kLimit, r))) / 60;
    const float seconds = std::fmod(r, 60.0f);

    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, hours);
    std::string text(buf, res.ptr);
    text += ':';
    text += Pattern(static_cast<double>(minutes), "00");
    text += ':';
    text += Pattern(seconds, "00");
    return text;
}

std::string DateTimeText(uint64_t ticks) {
    const Civil date = CivilFromDays(static_cast<int64_t>(ticks / kTicksPerDay));
    // The fraction of a second is dropped, so parsing the text back gives the ticks rounded down
    // to a whole second.
    const uint64_t secondOfDay = ticks % kTicksPerDay / kTicksPerSecond;
    std::string text;
    text.reserve(19);
    PutDigits(text, date.month, 2);
    text += '/';
    PutDigits(text, date.day, 2);
    text += '/';
    PutDigits(text, static_cast<uint64_t>(date.year), 4);
    text += ' ';
    PutDigits(text, secondOfDay / 3600, 2);
    text += ':';
    PutDigits(text, secondOfDay / 60 % 60, 2);
    text += ':';
    PutDigits(text, secondOfDay % 60, 2);
    return text;
}

std::optional<uint64_t> ParseDateTimeText(std::string_view text) {
    // MM/dd/yyyy HH:mm:ss
    if (text.size() != 19 || text[2] != '/' || text[5] != '/' || text[10] != ' ' || text[13] != ':' ||
        text[16] != ':')
        return std::nullopt;
    int month, day, year, hour, minute, second;
    if (!TakeDigits(text, 0, 2, month) || !TakeDigits(text, 3, 2, day) || !TakeDigits(text, 6, 4, year) ||
        !TakeDigits(text, 11, 2, hour) || !TakeDigits(text, 14, 2, minute) || !TakeDigits(text, 17, 2, second))
        return std::nullopt;
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 59)
        return std::nullopt;
    return TicksFromDate(year, month, day, hour, minute, second);
}

double SpanMinutes(uint64_t nowTicks, uint64_t thenTicks) {
    constexpr double kTicksPerMinute = 60.0 * kTicksPerSecond;
    // Subtracts as integers, larger minus smaller, so nothing wraps and a small difference between
    // two big counts isn't lost to double rounding.
    if (nowTicks >= thenTicks) return static_cast<double>(nowTicks - thenTicks) / kTicksPerMinute;
    return -static_cast<double>(thenTicks - nowTicks) / kTicksPerMinute;
}

// Fields are not checked here: hour 24 simply runs into the next day, and a date before year 1
// goes negative and wraps in the unsigned cast.
uint64_t TicksFromDate(int year, int month, int day, int hour, int minute, int second) {
    const int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    const int64_t seconds = days * 86'400 + int64_t{hour} * 3600 + int64_t{minute} * 60 + second;
    return static_cast<uint64_t>(seconds) * kTicksPerSecond;
}

}  // namespace td
