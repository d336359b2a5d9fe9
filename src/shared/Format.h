#pragma once
// Amount texts: custom numeric patterns and the suffix-ladder forms built on them.
// Culture-free: "." is always the decimal separator.
#include <concepts>
#include <optional>
#include <string>
#include <string_view>

namespace td {

// A value in one numeric pattern: "#", "0", ".", "%", "e+0" and literal text.
// A double is first reduced to 15 significant digits, a float to 7, then rounded half away
// from zero to the digits the pattern shows.
std::string Pattern(double value, std::string_view pattern);
std::string Pattern(float value, std::string_view pattern);
// Counters and levels held as integers are shown through the double form.
template <std::integral T>
std::string Pattern(T value, std::string_view pattern) {
    return Pattern(static_cast<double>(value), pattern);
}

enum class Ladder {
    Whole,           // "#" ... "0.##e+0"; 0 -> ""
    OneDecimal,      // "#.#" ... "0.##e+0"
    TapDamage,       // "# Tap Damage" ...; top rung without words
    Health,          // "# HP" ...; top rung without words
    DamageGain,      // "+" then "#.# DMG" ...
    BaseDamage,      // "+" then "#.# Base DMG" ...
    Offer,           // label then " +#.##" ...
    OfflineGold,     // label then " +#" (below 1: " +0") ...
    ToThousands,     // "#.#", "#.##K" for everything from 1e3
    OfflineExp,      // label then " +#" (below 1: " +0"), "#.##K" from 1e3
    MillionsSpaced,  // " #" (0 -> " 0"; a float below 1 -> " 0"), " #.##K", " #.##M"
    Millions,        // "#" (0 -> "0"), "#.##K", "#.##M"
    Millions2,       // "#.##", "#.##K", "#.##M"
    Progress,        // whole number, "#.##K", "#.##M" of the quotient without its fraction
    Percent,         // "#.#%" (0 -> "0%"), "#.#K%", "#.#M%"
};

// The value in a ladder form, with label put in front (the offer and offline forms take one).
std::string Format(Ladder form, double value, std::string_view label = {});
// A 32-bit amount: compared and divided in 32-bit arithmetic.
std::string Format(Ladder form, float value, std::string_view label = {});
template <std::integral T>
std::string Format(Ladder form, T value, std::string_view label = {}) {
    return Format(form, static_cast<double>(value), label);
}

// The runner's names: "whole", "one-decimal", "tap-damage", "health", "damage-gain",
// "base-damage", "offer", "offline-gold", "to-thousands", "offline-exp", "millions-spaced",
// "millions", "millions-2", "progress", "percent".
std::optional<Ladder> LadderByName(std::string_view name);

// General decimal text of a double (up to 15 significant digits, exponent form for large or
// tiny values), as gold is stored: 1234 -> "1234", 1e250 -> "1E+250", 0.5 -> "0.5".
std::string GeneralText(double value);
// Parses a decimal text ("1234", "-1.5", "1E+250", "1.5e-3"); nullopt when it is not one.
std::optional<double> ParseDecimal(std::string_view text);

// Shortest decimal text that reads back as the same double ("1.55", "1e+250", "3", "-0.5").
// The runner prints numbers with it.
std::string ShortestText(double value);
// Float fields print as the shortest text of the float (1.55f -> "1.55", not 1.5499999523162842).
std::string ShortestText(float value);
template <std::integral T>
std::string ShortestText(T value) {
    return ShortestText(static_cast<double>(value));
}

}  // namespace td
