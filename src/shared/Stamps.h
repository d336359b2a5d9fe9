#pragma once
// Tick stamps, their ready test and countdown text, and date-time text stamps.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace td {

class Prefs;

// Reads a tick stamp stored as decimal text; missing or not an unsigned decimal -> 0.
uint64_t ReadStamp(const Prefs& prefs, const std::string& key);
void WriteStamp(Prefs& prefs, const std::string& key, uint64_t ticks);

struct ReadyResult {
    bool over;         // the wait has run out
    float remaining;   // seconds left (negative once over)
};
// elapsed = now - stamp (unsigned 64-bit, wrapping); ms = elapsed / 10000 (integer);
// remaining = (duration - float(ms)) / 1000 in float; over when remaining < 0.
ReadyResult ReadyTest(uint64_t nowTicks, uint64_t stampTicks, float durationMs);

// "H:MM:SS" from remaining seconds: 125.4 -> "0:02:05", 59.6 -> "0:00:60".
std::string Countdown(float remainingSeconds);

// Local date-time text "MM/dd/yyyy HH:mm:ss" of a tick count (seconds truncated).
std::string DateTimeText(uint64_t ticks);
// Parses that text; nullopt when it does not parse.
std::optional<uint64_t> ParseDateTimeText(std::string_view text);
// Signed span now - then in fractional minutes.
double SpanMinutes(uint64_t nowTicks, uint64_t thenTicks);

// Ticks of a calendar date and time (proleptic Gregorian, year 1 = tick 0).
uint64_t TicksFromDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

}  // namespace td
